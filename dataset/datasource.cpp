#include "dataset/datasource.h"

#include <utility>

#include "dataset/recordranges.h"
#include "geometry/error.h"

namespace {

std::atomic<const std::atomic<bool>*> gLoadStop{nullptr};

}  // namespace

void WatchLoadStop(const std::atomic<bool>* flag) { gLoadStop.store(flag); }

void CheckLoadStop(const std::string& fileName) {
    const std::atomic<bool>* flag = gLoadStop.load(std::memory_order_relaxed);
    if (flag && flag->load(std::memory_order_relaxed))
        throw ELoadStopped("Interrupted while reading " + fileName);
}

void RaiseMissingTimestep(std::size_t index, std::size_t count, const std::string& fileName) {
    // The index is printed zero-based: with 3 files, index 3 is the first to fail.
    throw EQuorvelError("Timestep " + std::to_string(index) + " does not exist: " + fileName +
                        " has " + std::to_string(count) + " timesteps");
}

TDataSet LoadMeasuredTimestep(const TDataSource& source, std::size_t index, TTimestepArrays* arrays) {
    TDataSet data = arrays ? source.LoadTimestepReusing(index, *arrays) : source.LoadTimestep(index);
    return WithRanges(std::move(data), RecordStride(source.Grid()));
}

TFileDataSource::TFileDataSource(std::string gridFileName, TGridData grid,
                                 std::vector<std::string> files, bool Reverse, bool Hurricane)
    : FGridFileName(std::move(gridFileName)),
      FGrid(std::move(grid)),
      FFiles(std::move(files)),
      FReverse(Reverse),
      FHurricane(Hurricane) {}

TDataSet TFileDataSource::LoadTimestep(std::size_t index) const { return Load(index, nullptr); }

TDataSet TFileDataSource::LoadTimestepReusing(std::size_t index, TTimestepArrays& arrays) const {
    return Load(index, &arrays);
}

TDataSet TFileDataSource::Load(std::size_t index, TTimestepArrays* arrays) const {
    if (index >= FFiles.size()) RaiseMissingTimestep(index, FFiles.size(), FGridFileName);
    return LoadDataSet(FFiles[index], FGrid, FReverse, FHurricane, arrays);
}

std::string TFileDataSource::TimestepLabel(std::size_t index) const {
    if (index >= FFiles.size()) RaiseMissingTimestep(index, FFiles.size(), FGridFileName);
    const std::string& path = FFiles[index];
    // Without a slash, npos + 1 wraps to 0 and the whole path is returned.
    return path.substr(path.find_last_of('/') + 1);
}

TFieldLabels TDataSource::Labels() const {
    TFieldLabels labels;
    for (std::string& name : FieldNames()) labels.Fields.push_back({std::move(name), {}});
    return labels;
}

std::vector<std::string> TFileDataSource::FieldNames() const {
    std::vector<std::string> names;
    // Zero or negative AdditionalFields gives an empty list.
    for (int32_t field = 1; field <= FGrid.AdditionalFields; ++field)
        names.push_back("Field " + std::to_string(field));
    return names;
}
