#pragma once
// NetCDF files written with the CF conventions, read through the netCDF-C
// library as a data source.
//
// The grid is the horizontal plane of the velocity: 1-D coordinate
// variables (rectilinear, put in ascending order along each axis) or 2-D
// longitude/latitude-like variables named in a `coordinates` attribute
// (curvilinear, kept as stored). The velocity is found by standard_name or
// by common names; components staggered by one point along their own axis
// are averaged onto the mass points. The time dimension gives the
// timesteps; every other variable on the same grid becomes an additional
// field. Packed values are unpacked, and fill, missing and out-of-range
// values read as NaN. One timestep's slabs are read at a time.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataset/datasource.h"

// What the user may choose when opening a NetCDF file.
struct TNetCDFOptions {
    std::string U;  // eastward (x) velocity variable; empty: found in the file
    std::string V;  // northward (y) velocity variable; empty: found in the file
    // The additional fields, in this order; unset: every variable on the grid.
    std::optional<std::vector<std::string>> Fields;
    int Level = 0;  // index along the vertical dimension of 3-D variables

    bool operator==(const TNetCDFOptions&) const = default;
};

// A variable that could serve as a velocity component.
struct TNetCDFVariable {
    std::string Name;
    std::string Description;  // long_name or standard_name, may be empty
    int Levels = 1;           // length of its vertical dimension, 1 without
};

// A u/v pair the file suggests, most likely first.
struct TVelocityPair {
    std::string U;
    std::string V;
};

// What a file offers before it is opened, for a choice by the user.
struct TNetCDFContents {
    std::vector<TVelocityPair> Pairs;         // found by standard_name or common names
    std::vector<TNetCDFVariable> Variables;   // numeric variables of two or more dimensions

    int LevelsOf(const std::string& name) const;
    // More than one pair, or none, or a vertical dimension to choose on.
    bool NeedsChoice() const;
};

// True when the file starts like a NetCDF file (classic, 64-bit offset,
// 64-bit data or HDF5-based netCDF-4).
bool IsNetCDFFile(const std::string& fileName);

// Lists the candidate velocity pairs and variables; raises for a file
// that is not NetCDF.
TNetCDFContents InspectNetCDF(const std::string& fileName);

class TNetCDFSource : public TDataSource {
public:
    // Opens fileName and works out grid, velocity, fields and time. Raises
    // EQuorvelError naming the file and the variable for anything unusable.
    static std::shared_ptr<TNetCDFSource> Open(const std::string& fileName,
                                               const TNetCDFOptions& options = {});
    ~TNetCDFSource() override;
    TNetCDFSource(const TNetCDFSource&) = delete;
    TNetCDFSource& operator=(const TNetCDFSource&) = delete;

    const TGridData& Grid() const override;
    std::size_t TimestepCount() const override;
    TDataSet LoadTimestep(std::size_t index) const override;
    // The time variable's text, or its value and units, or "Timestep N".
    std::string TimestepLabel(std::size_t index) const override;
    // The time variable's value; index times the TimestepDelta without one.
    double TimestepTime(std::size_t index) const override;
    std::vector<std::string> FieldNames() const override;
    const std::string& FileName() const override;

    const std::string& UName() const;
    const std::string& VName() const;
    int Level() const;

    struct TLayout;

private:
    explicit TNetCDFSource(std::unique_ptr<TLayout> layout);
    std::unique_ptr<TLayout> FLayout;
};
