#pragma once
// Several NetCDF files read as one data set, as model output and ocean
// products come: one file per day or hour (files that continue each other
// in time, joined in time order), or one file per variable group on one
// grid (NEMO's grid_U and grid_V, merged so that u comes from one and v
// from the other), or both at once.
//
// Files that hold the same variables are pieces of one series in time;
// files that hold other variables are matched to them in file-name order
// and opened together as one time slice (TNetCDFSource over several
// files). The slices are then put in the order of their first dates.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataset/cftime.h"
#include "dataset/datasource.h"
#include "dataset/netcdf.h"

class TNetCDFSeries : public TDataSource {
public:
    // One source over fileNames: the single file's own source when they
    // make one slice, a series otherwise. Raises EQuorvelError naming the
    // files when they do not share a grid, overlap in time or cannot be
    // matched.
    static std::shared_ptr<const TDataSource> Open(const std::vector<std::string>& fileNames,
                                                   const TNetCDFOptions& options = {});

    // The grid of the first slice; Timesteps counts those of every slice.
    const TGridData& Grid() const override { return FGrid; }
    std::size_t TimestepCount() const override { return FCount; }
    TDataSet LoadTimestep(std::size_t index) const override;
    std::string TimestepLabel(std::size_t index) const override;
    std::vector<std::string> FieldNames() const override;
    // The first slice's file.
    const std::string& FileName() const override;
    // The time in the units of the first slice, counted from its reference
    // date, whatever units the other slices count in.
    double TimestepTime(std::size_t index) const override;
    // The notes of every slice, each once.
    std::vector<std::string> Notes() const override;
    TFieldLabels Labels() const override;

    std::optional<TCFDate> TimestepDate(std::size_t index) const;
    // The slices in time order.
    const std::vector<std::shared_ptr<TNetCDFSource>>& Slices() const { return FSlices; }

    explicit TNetCDFSeries(std::vector<std::shared_ptr<TNetCDFSource>> slices);

private:
    // The slice of a timestep of the series and its index there.
    std::pair<const TNetCDFSource*, std::size_t> Locate(std::size_t index) const;

    std::vector<std::shared_ptr<TNetCDFSource>> FSlices;
    std::vector<std::size_t> FFirstIndex;  // of each slice's first timestep in the series
    std::size_t FCount = 0;
    // The units of the first slice, when the slices count in other units
    // and have dates: their times are worked out from the dates.
    std::optional<TTimeUnits> FCommonUnits;
    TGridData FGrid;
};

// The date of a timestep of any data set; nullopt when it names none (grid
// files never do).
std::optional<TCFDate> TimestepDateOf(const TDataSource& source, std::size_t index);

// The unit a data set's TimestepDelta counts in ("hours"), when its times
// name one and the delta is not 0; empty otherwise (grid files never do).
std::string TimestepDeltaUnitOf(const TDataSource& source);

// The slice behind a data set's NetCDF reading: the source itself, or the
// first slice of a series; nullptr for any other source.
const TNetCDFSource* FirstNetCDFSlice(const TDataSource& source);
