#pragma once
// Where a data set comes from. A data set is one grid plus numbered
// timesteps; each timestep loads on its own, as the immutable TDataSet array
// that the views share, so only one timestep needs to be in memory at a time.
// Our own grid file with its timestep files is one source, a NetCDF file
// another; the windows, the track bar, capture and the command line only see
// this interface.

#include <cstddef>
#include <string>
#include <vector>

#include "dataset/vis.h"

class TDataSource {
public:
    virtual ~TDataSource() = default;

    // The grid, shared by every timestep. AdditionalFields, Timesteps and
    // TimestepDelta describe the data set as a grid file header would.
    virtual const TGridData& Grid() const = 0;
    virtual std::size_t TimestepCount() const = 0;
    // Loads timestep index (below TimestepCount) as a new array of
    // DimX * DimY * DimZ records of AdditionalFields + 3 values: u, v, w,
    // then the additional fields. Points without data hold NaN. Raises
    // EQuorvelError naming the file; nothing is kept from a failed load.
    virtual TDataSet LoadTimestep(std::size_t index) const = 0;
    // How a timestep is called to the user: a file name or a time.
    virtual std::string TimestepLabel(std::size_t index) const = 0;
    // One name per additional field, in record order.
    virtual std::vector<std::string> FieldNames() const = 0;
    // The file the data set was opened from.
    virtual const std::string& FileName() const = 0;
};

// Our own file pair: a loaded grid and its timestep files, read with the
// byte-order and axis options the grid was loaded with.
class TFileDataSource : public TDataSource {
public:
    TFileDataSource(std::string gridFileName, TGridData grid, std::vector<std::string> files,
                    bool Reverse, bool Hurricane);

    const TGridData& Grid() const override { return FGrid; }
    std::size_t TimestepCount() const override { return FFiles.size(); }
    TDataSet LoadTimestep(std::size_t index) const override;
    // The timestep file's name without its folder.
    std::string TimestepLabel(std::size_t index) const override;
    // "Field 1", "Field 2", ...: the files carry no names.
    std::vector<std::string> FieldNames() const override;
    const std::string& FileName() const override { return FGridFileName; }

    const std::vector<std::string>& Files() const { return FFiles; }
    bool Reverse() const { return FReverse; }
    bool Hurricane() const { return FHurricane; }

private:
    std::string FGridFileName;
    TGridData FGrid;
    std::vector<std::string> FFiles;
    bool FReverse;
    bool FHurricane;
};

// source's timestep index with the ranges of its values (see WithRanges),
// measured while it loads, so that showing it needs no further look at its
// values. Raises as LoadTimestep does.
TDataSet LoadMeasuredTimestep(const TDataSource& source, std::size_t index);

// Raises the error for a timestep index at or past count.
[[noreturn]] void RaiseMissingTimestep(std::size_t index, std::size_t count,
                                       const std::string& fileName);
