#pragma once
// Global longitude grids. A model or reanalysis file on a global lon/lat
// grid usually stores each longitude once: the last column plus one spacing
// is the first again (0 .. 359 for 0/360, -180 .. 179 for -180/180). Such a
// data set gets its missing column: the first one again, 360 further east,
// with the first column's records, so that the strip between the last
// longitude and the first one is drawn, read and traced like any other. A
// trace that reaches the grid's east or west edge then goes on at the same
// place a period away (streamlines/ess.h).

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "dataset/datasource.h"
#include "dataset/vis.h"

inline constexpr float kLongitudePeriod = 360.0f;

// True when x depends on i alone, grows with it, every y lies within
// -90 .. 90, and the last column plus the last spacing is the first plus
// kLongitudePeriod (within a thousandth of that spacing): a global
// longitude grid without its repeated column.
bool LacksWrapColumn(const TGridData& grid);
// kLongitudePeriod when the last column of every row lies a period east of
// its first, within a thousandth of the last spacing, at the same y, and
// every y lies within -90 .. 90; else 0.
float PeriodInX(const TGridData& grid);

// grid with the column DimX: the first column moved a period east.
TGridData WithWrapColumn(const TGridData& grid);
// data (a timestep of grid, before the column was added) with the records
// of the first column repeated after the last of every row.
TDataSet WithWrapColumn(const TDataSet& data, const TGridData& grid);

// The data set of inner, with the wrap column added to its grid and to each
// timestep.
class TLongitudeWrapSource : public TDataSource {
public:
    explicit TLongitudeWrapSource(std::shared_ptr<const TDataSource> inner);

    const TGridData& Grid() const override { return FGrid; }
    std::size_t TimestepCount() const override { return FInner->TimestepCount(); }
    TDataSet LoadTimestep(std::size_t index) const override;
    std::string TimestepLabel(std::size_t index) const override { return FInner->TimestepLabel(index); }
    std::vector<std::string> FieldNames() const override { return FInner->FieldNames(); }
    const std::string& FileName() const override { return FInner->FileName(); }
    const TDataSource& Inner() const { return *FInner; }

private:
    std::shared_ptr<const TDataSource> FInner;
    TGridData FGrid;
};

// The source a wrap source wraps, or source itself: what kind of files the data set has.
const TDataSource& Unwrapped(const TDataSource& source);
// The file pair behind source; null for any other kind.
const TFileDataSource* FileSourceOf(const TDataSource* source);

// inner itself, or inner with the wrap column when its grid lacks one.
std::shared_ptr<const TDataSource> WrapLongitudes(std::shared_ptr<const TDataSource> inner);
