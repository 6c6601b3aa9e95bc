#include "dataset/netcdf_series.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "geometry/error.h"

namespace {

// A file's variables over the plane, by name: files that hold the same ones
// continue each other in time.
using TSignature = std::set<std::string>;

TSignature SignatureOf(const std::string& fileName) {
    TSignature names;
    for (const TNetCDFVariable& variable : InspectNetCDF(fileName).Variables) names.insert(variable.Name);
    return names;
}

std::string ListOf(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The files grouped by what they hold, each group in file-name order, and
// matched across the groups into time slices.
std::vector<std::vector<std::string>> SlicesOf(const std::vector<std::string>& fileNames) {
    std::vector<std::pair<TSignature, std::vector<std::string>>> groups;
    for (const std::string& fileName : fileNames) {
        const TSignature signature = SignatureOf(fileName);
        const auto group = std::find_if(groups.begin(), groups.end(),
                                        [&](const auto& entry) { return entry.first == signature; });
        if (group == groups.end())
            groups.push_back({signature, {fileName}});
        else
            group->second.push_back(fileName);
    }
    for (auto& group : groups) std::sort(group.second.begin(), group.second.end());
    for (const auto& group : groups)
        if (group.second.size() != groups.front().second.size())
            throw EQuorvelError("The NetCDF files " + ListOf(groups.front().second) + " and " +
                                ListOf(group.second) +
                                " hold different variables but are not as many: each time slice "
                                "needs one file of every kind");
    std::vector<std::vector<std::string>> slices(groups.front().second.size());
    for (std::size_t k = 0; k < slices.size(); ++k)
        for (const auto& group : groups) slices[k].push_back(group.second[k]);
    return slices;
}

bool SameGrid(const TGridData& a, const TGridData& b) {
    return a.DimX == b.DimX && a.DimY == b.DimY && a.AdditionalFields == b.AdditionalFields &&
           a.Points && b.Points && *a.Points == *b.Points;
}

void CheckSameGrid(const TNetCDFSource& first, const TNetCDFSource& slice) {
    if (!SameGrid(first.Grid(), slice.Grid()) || first.FieldNames() != slice.FieldNames() ||
        first.UName() != slice.UName() || first.VName() != slice.VName())
        throw EQuorvelError("The NetCDF file " + slice.FileName() + " does not continue " + first.FileName() +
                            ": its grid, velocity or fields differ");
}

std::optional<TCFDate> FirstDate(const TNetCDFSource& slice) {
    return slice.TimestepCount() > 0 ? slice.TimestepDate(0) : std::nullopt;
}

// Slices with dates go in the order of their first dates; then every slice
// must begin after the one before it ends.
void PutInTimeOrder(std::vector<std::shared_ptr<TNetCDFSource>>& slices) {
    const bool dated = std::all_of(slices.begin(), slices.end(), [](const auto& slice) {
        for (std::size_t t = 0; t < slice->TimestepCount(); ++t)
            if (!slice->TimestepDate(t)) return false;
        return slice->TimestepCount() > 0;
    });
    if (!dated) return;
    for (const auto& slice : slices)
        if (slice->Calendar() != slices.front()->Calendar())
            throw EQuorvelError("The NetCDF files " + slices.front()->FileName() + " and " + slice->FileName() +
                                " count their times in different calendars (" +
                                CalendarName(slices.front()->Calendar()) + " and " + CalendarName(slice->Calendar()) +
                                ")");
    std::stable_sort(slices.begin(), slices.end(),
                     [](const auto& a, const auto& b) { return *FirstDate(*a) < *FirstDate(*b); });
    for (std::size_t k = 1; k < slices.size(); ++k) {
        const TNetCDFSource& before = *slices[k - 1];
        const TCFDate last = *before.TimestepDate(before.TimestepCount() - 1);
        const TCFDate next = *FirstDate(*slices[k]);
        if (!(last < next))
            throw EQuorvelError("The NetCDF files " + before.FileName() + " and " + slices[k]->FileName() +
                                " overlap in time: the first ends at " + FormatDate(last) +
                                ", the second begins at " + FormatDate(next));
    }
}

// The step between the times of all slices, in the units they share; 0
// when their units differ or the times are not equally spaced, across the
// joins too.
float SeriesDelta(const std::vector<std::shared_ptr<TNetCDFSource>>& slices) {
    std::vector<double> times;
    for (const auto& slice : slices) {
        if (slice->TimeUnits() != slices.front()->TimeUnits() || slice->TimeValues().size() != slice->TimestepCount())
            return 0.0f;
        times.insert(times.end(), slice->TimeValues().begin(), slice->TimeValues().end());
    }
    return RegularDelta(times);
}

// The first slice's units, when slices count in different units but every
// timestep has a date.
std::optional<TTimeUnits> CommonUnits(const std::vector<std::shared_ptr<TNetCDFSource>>& slices) {
    const TNetCDFSource& first = *slices.front();
    const bool sameUnits = std::all_of(slices.begin(), slices.end(),
                                       [&](const auto& slice) { return slice->TimeUnits() == first.TimeUnits(); });
    if (sameUnits) return std::nullopt;
    for (const auto& slice : slices)
        for (std::size_t t = 0; t < slice->TimestepCount(); ++t)
            if (!slice->TimestepDate(t)) return std::nullopt;
    try {
        return ParseTimeUnits(first.TimeUnits(), CalendarName(first.Calendar()));
    } catch (const EQuorvelError&) {
        return std::nullopt;  // the first counts without a reference date
    }
}

}  // namespace

std::shared_ptr<const TDataSource> TNetCDFSeries::Open(const std::vector<std::string>& fileNames,
                                                       const TNetCDFOptions& options) {
    if (fileNames.empty()) throw EQuorvelError("No NetCDF file given");
    if (fileNames.size() == 1) return TNetCDFSource::Open(fileNames.front(), options);
    const std::vector<std::vector<std::string>> sliceFiles = SlicesOf(fileNames);
    std::vector<std::shared_ptr<TNetCDFSource>> slices;
    for (const std::vector<std::string>& files : sliceFiles) slices.push_back(TNetCDFSource::Open(files, options));
    if (slices.size() == 1) return slices.front();
    for (const auto& slice : slices) CheckSameGrid(*slices.front(), *slice);
    PutInTimeOrder(slices);
    return std::make_shared<TNetCDFSeries>(std::move(slices));
}

TNetCDFSeries::TNetCDFSeries(std::vector<std::shared_ptr<TNetCDFSource>> slices) : FSlices(std::move(slices)) {
    for (const auto& slice : FSlices) {
        FFirstIndex.push_back(FCount);
        FCount += slice->TimestepCount();
    }
    FGrid = FSlices.front()->Grid();
    FGrid.Timesteps = static_cast<int32_t>(std::min<std::size_t>(FCount, INT32_MAX));
    FGrid.TimestepDelta = SeriesDelta(FSlices);
    FCommonUnits = CommonUnits(FSlices);
}

std::pair<const TNetCDFSource*, std::size_t> TNetCDFSeries::Locate(std::size_t index) const {
    if (index >= FCount) RaiseMissingTimestep(index, FCount, FileName());
    const auto after = std::upper_bound(FFirstIndex.begin(), FFirstIndex.end(), index);
    const std::size_t slice = static_cast<std::size_t>(after - FFirstIndex.begin()) - 1;
    return {FSlices[slice].get(), index - FFirstIndex[slice]};
}

TDataSet TNetCDFSeries::LoadTimestep(std::size_t index) const {
    const auto [slice, local] = Locate(index);
    return slice->LoadTimestep(local);
}

std::string TNetCDFSeries::TimestepLabel(std::size_t index) const {
    const auto [slice, local] = Locate(index);
    return slice->TimestepLabel(local);
}

std::optional<TCFDate> TNetCDFSeries::TimestepDate(std::size_t index) const {
    const auto [slice, local] = Locate(index);
    return slice->TimestepDate(local);
}

std::vector<std::string> TNetCDFSeries::FieldNames() const { return FSlices.front()->FieldNames(); }

double TNetCDFSeries::TimestepTime(std::size_t index) const {
    const auto [slice, local] = Locate(index);
    if (!FCommonUnits) return slice->TimestepTime(local);
    const double seconds = SecondsBetween(FCommonUnits->Calendar, FCommonUnits->Reference, *slice->TimestepDate(local));
    return seconds / FCommonUnits->SecondsPerUnit;
}

std::vector<std::string> TNetCDFSeries::Notes() const {
    std::vector<std::string> notes;
    for (const auto& slice : FSlices)
        for (const std::string& note : slice->Notes())
            if (std::find(notes.begin(), notes.end(), note) == notes.end()) notes.push_back(note);
    return notes;
}

TFieldLabels TNetCDFSeries::Labels() const { return FSlices.front()->Labels(); }

const std::string& TNetCDFSeries::FileName() const { return FSlices.front()->FileName(); }

std::optional<TCFDate> TimestepDateOf(const TDataSource& source, std::size_t index) {
    if (const auto* single = dynamic_cast<const TNetCDFSource*>(&source)) return single->TimestepDate(index);
    if (const auto* series = dynamic_cast<const TNetCDFSeries*>(&source)) return series->TimestepDate(index);
    return std::nullopt;
}

std::string TimestepDeltaUnitOf(const TDataSource& source) {
    const TNetCDFSource* slice = FirstNetCDFSlice(source);
    if (!slice || source.Grid().TimestepDelta == 0.0f) return {};
    return UnitOfTimeUnits(slice->TimeUnits());
}

const TNetCDFSource* FirstNetCDFSlice(const TDataSource& source) {
    if (const auto* single = dynamic_cast<const TNetCDFSource*>(&source)) return single;
    if (const auto* series = dynamic_cast<const TNetCDFSeries*>(&source)) return series->Slices().front().get();
    return nullptr;
}
