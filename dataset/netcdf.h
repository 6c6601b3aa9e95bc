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

#include "dataset/cftime.h"
#include "dataset/datasource.h"

// The additional fields taken when none are named: the first this many on
// the grid. Every field is read for every timestep, and the library looks
// through all variables of a netCDF-4 file for each read along its
// unlimited dimension, so a file of 10,000 variables would take minutes per
// timestep; --fields names any others.
inline constexpr std::size_t kMostDefaultFields = 64;

// What the user may choose when opening a NetCDF file.
struct TNetCDFOptions {
    std::string U;  // eastward (x) velocity variable; empty: found in the file
    std::string V;  // northward (y) velocity variable; empty: found in the file
    // The additional fields, in this order; unset: the variables on the grid,
    // at most kMostDefaultFields.
    std::optional<std::vector<std::string>> Fields;
    // Index along the vertical dimension of 3-D variables; unset: the level
    // nearest the surface.
    std::optional<int> Level;
    // The group the variables are read from, as "/ocean/surface" or
    // "ocean/surface"; empty: the root group, or else the first group that
    // holds a velocity.
    std::string Group;

    bool operator==(const TNetCDFOptions&) const = default;
};

// A variable that could serve as a velocity component.
struct TNetCDFVariable {
    std::string Name;
    std::string Description;  // long_name or standard_name, may be empty
    int Levels = 1;           // length of its vertical dimension, 1 without
    // One name per level from its coordinate ("depth 0.5 m", "850 hPa",
    // "s = -0.98"), or "level K" without one; empty without levels.
    std::vector<std::string> LevelNames;
    int SurfaceLevel = 0;  // the level nearest the surface
};

// A u/v pair the file suggests, most likely first.
struct TVelocityPair {
    std::string U;
    std::string V;
};

// What a file offers before it is opened, for a choice by the user.
struct TNetCDFContents {
    std::string Group;                        // the group listed, "/" for the root group
    std::vector<std::string> Groups;          // every group of the file, "/" first
    std::vector<TVelocityPair> Pairs;         // found by standard_name or common names
    std::vector<TNetCDFVariable> Variables;   // numeric variables of two or more dimensions

    const TNetCDFVariable* Find(const std::string& name) const;
    int LevelsOf(const std::string& name) const;
    // More than one pair, or none, or a vertical dimension to choose on.
    bool NeedsChoice() const;
};

// True when the file starts like a NetCDF file (classic, 64-bit offset,
// 64-bit data or HDF5-based netCDF-4).
bool IsNetCDFFile(const std::string& fileName);

// Lists the groups, and the candidate velocity pairs and variables of group
// (empty: the group Open would read); raises for a file that is not NetCDF
// or a group it does not have.
TNetCDFContents InspectNetCDF(const std::string& fileName, const std::string& group = {});

// A variable as the data set reads it, with what the file says of it.
struct TNetCDFVariableInfo {
    std::string Name;
    std::string LongName;  // long_name, else standard_name; may be empty
    std::string Units;     // may be empty
};

// How an opened NetCDF data set was read, for a summary.
struct TNetCDFInfo {
    std::vector<std::string> Files;  // the file of u first
    bool Curvilinear = false;        // 2-D coordinates; rectilinear otherwise
    bool Geographic = false;         // the coordinates are longitude and latitude
    TNetCDFVariableInfo U, V;
    std::vector<TNetCDFVariableInfo> Fields;
    int Levels = 1;          // along the velocity's vertical dimension
    std::string LevelDimension;  // its name; empty without one
    int Level = 0;           // the one read
};

// The step between equally spaced times; 0 when they are not.
float RegularDelta(const std::vector<double>& times);

class TNetCDFSource : public TDataSource {
public:
    // Opens fileName and works out grid, velocity, fields and time. Raises
    // EQuorvelError naming the file and the variable for anything unusable.
    static std::shared_ptr<TNetCDFSource> Open(const std::string& fileName,
                                               const TNetCDFOptions& options = {});
    // Opens files that share one grid and one time axis as one data set:
    // the velocity may be split over two of them (u in one, v in another)
    // and the fields of every file are added. The grid and the times come
    // from the file of u.
    static std::shared_ptr<TNetCDFSource> Open(const std::vector<std::string>& fileNames,
                                               const TNetCDFOptions& options = {});
    ~TNetCDFSource() override;
    TNetCDFSource(const TNetCDFSource&) = delete;
    TNetCDFSource& operator=(const TNetCDFSource&) = delete;

    const TGridData& Grid() const override;
    std::size_t TimestepCount() const override;
    TDataSet LoadTimestep(std::size_t index) const override;
    // The timestep's date as ISO 8601, or the time variable's text, or its
    // value and units, or "Timestep N".
    std::string TimestepLabel(std::size_t index) const override;
    // The date of a timestep, when the time variable gives one.
    std::optional<TCFDate> TimestepDate(std::size_t index) const;
    // The time variable's values (one per timestep, or none) and units.
    const std::vector<double>& TimeValues() const;
    const std::string& TimeUnits() const;
    // The calendar of the dates.
    TCalendar Calendar() const;
    // The time variable's value; index times the TimestepDelta without one.
    double TimestepTime(std::size_t index) const override;
    std::vector<std::string> FieldNames() const override;
    const std::string& FileName() const override;
    std::vector<std::string> Notes() const override;
    // Each field's long_name (its variable name without one) and units.
    TFieldLabels Labels() const override;

    TNetCDFInfo Info() const;
    const std::string& UName() const;
    const std::string& VName() const;
    int Level() const;                            // the level read, chosen or found
    const std::string& LevelName() const;         // as TNetCDFVariable::LevelNames, empty without levels

    struct TLayout;

private:
    explicit TNetCDFSource(std::unique_ptr<TLayout> layout);
    std::unique_ptr<TLayout> FLayout;
};
