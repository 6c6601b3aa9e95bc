#pragma once
// Where a data set comes from. A data set is one grid plus numbered
// timesteps; each timestep loads on its own, as the immutable TDataSet array
// that the views share, so only one timestep needs to be in memory at a time.
// Our own grid file with its timestep files is one source, a NetCDF file
// another; the windows, the track bar, capture and the command line only see
// this interface.

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "dataset/vis.h"
#include "geometry/error.h"

// What a quantity is called to the user and the units it is measured in
// (as its file writes them; empty when it names none).
struct TFieldLabel {
    std::string Name;
    std::string Units;
    bool operator==(const TFieldLabel&) const = default;
};

// The labels of a data set's quantities.
struct TFieldLabels {
    std::vector<TFieldLabel> Fields;  // one per additional field, in record order
    std::string VelocityUnits;        // of u and v; empty when unknown
    bool Geographic = false;          // x is the longitude and y the latitude, in degrees
    bool operator==(const TFieldLabels&) const = default;
};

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
    // As LoadTimestep; a source that reads the values straight from a file
    // reads them into an array taken from arrays, the others make their own.
    virtual TDataSet LoadTimestepReusing(std::size_t index, TTimestepArrays& arrays) const {
        (void)arrays;
        return LoadTimestep(index);
    }
    // How a timestep is called to the user: a file name or a time.
    virtual std::string TimestepLabel(std::size_t index) const = 0;
    // The physical time of a timestep: index times the TimestepDelta of the
    // grid; a source with a time coordinate gives its value (NaN where it has
    // none).
    virtual double TimestepTime(std::size_t index) const {
        return static_cast<double>(index) * Grid().TimestepDelta;
    }
    // One name per additional field, in record order.
    virtual std::vector<std::string> FieldNames() const = 0;
    // The file the data set was opened from.
    virtual const std::string& FileName() const = 0;
    // Remarks on how the data set was read (a rotation of its velocity,
    // coordinates made up), one sentence each, for its summary.
    virtual std::vector<std::string> Notes() const { return {}; }
    // The fields as the user reads them; by default their names, without units.
    virtual TFieldLabels Labels() const;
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
    TDataSet LoadTimestepReusing(std::size_t index, TTimestepArrays& arrays) const override;
    // The timestep file's name without its folder.
    std::string TimestepLabel(std::size_t index) const override;
    // "Field 1", "Field 2", ...: the files carry no names.
    std::vector<std::string> FieldNames() const override;
    const std::string& FileName() const override { return FGridFileName; }

    const std::vector<std::string>& Files() const { return FFiles; }
    bool Reverse() const { return FReverse; }
    bool Hurricane() const { return FHurricane; }

private:
    TDataSet Load(std::size_t index, TTimestepArrays* arrays) const;

    std::string FGridFileName;
    TGridData FGrid;
    std::vector<std::string> FFiles;
    bool FReverse;
    bool FHurricane;
};

// source's timestep index with the ranges of its values (see WithRanges),
// measured while it loads, so that showing it needs no further look at its
// values; read into an array of the store arrays when given
// (LoadTimestepReusing).
// Raises as LoadTimestep does.
TDataSet LoadMeasuredTimestep(const TDataSource& source, std::size_t index, TTimestepArrays* arrays = nullptr);

// Raises the error for a timestep index at or past count.
[[noreturn]] void RaiseMissingTimestep(std::size_t index, std::size_t count,
                                       const std::string& fileName);

// Stopping an open or a load in progress. Reading a large or damaged file
// may take long; its loops look at the flag named here (the command line's
// Ctrl-C flag) and raise ELoadStopped once it is set. Null: never stopped.
void WatchLoadStop(const std::atomic<bool>* flag);
// Raises ELoadStopped naming fileName when the watched flag is set.
void CheckLoadStop(const std::string& fileName);

class ELoadStopped : public EQuorvelError {
public:
    using EQuorvelError::EQuorvelError;
};
