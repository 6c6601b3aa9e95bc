#include "dataset/netcdf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <sstream>
#include <utility>

#include "dataset/cftime.h"
#include "dataset/netcdf_catalog.h"
#include "dataset/netcdf_levels.h"
#include "dataset/netcdf_library.h"
#include "dataset/netcdf_records.h"
#include "dataset/netcdf_rotation.h"
#include "geometry/error.h"
#include "geometry/numberformat.h"
#include "geometry/parallel.h"

// The file's structure, read the same way by every part of the source.
using namespace netcdf_file;

namespace {

// Velocity components recognised by standard_name, then by name.
constexpr std::pair<const char*, const char*> kStandardNamePairs[] = {
    {"eastward_sea_water_velocity", "northward_sea_water_velocity"},
    {"surface_eastward_sea_water_velocity", "surface_northward_sea_water_velocity"},
    {"eastward_sea_water_velocity_assuming_no_tide", "northward_sea_water_velocity_assuming_no_tide"},
    {"baroclinic_eastward_sea_water_velocity", "baroclinic_northward_sea_water_velocity"},
    {"barotropic_eastward_sea_water_velocity", "barotropic_northward_sea_water_velocity"},
    {"surface_geostrophic_eastward_sea_water_velocity", "surface_geostrophic_northward_sea_water_velocity"},
    {"geostrophic_eastward_sea_water_velocity", "geostrophic_northward_sea_water_velocity"},
    {"eastward_wind", "northward_wind"},
    {"sea_water_x_velocity", "sea_water_y_velocity"},
    {"x_sea_water_velocity", "y_sea_water_velocity"},
    {"x_wind", "y_wind"},
    {"x_velocity", "y_velocity"},
    {"grid_eastward_wind", "grid_northward_wind"},
};
constexpr std::pair<const char*, const char*> kNamePairs[] = {
    {"u", "v"},   {"U", "V"},     {"uo", "vo"},     {"ua", "va"},   {"uas", "vas"},
    {"u10", "v10"}, {"U10", "V10"}, {"uwnd", "vwnd"}, {"water_u", "water_v"},
    {"UVEL", "VVEL"}, {"ux", "uy"}, {"Ux", "Uy"},   {"ugos", "vgos"}, {"u_eastward", "v_northward"},
};

std::vector<TVelocityPair> FindVelocityPairs(const TCatalog& catalog) {
    std::vector<TVelocityPair> pairs;
    const auto usable = [&](const TVar& var) { return IsNumericType(var.Type) && catalog.ShapeOf(var); };
    // A pair found by standard_name is often named u and v too; listing it twice would make
    // NeedsChoice report a choice that does not exist.
    const auto known = [&](const std::string& u) {
        return std::any_of(pairs.begin(), pairs.end(), [&](const TVelocityPair& p) { return p.U == u; });
    };
    for (const auto& [eastward, northward] : kStandardNamePairs) {
        std::vector<std::string> us, vs;
        for (const TVar& var : catalog.Vars()) {
            if (!usable(var)) continue;
            // A variable without the attribute yields an empty optional, which equals neither
            // name.
            const auto standardName = catalog.Text(var.Id, "standard_name");
            if (standardName == eastward) us.push_back(var.Name);
            if (standardName == northward) vs.push_back(var.Name);
        }
        // The k-th eastward variable goes with the k-th northward one in catalog order, and a
        // surplus is dropped: two us and one v give one pair.
        for (std::size_t k = 0; k < std::min(us.size(), vs.size()); ++k)
            if (!known(us[k])) pairs.push_back({us[k], vs[k]});
    }
    for (const auto& [u, v] : kNamePairs) {
        const TVar* uVar = catalog.Find(u);
        const TVar* vVar = catalog.Find(v);
        if (uVar && vVar && usable(*uVar) && usable(*vVar) && !known(u)) pairs.push_back({u, v});
    }
    return pairs;
}

// A variable that carries a velocity's standard_name but not a shape the
// reader can use, so that the refusal can say what it found.
const TVar* MisshapenVelocity(const TCatalog& catalog) {
    for (const TVar& var : catalog.Vars()) {
        if (catalog.ShapeOf(var)) continue;
        const std::string standardName = catalog.Text(var.Id, "standard_name").value_or("");
        for (const auto& [eastward, northward] : kStandardNamePairs)
            if (standardName == eastward || standardName == northward) return &var;
    }
    return nullptr;
}

[[noreturn]] void FailWithoutVelocity(const TCatalog& catalog) {
    if (const TVar* var = MisshapenVelocity(catalog))
        Fail(catalog.Name(), "variable " + Quoted(var->Name) + " carries the standard_name " +
                                 catalog.Text(var->Id, "standard_name").value_or("") + " but has the dimensions " +
                                 catalog.DescribeDims(*var) +
                                 "; a velocity component needs (time, level, y, x), (time, y, x) or (y, x)");
    Fail(catalog.Name(), "no velocity found: no variables with the standard_name eastward/northward "
                         "sea_water_velocity or wind, or x/y velocity, and none named u/v or U/V; "
                         "name the components explicitly");
}

// OneMore and OneFewer: one point more or fewer along the axis than the
// mass points. Ahead and Behind: as many points, each half a cell ahead or
// behind (v on the V points of a C grid seen from its U points).
enum class TStagger { None, OneMore, OneFewer, Ahead, Behind };

// A dimension of catalog with the given length; fallback when there is none.
int DimOfLength(const TCatalog& catalog, std::size_t length, int fallback) {
    for (const TVar& var : catalog.Vars())
        for (int dim : var.Dims)
            if (catalog.Length(dim) == length) return dim;
    return fallback;
}

// The time dimension of catalog that is as long as the velocity's, to
// match the variables of a file that shares the velocity's grid.
std::optional<int> MatchingTimeDim(const TCatalog& catalog, const TCatalog& velocity, std::optional<int> time) {
    if (!time) return std::nullopt;
    for (const TVar& var : catalog.Vars())
        if (!var.Dims.empty() && catalog.IsTimeDim(var.Dims[0]) &&
            catalog.Length(var.Dims[0]) == velocity.Length(*time))
            return var.Dims[0];
    return -1;  // matches no variable's time
}

// A variable read onto the mass grid.
struct TComponent {
    const TCatalog* Catalog = nullptr;  // of the file that holds the variable
    const TVar* Var = nullptr;
    TShape Shape;
    TDecoder Decoder;
    TStagger StaggerX = TStagger::None;
    TStagger StaggerY = TStagger::None;
    bool Written = true;  // false: the file never received its values, which read as no data
};

// Both without time, or over times of one length (of one dimension, within
// one file).
bool SameTime(const TComponent& a, const TComponent& b) {
    if (a.Catalog == b.Catalog) return a.Shape.Time == b.Shape.Time;
    if (a.Shape.Time.has_value() != b.Shape.Time.has_value()) return false;
    return !a.Shape.Time || a.Catalog->Length(*a.Shape.Time) == b.Catalog->Length(*b.Shape.Time);
}

// Anything that is neither equal nor one more comes out as OneFewer, so the caller must first have
// checked that the lengths differ by at most one, as VelocityComponents does.
TStagger StaggerOf(std::size_t length, std::size_t massLength) {
    if (length == massLength) return TStagger::None;
    if (length == massLength + 1) return TStagger::OneMore;
    return TStagger::OneFewer;
}

// Mass point m of an axis from the staggered values s(k) along it: the mean
// of the two values around it; a component with one point fewer keeps its
// single neighbour at the two ends.
template <typename TRead>
double Destagger(TStagger stagger, std::size_t m, std::size_t massLength, const TRead& s) {
    switch (stagger) {
    case TStagger::None: return s(m);
    case TStagger::OneMore: return 0.5 * (s(m) + s(m + 1));
    case TStagger::OneFewer:
        if (m == 0) return s(0);
        if (m + 1 == massLength) return s(m - 1);
        return 0.5 * (s(m - 1) + s(m));
    case TStagger::Ahead: return m + 1 < massLength ? 0.5 * (s(m) + s(m + 1)) : s(m);
    case TStagger::Behind: return m > 0 ? 0.5 * (s(m - 1) + s(m)) : s(m);
    }
    return kNaN;
}

// The coordinate variables of the plane; both null when the file has none.
struct TCoordinates {
    const TVar* X = nullptr;
    const TVar* Y = nullptr;
    // Tells GridPoints how to index: true when X and Y hold one value per grid point, false when
    // they hold one per column and one per row.
    bool Curvilinear = false;
};

enum class TAxis { None, X, Y };

TAxis AxisOf(const TCatalog& catalog, const TVar& var) {
    const char declared = catalog.DeclaredAxis(var);
    if (declared == 'X') return TAxis::X;
    if (declared == 'Y') return TAxis::Y;
    const std::string name = Lower(var.Name);
    if (StartsWith(name, "lon") || StartsWith(name, "xlong") || StartsWith(name, "nav_lon") || name == "x")
        return TAxis::X;
    if (StartsWith(name, "lat") || StartsWith(name, "xlat") || StartsWith(name, "nav_lat") || name == "y")
        return TAxis::Y;
    return TAxis::None;
}

// 1 for a variable along the plane's x or y alone, 2 for one over the plane
// (optionally with a leading time dimension, whose first entry is used), 0
// for anything else.
int CoordinateRank(const TCatalog& catalog, const TVar& var, int yDim, int xDim) {
    if (!IsNumericType(var.Type)) return 0;
    const auto& dims = var.Dims;
    if (dims.size() == 1 && (catalog.SameLength(dims[0], xDim) || catalog.SameLength(dims[0], yDim))) return 1;
    const bool plane = dims.size() >= 2 && catalog.SameLength(dims[dims.size() - 2], yDim) &&
                       catalog.SameLength(dims.back(), xDim);
    if (plane && dims.size() == 2) return 2;
    if (plane && dims.size() == 3 && catalog.IsTimeDim(dims[0])) return 2;
    return 0;
}

// Names in the coordinates attributes of the velocity and then of every
// variable over the plane.
std::vector<std::string> NamedCoordinates(const TCatalog& catalog, const std::vector<const TVar*>& first,
                                          int yDim, int xDim) {
    // Keeps the order of first appearance and drops repeats.
    std::vector<std::string> names;
    const auto add = [&](const TVar& var) {
        for (const std::string& word : SplitWords(catalog.Text(var.Id, "coordinates").value_or("")))
            if (std::find(names.begin(), names.end(), word) == names.end()) names.push_back(word);
    };
    // The velocity's own coordinates go first because PickCoordinates keeps the first match for an
    // axis.
    for (const TVar* var : first) add(*var);
    for (const TVar& var : catalog.Vars()) {
        const auto shape = catalog.ShapeOf(var);
        if (shape && catalog.SameLength(shape->Y, yDim) && catalog.SameLength(shape->X, xDim)) add(var);
    }
    return names;
}

std::optional<TCoordinates> PickCoordinates(const TCatalog& catalog, const std::vector<const TVar*>& candidates,
                                            int yDim, int xDim) {
    // A 2-D pair gives the position of each point, so it is preferred to a 1-D one. The search
    // starts afresh for each rank: X and Y must have the same rank, since GridPoints indexes both
    // in the same manner.
    for (int rank : {2, 1}) {
        TCoordinates found;
        for (const TVar* var : candidates) {
            if (CoordinateRank(catalog, *var, yDim, xDim) != rank) continue;
            const TAxis axis = AxisOf(catalog, *var);
            // CoordinateRank accepts a 1-D variable along either dimension, so here it must also
            // run along the axis it names: a longitude whose length fits y alone is refused.
            if (rank == 1 && !catalog.SameLength(var->Dims[0], axis == TAxis::X ? xDim : yDim)) continue;
            if (axis == TAxis::X && !found.X) found.X = var;
            if (axis == TAxis::Y && !found.Y) found.Y = var;
        }
        if (found.X && found.Y) {
            found.Curvilinear = rank == 2;
            return found;
        }
    }
    return std::nullopt;
}

TCoordinates FindCoordinates(const TCatalog& catalog, const std::vector<const TVar*>& velocity, int yDim,
                             int xDim) {
    const TVar* x = catalog.CoordinateVariable(xDim);
    const TVar* y = catalog.CoordinateVariable(yDim);
    if (x && y) return {x, y, false};
    std::vector<const TVar*> named;
    for (const std::string& name : NamedCoordinates(catalog, velocity, yDim, xDim))
        if (const TVar* var = catalog.Find(name)) named.push_back(var);
    if (auto found = PickCoordinates(catalog, named, yDim, xDim)) return *found;
    // Files without coordinates attributes may still label their
    // longitude/latitude arrays by units or standard_name.
    std::vector<const TVar*> all;
    for (const TVar& var : catalog.Vars()) all.push_back(&var);
    if (auto found = PickCoordinates(catalog, all, yDim, xDim)) return *found;
    return {};  // none: the grid indices serve as positions
}

// What a file's declarations may cost is bounded by what it holds. Deflate,
// the best compression a netCDF-4 file may use, shrinks data at most about
// a thousandfold, so a timestep declared larger than that many times the
// file cannot have been written.
constexpr std::uintmax_t kBestCompression = 1032;

std::uintmax_t FileBytes(const TCatalog& catalog) {
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(catalog.Name(), error);
    return error ? 0 : bytes;
}

// Whether the file received var's values: in a classic file they lie inside
// it; a netCDF-4 file keeps no such record, and its values read as fill.
bool DataWritten(const TCatalog& catalog, const TVar& var) {
    const auto& layout = catalog.File().ClassicLayout();
    return !layout || layout->Written(var.Name);
}

void RequireWritten(const TCatalog& catalog, const TVar& var) {
    if (!DataWritten(catalog, var))
        Fail(catalog.Name(), "variable " + Quoted(var.Name) + " holds no data: the file ends at " +
                                 std::to_string(catalog.File().ClassicLayout()->FileSize) +
                                 " bytes, before its values were written");
}

// A count as a whole number while it has one; in powers of ten beyond.
std::string CountText(double count) {
    constexpr double kLargestWholeText = 1e18;
    return count < kLargestWholeText ? std::to_string(static_cast<unsigned long long>(count)) : ShortestText(count);
}

// The bytes one timestep of component's plane declares, within what the file
// can hold.
void RequirePlaneHeld(const TCatalog& catalog, const TVar& var, const TShape& shape) {
    std::size_t size = 1;
    if (NetCDF().nc_inq_type(catalog.Id(), var.Type, nullptr, &size) != NC_NOERR) size = 1;
    const double declared = static_cast<double>(catalog.Length(shape.X)) * catalog.Length(shape.Y) * size;
    const double held = static_cast<double>(FileBytes(catalog)) * kBestCompression;
    if (declared > held)
        Fail(catalog.Name(), "variable " + Quoted(var.Name) + " declares " + CountText(declared) +
                                 " bytes per timestep, more than the file of " +
                                 std::to_string(FileBytes(catalog)) + " bytes can hold");
}

// The timesteps the file holds: the records a classic file received, at most
// one for each byte of any file. Refuses a time without timesteps.
std::size_t HeldTimesteps(const TCatalog& catalog, int timeDim, const TVar& velocity) {
    std::size_t held = catalog.Length(timeDim);
    if (held == 0)
        Fail(catalog.Name(), "the time dimension " + Quoted(catalog.Dim(timeDim).Name) + " of " +
                                 Quoted(velocity.Name) + " has length 0: the file holds no timesteps");
    const auto& layout = catalog.File().ClassicLayout();
    if (layout && catalog.Dim(timeDim).Unlimited) {
        held = static_cast<std::size_t>(std::min<uint64_t>(held, layout->WrittenRecords()));
        if (held == 0) RequireWritten(catalog, velocity);
    }
    if (held > FileBytes(catalog))
        Fail(catalog.Name(), "the time dimension " + Quoted(catalog.Dim(timeDim).Name) + " declares " +
                                 std::to_string(held) + " timesteps, more than the file of " +
                                 std::to_string(FileBytes(catalog)) + " bytes can hold");
    return held;
}

// Reads a whole variable slab of doubles at start/count, decoded.
std::vector<double> ReadSlab(const TCatalog& catalog, const TVar& var, const std::vector<std::size_t>& start,
                             const std::vector<std::size_t>& count, const std::string& when) {
    std::size_t total = 1;
    for (std::size_t c : count) total *= c;
    std::vector<double> values;
    try {
        values.resize(total);
    } catch (const std::bad_alloc&) {
        Fail(catalog.Name(), "not enough memory to read variable " + Quoted(var.Name));
    }
    if (total > 0)
        Check(NetCDF().nc_get_vara_double(catalog.Id(), var.Id, start.data(), count.data(), values.data()),
              catalog.Name(), "cannot read variable " + Quoted(var.Name) + when);
    const TDecoder decoder = DecoderOf(catalog, var);
    for (double& value : values) value = decoder.Decode(value);
    return values;
}

float ToStoredFloat(double value, const std::string& fileName, const std::string& varName) {
    if (std::fabs(value) > kLargestFloat && std::isfinite(value))
        Fail(fileName, "variable " + Quoted(varName) + " holds " + ShortestText(value) +
                           ", beyond the range of a 32-bit float");
    return static_cast<float>(value);
}

std::vector<double> ReadCoordinate(const TCatalog& catalog, const TVar& var) {
    std::vector<std::size_t> start(var.Dims.size(), 0);
    std::vector<std::size_t> count;
    // A third dimension is time, as CoordinateRank ensures, and its first entry alone is read:
    // dimensions of 5, 30 and 40 give the counts 1, 30, 40 and 1200 values.
    for (std::size_t k = 0; k < var.Dims.size(); ++k)
        count.push_back(var.Dims.size() == 3 && k == 0 ? 1 : catalog.Length(var.Dims[k]));
    std::vector<double> values = ReadSlab(catalog, var, start, count, "");
    for (double value : values) {
        if (!std::isfinite(value))
            Fail(catalog.Name(), "coordinate variable " + Quoted(var.Name) +
                                     " has missing or non-finite values; every grid point needs a position");
        // Called for its range check; the result is dropped because the values stay double until
        // GridPoints has unwrapped them.
        ToStoredFloat(value, catalog.Name(), var.Name);
    }
    return values;
}

// Stricter than AxisOf: a name or an axis attribute is not enough, because shifting by 360 would
// ruin an x measured in metres.
bool IsLongitude(const TCatalog& catalog, const TVar& var) {
    const std::string units = Lower(catalog.Text(var.Id, "units").value_or(""));
    return (StartsWith(units, "degree") && (EndsWith(units, "east") || EndsWith(units, "_e"))) ||
           catalog.Text(var.Id, "standard_name") == "longitude";
}

// Longitudes beyond two turns either way are no longitudes: a damaged or
// mislabelled variable, which unwrapping would only make worse.
constexpr double kLargestLongitude = 720.0;
constexpr double kHalfTurnDegrees = 180.0;
constexpr double kTurnDegrees = 360.0;

void CheckLongitudeRange(const TCatalog& catalog, const TVar& var, const std::vector<double>& longitudes) {
    for (double longitude : longitudes)
        if (std::fabs(longitude) > kLargestLongitude)
            Fail(catalog.Name(), "longitude " + ShortestText(static_cast<float>(longitude)) + " of variable " + Quoted(var.Name) +
                                     " lies beyond " + ShortestText(kLargestLongitude) +
                                     " degrees east or west");
}

// The whole turns that bring a step between neighbouring longitudes within
// half a turn: the step less 360 times this lies in [-180, 180].
double TurnsOver(double step) {
    if (step > kHalfTurnDegrees) return std::ceil((step - kHalfTurnDegrees) / kTurnDegrees);
    if (step < -kHalfTurnDegrees) return -std::ceil((-kHalfTurnDegrees - step) / kTurnDegrees);
    return 0.0;
}

bool IsLatitude(const TCatalog& catalog, const TVar& var) {
    const std::string units = Lower(catalog.Text(var.Id, "units").value_or(""));
    return (StartsWith(units, "degree") && (EndsWith(units, "north") || EndsWith(units, "_n"))) ||
           catalog.Text(var.Id, "standard_name") == "latitude";
}

// True when the plane is longitude/latitude in degrees, as CF marks it.
bool IsGeographic(const TCatalog& catalog, const TCoordinates& coordinates) {
    return coordinates.X && coordinates.Y && IsLongitude(catalog, *coordinates.X) && IsLatitude(catalog, *coordinates.Y);
}

// The first longitude of each row continues that of the row before, so that
// rows unwrapped from it stay neighbours too: on a tripolar grid's north
// fold the rows start on either side of the date line, and would otherwise
// lie a whole turn apart, drawn as stripes.
void UnwrapFirstColumn(std::vector<double>& longitudes, std::size_t rowLength) {
    for (std::size_t k = rowLength; k < longitudes.size(); k += rowLength)
        longitudes[k] -= kTurnDegrees * std::nearbyint((longitudes[k] - longitudes[k - rowLength]) / kTurnDegrees);
}

// Longitudes that cross the date line (170, 180, -170) continue past it
// (170, 180, 190) along each row, so that neighbouring points stay
// neighbours on the plane.
void UnwrapLongitudes(std::vector<double>& longitudes, std::size_t rowLength, const std::string& fileName) {
    for (std::size_t row = 0; row + rowLength <= longitudes.size(); row += rowLength) {
        CheckLoadStop(fileName);
        for (std::size_t k = row + 1; k < row + rowLength; ++k)
            longitudes[k] -= kTurnDegrees * TurnsOver(longitudes[k] - longitudes[k - 1]);
    }
}

// A coordinate that holds one value at every point leaves the grid without
// extent along it: every frame of it would be empty.
void CheckCoordinateSpread(const TCatalog& catalog, const TVar& var, const std::vector<double>& values) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    if (low != values.end() && *low == *high)
        Fail(catalog.Name(), "coordinate variable " + Quoted(var.Name) + " holds the one value " +
                                 ShortestText(*low) + " at every point: the grid has no extent along it");
}

// Grid point (i, j) at position (i, j): the grid of a file without coordinates.
std::shared_ptr<const std::vector<TVector3>> IndexPoints(std::size_t nx, std::size_t ny) {
    auto points = std::make_shared<std::vector<TVector3>>(nx * ny);
    for (std::size_t j = 0; j < ny; ++j)
        for (std::size_t i = 0; i < nx; ++i)
            (*points)[i + j * nx] = {static_cast<float>(i), static_cast<float>(j), 0.0f};
    return points;
}

// The points of the mass grid. A rectilinear grid is put in ascending order
// along both axes (latitude running north to south is reversed, and with it
// every slab read later: flipX and flipY say so); a curvilinear one is kept
// as stored, since its sampling copes with any orientation. Without
// coordinates, the grid indices.

std::shared_ptr<const std::vector<TVector3>> GridPoints(const TCatalog& catalog, const TCoordinates& coordinates,
                                                        std::size_t nx, std::size_t ny, bool& flipX,
                                                        bool& flipY) {
    if (!coordinates.X || !coordinates.Y) {
        flipX = flipY = false;
        return IndexPoints(nx, ny);
    }
    std::vector<double> xs = ReadCoordinate(catalog, *coordinates.X);
    if (IsLongitude(catalog, *coordinates.X)) {
        CheckLongitudeRange(catalog, *coordinates.X, xs);
        if (coordinates.Curvilinear) UnwrapFirstColumn(xs, nx);
        UnwrapLongitudes(xs, nx, catalog.Name());
    }
    const std::vector<double> ys = ReadCoordinate(catalog, *coordinates.Y);
    CheckCoordinateSpread(catalog, *coordinates.X, xs);
    CheckCoordinateSpread(catalog, *coordinates.Y, ys);
    auto points = std::make_shared<std::vector<TVector3>>(nx * ny);
    flipX = !coordinates.Curvilinear && xs.back() < xs.front();
    flipY = !coordinates.Curvilinear && ys.back() < ys.front();
    for (std::size_t j = 0; j < ny; ++j) {
        for (std::size_t i = 0; i < nx; ++i) {
            const std::size_t x = coordinates.Curvilinear ? i + j * nx : (flipX ? nx - 1 - i : i);
            const std::size_t y = coordinates.Curvilinear ? i + j * nx : (flipY ? ny - 1 - j : j);
            (*points)[i + j * nx] = {static_cast<float>(xs[x]), static_cast<float>(ys[y]), 0.0f};
        }
    }
    return points;
}

struct TTimeAxis {
    std::vector<double> Values;
    std::string Units;
    std::vector<std::string> Texts;
    // The date of each timestep, where the values or the texts give one,
    // in this calendar.
    std::vector<std::optional<TCFDate>> Dates;
    TCalendar Calendar = TCalendar::Standard;
};

// Cuts the end only; a text of blanks alone becomes empty, which TimestepLabel treats as no label.
std::string Trimmed(const std::string& text) {
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The dates of time values in CF units; none when the units name no
// reference date (a plain count of steps, say). Units that do name one but
// cannot be read, or an unknown calendar, are refused: the times would be
// shown wrong. A value without a date (missing, or absurdly far from the
// reference) leaves its timestep without one.
std::vector<std::optional<TCFDate>> TimeDates(const TCatalog& catalog, const TVar& var,
                                              const std::vector<double>& values, TCalendar& calendar) {
    const std::string units = catalog.Text(var.Id, "units").value_or("");
    if (Lower(units).find(" since ") == std::string::npos) return {};
    std::optional<TTimeUnits> parsed;
    try {
        parsed = ParseTimeUnits(units, catalog.Text(var.Id, "calendar").value_or(""));
    } catch (const EQuorvelError& error) {
        Fail(catalog.Name(), "time variable " + Quoted(var.Name) + ": " + error.what());
    }
    calendar = parsed->Calendar;
    std::vector<std::optional<TCFDate>> dates;
    for (double value : values) {
        try {
            dates.push_back(DateOf(*parsed, value));
        } catch (const EQuorvelError&) {
            dates.push_back(std::nullopt);
        }
    }
    return dates;
}

// Dates written as text, one per time, "2020-01-01_01:00:00" as WRF writes
// them or ISO 8601; none unless every text is one.
std::vector<std::optional<TCFDate>> TextDates(const std::vector<std::string>& texts) {
    std::vector<std::optional<TCFDate>> dates;
    for (const std::string& text : texts) {
        std::optional<TCFDate> date = ParseDateText(text);
        if (!date) return {};
        dates.push_back(date);
    }
    return dates;
}

// The times of the count timesteps the file holds; values or texts the file
// never received are left out.
TTimeAxis ReadTimeAxis(const TCatalog& catalog, int timeDim, std::size_t count) {
    TTimeAxis axis;
    const TVar* values = catalog.CoordinateVariable(timeDim);
    if (!values) {
        for (const TVar& var : catalog.Vars()) {
            const std::string units = Lower(catalog.Text(var.Id, "units").value_or(""));
            if (var.Dims.size() == 1 && var.Dims[0] == timeDim && IsNumericType(var.Type) &&
                units.find(" since ") != std::string::npos) {
                values = &var;
                break;
            }
        }
    }
    if (values && count > 0 && DataWritten(catalog, *values)) {
        axis.Values = ReadSlab(catalog, *values, {0}, {count}, "");
        axis.Units = catalog.Text(values->Id, "units").value_or("");
        axis.Dates = TimeDates(catalog, *values, axis.Values, axis.Calendar);
    }
    // Date strings, one row per time (as WRF writes them).
    for (const TVar& var : catalog.Vars()) {
        if (var.Type != NC_CHAR || var.Dims.size() != 2 || var.Dims[0] != timeDim || count == 0) continue;
        const std::size_t width = catalog.Length(var.Dims[1]);
        if (!DataWritten(catalog, var) || width > FileBytes(catalog) / count) continue;
        std::string text(count * width, '\0');
        const std::size_t start[] = {0, 0};
        const std::size_t extent[] = {count, width};
        if (NetCDF().nc_get_vara_text(catalog.Id(), var.Id, start, extent, text.data()) != NC_NOERR) continue;
        for (std::size_t t = 0; t < count; ++t)
            axis.Texts.push_back(Trimmed(std::string(text.c_str() + t * width, strnlen(text.c_str() + t * width, width))));
        break;
    }
    if (axis.Dates.empty()) axis.Dates = TextDates(axis.Texts);
    return axis;
}

}  // namespace

struct TNetCDFSource::TLayout {
    std::unique_ptr<TNcFile> File;
    std::unique_ptr<TCatalog> Catalog;
    // Further files on the same grid and times (a component or fields each),
    // with their catalogs.
    std::vector<std::unique_ptr<TNcFile>> PartFiles;
    std::vector<std::unique_ptr<TCatalog>> PartCatalogs;
    std::string FileName;
    TNetCDFOptions Options;
    std::vector<TComponent> Components;  // u, v, then the fields
    std::size_t MassX = 0, MassY = 0;
    bool FlipX = false, FlipY = false;
    bool Curvilinear = false, Geographic = false;  // of the coordinates
    std::size_t Timesteps = 1;
    TTimeAxis Time;
    TGridData Grid;
    TRotation Rotation;              // of u and v to east and north
    std::vector<std::string> Notes;  // how the file was read, for the summary
    int Level = 0;                   // read from 3-D variables
    std::string LevelName;           // of Level, empty without levels

    // A variable's values of one timestep as the library gives them: floats
    // for a float variable, doubles for any other type.
    struct TSlab {
        std::vector<float> Floats;
        std::vector<double> Doubles;
    };
    // The slabs reads go into, kept from read to read (under the library's
    // lock, as every read): fresh memory for every variable of every
    // timestep costs as much as decoding it. Two, so that one is stored
    // while the library fills the other.
    mutable std::array<TSlab, 2> Slabs;

    // One component of timestep t into every stride-th float of out, in
    // grid order.
    void Read(const TComponent& component, std::size_t t, float* out, std::size_t stride) const;
    // Every component of timestep t into its slot of records, and the turn of
    // the velocity.
    void ReadTimestep(std::size_t t, float* records, std::size_t stride) const;
    // Has the library read component's slab of timestep t into slab.
    void Fetch(const TComponent& component, std::size_t t, TSlab& slab) const;
    // Decodes rows [begin, end) of the mass grid from a fetched slab into
    // every stride-th float of out, in grid order.
    void Store(const TComponent& component, const TSlab& slab, float* out, std::size_t stride, std::size_t begin,
               std::size_t end) const;
    // Calls work(begin, end) for bands of the mass grid's rows, on workers.
    void ForEachRowBand(const std::function<void(std::size_t, std::size_t)>& work) const;
    // Stores component c into its slot of records, the rows in bands; turns
    // the velocity once v is stored.
    void Place(std::size_t c, const TSlab& slab, float* records, std::size_t stride) const;
    // A variable over the mass plane without levels, at its first time.
    std::optional<std::vector<float>> ReadPlane(const TVar& var) const;
    // Takes the level the options name, or else the one of u nearest the
    // surface, and notes its name.
    void ChooseLevel(const TComponent& u);
    // Marks a longitude/latitude plane and works out the turn of the
    // velocity to east and north, noting it. Needs the grid's points.
    void PlaceOnSphere(const TComponent& u, const TComponent& v, const TCoordinates& coordinates);
};

namespace {

// Picks the velocity, checks its two components against each other and
// returns them with their stagger.
// v may come from vCatalog, another file on the same grid; massXDim and
// massYDim are dimensions of catalog, the file of u.
std::pair<TComponent, TComponent> VelocityComponents(const TCatalog& catalog, const TNetCDFOptions& options,
                                                     std::size_t& massX, std::size_t& massY, int& massXDim,
                                                     int& massYDim, const TCatalog* vCatalog = nullptr) {
    if (!vCatalog) vCatalog = &catalog;
    const std::string& file = catalog.Name();
    std::string uName = options.U, vName = options.V;
    if (uName.empty() != vName.empty())
        Fail(file, "the velocity needs both components: " +
                       (uName.empty() ? "v " + Quoted(vName) : "u " + Quoted(uName)) + " was given alone");
    if (uName.empty()) {
        const std::vector<TVelocityPair> pairs = FindVelocityPairs(catalog);
        if (pairs.empty()) FailWithoutVelocity(catalog);
        uName = pairs.front().U;
        vName = pairs.front().V;
    }
    TComponent components[2];
    const std::string names[2] = {uName, vName};
    for (int k = 0; k < 2; ++k) {
        const TCatalog& owner = k == 0 ? catalog : *vCatalog;
        const TVar* var = owner.Find(names[k]);
        if (!var) Fail(owner.Name(), "there is no variable " + Quoted(names[k]));
        if (!IsNumericType(var->Type))
            Fail(owner.Name(), "variable " + Quoted(names[k]) + " does not hold numbers");
        const auto shape = owner.ShapeOf(*var);
        if (!shape)
            Fail(owner.Name(), "variable " + Quoted(names[k]) + " has the dimensions " + owner.DescribeDims(*var) +
                                   "; a velocity component needs (time, level, y, x), (time, y, x) or (y, x)");
        components[k].Catalog = &owner;
        components[k].Var = var;
        components[k].Shape = *shape;
        components[k].Decoder = DecoderOf(owner, *var);
    }
    TComponent& u = components[0];
    TComponent& v = components[1];
    const auto mismatch = [&] {
        Fail(file, "the velocity components " + Quoted(uName) + " " + catalog.DescribeDims(*u.Var) + " and " +
                       Quoted(vName) + " " + vCatalog->DescribeDims(*v.Var) +
                       " do not match: they need the same time and level dimensions and one grid, "
                       "or a stagger of one point along their own axis");
    };
    if (!SameTime(u, v) || u.Shape.Level.has_value() != v.Shape.Level.has_value() ||
        catalog.LevelsOf(u.Shape) != vCatalog->LevelsOf(v.Shape))
        mismatch();
    const std::size_t ux = catalog.Length(u.Shape.X), vx = vCatalog->Length(v.Shape.X);
    const std::size_t uy = catalog.Length(u.Shape.Y), vy = vCatalog->Length(v.Shape.Y);
    const bool xFits = ux == vx || ux == vx + 1 || ux + 1 == vx;
    const bool yFits = uy == vy || vy == uy + 1 || vy + 1 == uy;
    if (!xFits || !yFits) mismatch();
    massXDim = vCatalog == &catalog ? v.Shape.X : DimOfLength(catalog, vx, u.Shape.X);  // u may be staggered along x
    massYDim = u.Shape.Y;  // v may be staggered along y
    massX = vx;
    massY = uy;
    u.StaggerX = StaggerOf(ux, massX);
    v.StaggerY = StaggerOf(vy, massY);
    return {u, v};
}

// A field may lack time, and its one plane is then repeated in each timestep; if it has time, it
// must be the velocity's dimension, because Read indexes it with the same t.
bool OnPlane(const TCatalog& catalog, const TShape& shape, const TShape& velocity, int yDim, int xDim) {
    return catalog.SameLength(shape.Y, yDim) && catalog.SameLength(shape.X, xDim) &&
           (!shape.Time || shape.Time == velocity.Time);
}

// A field without levels is the same at every level.
bool HasLevel(const TCatalog& catalog, const TShape& shape, int level) {
    return !shape.Level || level < catalog.LevelsOf(shape);
}

std::vector<TComponent> FieldComponents(const TCatalog& catalog, const TNetCDFOptions& options, int level,
                                        const TComponent& u, const TComponent& v, int yDim, int xDim,
                                        const TCoordinates& coordinates) {
    const std::string& file = catalog.Name();
    std::vector<TComponent> fields;
    const auto component = [&](const TVar& var, const TShape& shape) {
        TComponent field;
        field.Catalog = &catalog;
        field.Var = &var;
        field.Shape = shape;
        field.Decoder = DecoderOf(catalog, var);
        field.Written = DataWritten(catalog, var);
        return field;
    };
    if (options.Fields) {
        for (const std::string& name : *options.Fields) {
            const TVar* var = catalog.Find(name);
            if (!var) Fail(file, "there is no variable " + Quoted(name));
            const auto shape = catalog.ShapeOf(*var);
            if (!IsNumericType(var->Type) || !shape || !OnPlane(catalog, *shape, u.Shape, yDim, xDim))
                Fail(file, "variable " + Quoted(name) + " " + catalog.DescribeDims(*var) +
                               " is not on the grid of the velocity " + Quoted(u.Var->Name));
            if (!HasLevel(catalog, *shape, level))
                Fail(file, "level " + std::to_string(level) + " does not exist in variable " +
                               Quoted(name) + ", which has " + std::to_string(catalog.LevelsOf(*shape)));
            fields.push_back(component(*var, *shape));
        }
        return fields;
    }
    std::set<std::string> excluded = {u.Var->Name, v.Var->Name};
    for (const TVar* coordinate : {coordinates.X, coordinates.Y})
        if (coordinate) excluded.insert(coordinate->Name);
    for (const TVar& var : catalog.Vars()) {
        for (const char* attribute : {"coordinates", "bounds"})
            for (const std::string& word : SplitWords(catalog.Text(var.Id, attribute).value_or("")))
                excluded.insert(word);
    }
    for (const TVar& var : catalog.Vars()) {
        if (fields.size() == kMostDefaultFields) break;
        if (excluded.count(var.Name) || !IsNumericType(var.Type)) continue;
        const auto shape = catalog.ShapeOf(var);
        if (!shape || !OnPlane(catalog, *shape, u.Shape, yDim, xDim) || !HasLevel(catalog, *shape, level)) continue;
        fields.push_back(component(var, *shape));
    }
    return fields;
}

// The levels of a shape's vertical dimension; unnamed when its coordinate
// variable cannot be read, none without a vertical dimension.
TLevels LevelsOfShape(const TCatalog& catalog, const TShape& shape) {
    if (!shape.Level) return {};
    // Named one by one only while a list of names stays small.
    constexpr std::size_t kMostNamedLevels = 10000;
    const std::size_t count = std::min(catalog.Length(*shape.Level), kMostNamedLevels);
    const TVar* coordinate = catalog.CoordinateVariable(*shape.Level);
    std::vector<double> values;
    try {
        if (coordinate && count == catalog.Length(*shape.Level))
            values = ReadSlab(catalog, *coordinate, {0}, {count}, "");
    } catch (const EQuorvelError&) {
        values.clear();
    }
    return NameLevels(catalog, values.empty() ? nullptr : coordinate, values, count);
}

std::string FullGroupPath(const std::string& path) {
    if (path.empty() || path == "/") return "/";
    return path.front() == '/' ? path : "/" + path;
}

void CollectGroups(int groupId, std::vector<std::string>& paths) {
    std::size_t length = 0;
    if (NetCDF().nc_inq_grpname_full(groupId, &length, nullptr) != NC_NOERR) return;
    std::string path(length, '\0');
    if (NetCDF().nc_inq_grpname_full(groupId, &length, path.data()) != NC_NOERR) return;
    paths.push_back(path.c_str());
    int count = 0;
    if (NetCDF().nc_inq_grps(groupId, &count, nullptr) != NC_NOERR || count <= 0) return;
    std::vector<int> children(static_cast<std::size_t>(count));
    if (NetCDF().nc_inq_grps(groupId, &count, children.data()) != NC_NOERR) return;
    for (int child : children) CollectGroups(child, paths);
}

// Every group of the file, the root group "/" first, depth first.
std::vector<std::string> GroupPaths(const TNcFile& file) {
    std::vector<std::string> paths;
    CollectGroups(file.Id(), paths);
    return paths;
}

int GroupId(const TNcFile& file, const std::string& path) {
    const std::string full = FullGroupPath(path);
    if (full == "/") return file.Id();
    int id = -1;
    if (NetCDF().nc_inq_grp_full_ncid(file.Id(), full.c_str(), &id) != NC_NOERR)
        Fail(file.Name(), "there is no group " + Quoted(path));
    return id;
}

// The group named, or else the root group when it holds a velocity, or the
// first group that does.
std::string ChosenGroup(const TNcFile& file, const std::string& requested) {
    if (!requested.empty()) {
        GroupId(file, requested);
        return FullGroupPath(requested);
    }
    for (const std::string& path : GroupPaths(file))
        if (!FindVelocityPairs(TCatalog(file, GroupId(file, path))).empty()) return path;
    return "/";
}

// Which file of a set holds the velocity's components, and their names.
struct TVelocityChoice {
    std::size_t UFile = 0;
    std::size_t VFile = 0;
    std::string U, V;
};

std::optional<std::size_t> FileHolding(const std::vector<std::unique_ptr<TCatalog>>& catalogs,
                                       const std::string& name) {
    for (std::size_t k = 0; k < catalogs.size(); ++k)
        if (catalogs[k]->Find(name)) return k;
    return std::nullopt;
}

// The velocity pair of the tables split over two files: u found in one,
// v in another (as the grid_U and grid_V files of NEMO).
std::optional<TVelocityChoice> SplitVelocityPair(const std::vector<std::unique_ptr<TCatalog>>& catalogs) {
    const auto byStandardName = [&](const char* standardName) -> std::optional<std::pair<std::size_t, std::string>> {
        for (std::size_t k = 0; k < catalogs.size(); ++k)
            for (const TVar& var : catalogs[k]->Vars())
                if (IsNumericType(var.Type) && catalogs[k]->ShapeOf(var) &&
                    catalogs[k]->Text(var.Id, "standard_name") == standardName)
                    return std::pair(k, var.Name);
        return std::nullopt;
    };
    const auto byName = [&](const char* name) -> std::optional<std::pair<std::size_t, std::string>> {
        for (std::size_t k = 0; k < catalogs.size(); ++k)
            if (const TVar* var = catalogs[k]->Find(name); var && IsNumericType(var->Type) && catalogs[k]->ShapeOf(*var))
                return std::pair(k, var->Name);
        return std::nullopt;
    };
    const auto choice = [](const auto& u, const auto& v) -> std::optional<TVelocityChoice> {
        if (!u || !v) return std::nullopt;
        return TVelocityChoice{u->first, v->first, u->second, v->second};
    };
    for (const auto& [eastward, northward] : kStandardNamePairs)
        if (auto found = choice(byStandardName(eastward), byStandardName(northward))) return found;
    for (const auto& [u, v] : kNamePairs)
        if (auto found = choice(byName(u), byName(v))) return found;
    return std::nullopt;
}

// Named components are looked for in every file; otherwise a file with a
// whole pair wins over a pair split over two files.
TVelocityChoice ChooseVelocity(const std::vector<std::unique_ptr<TCatalog>>& catalogs, const TNetCDFOptions& options) {
    TVelocityChoice choice{0, 0, options.U, options.V};
    if (!options.U.empty() && !options.V.empty()) {
        choice.UFile = FileHolding(catalogs, options.U).value_or(0);
        choice.VFile = catalogs[choice.UFile]->Find(options.V) ? choice.UFile
                                                              : FileHolding(catalogs, options.V).value_or(choice.UFile);
        return choice;
    }
    if (!options.U.empty() || !options.V.empty()) return choice;  // refused with the components
    for (std::size_t k = 0; k < catalogs.size(); ++k) {
        const std::vector<TVelocityPair> pairs = FindVelocityPairs(*catalogs[k]);
        if (!pairs.empty()) return {k, k, pairs.front().U, pairs.front().V};
    }
    return SplitVelocityPair(catalogs).value_or(choice);
}

// Opens every file of a set on one grid into layout, the file of u first,
// and returns the options with the velocity named; vCatalog is the file of v.
TNetCDFOptions OpenParts(TNetCDFSource::TLayout& layout, const std::vector<std::string>& fileNames,
                         const TNetCDFOptions& options, const TCatalog*& vCatalog);

// The explicit fields that catalog holds, when it is one file of several.
TNetCDFOptions FieldsHeldBy(const TNetCDFSource::TLayout& layout, const TCatalog& catalog,
                            const TNetCDFOptions& options) {
    if (layout.PartCatalogs.empty() || !options.Fields) return options;
    TNetCDFOptions held = options;
    held.Fields->clear();
    for (const std::string& name : *options.Fields)
        if (catalog.Find(name)) held.Fields->push_back(name);
    return held;
}

// The fields of the other files of a set, appended to fields; explicit
// fields are then put in the order asked for.
void AddPartFields(const TNetCDFSource::TLayout& layout, const TNetCDFOptions& options, const TComponent& u,
                   const TComponent& v, const TCoordinates& coordinates, std::vector<TComponent>& fields) {
    if (layout.PartCatalogs.empty()) return;
    const auto known = [&](const std::string& name) {
        return std::any_of(fields.begin(), fields.end(), [&](const TComponent& c) { return c.Var->Name == name; });
    };
    for (const auto& part : layout.PartCatalogs) {
        const int yDim = DimOfLength(*part, layout.MassY, -1);
        const int xDim = DimOfLength(*part, layout.MassX, -1);
        const std::size_t before = fields.size();
        if (yDim >= 0 && xDim >= 0) {
            TComponent here = u;
            here.Shape.Time = MatchingTimeDim(*part, *u.Catalog, u.Shape.Time);
            TNetCDFOptions held = FieldsHeldBy(layout, *part, options);
            if (held.Fields)
                held.Fields->erase(std::remove_if(held.Fields->begin(), held.Fields->end(), known),
                                   held.Fields->end());
            for (const TComponent& field : FieldComponents(*part, held, layout.Level, here, v, yDim, xDim, coordinates))
                if (!known(field.Var->Name)) fields.push_back(field);
        }
        // A file given with the others that adds nothing was given by mistake.
        if (fields.size() == before && v.Catalog != part.get())
            Fail(part->Name(), "holds neither a velocity component nor a field on the grid of " +
                                   Quoted(u.Var->Name) + " in " + layout.FileName);
    }
    if (!options.Fields) return;
    std::vector<TComponent> ordered;
    for (const std::string& name : *options.Fields) {
        const auto found = std::find_if(fields.begin(), fields.end(), [&](const TComponent& c) { return c.Var->Name == name; });
        if (found == fields.end()) Fail(layout.FileName, "there is no variable " + Quoted(name) + " in any of the files");
        ordered.push_back(*found);
    }
    fields = std::move(ordered);
}

// The positions of a plane's points from its coordinates, row after row.
std::vector<TVector2> PlanePositions(const TCatalog& catalog, const TCoordinates& coordinates, std::size_t nx,
                                     std::size_t ny) {
    const std::vector<double> xs = ReadCoordinate(catalog, *coordinates.X);
    const std::vector<double> ys = ReadCoordinate(catalog, *coordinates.Y);
    std::vector<TVector2> positions;
    for (std::size_t j = 0; j < ny; ++j)
        for (std::size_t i = 0; i < nx; ++i) {
            const std::size_t x = coordinates.Curvilinear ? i + j * nx : i;
            const std::size_t y = coordinates.Curvilinear ? i + j * nx : j;
            if (x >= xs.size() || y >= ys.size()) return {};
            positions.push_back(Vector2(static_cast<float>(xs[x]), static_cast<float>(ys[y])));
        }
    return positions;
}

// Whether v's points lie as the V points of a C grid whose U points are u's:
// every U point inside the plane is the mean of the four V points around it
// (i, j - 1), (i + 1, j - 1), (i, j) and (i + 1, j), to a hundredth of a cell.
bool OnCGridOf(const std::vector<TVector2>& uPoints, const std::vector<TVector2>& vPoints, std::size_t nx,
               std::size_t ny) {
    if (uPoints.size() != nx * ny || vPoints.size() != nx * ny || nx < 2 || ny < 2) return false;
    constexpr double kTolerance = 0.01;  // of the distance to the next U point
    for (std::size_t j = 1; j < ny; ++j)
        for (std::size_t i = 0; i + 1 < nx; ++i) {
            const auto at = [&](std::size_t ii, std::size_t jj) { return vPoints[ii + jj * nx]; };
            const TVector2 u = uPoints[i + j * nx];
            const double mx = 0.25 * (static_cast<double>(at(i, j - 1).x) + at(i + 1, j - 1).x + at(i, j).x + at(i + 1, j).x);
            const double my = 0.25 * (static_cast<double>(at(i, j - 1).y) + at(i + 1, j - 1).y + at(i, j).y + at(i + 1, j).y);
            const TVector2 next = uPoints[i + 1 + j * nx];
            const double cell = std::hypot(static_cast<double>(next.x) - u.x, static_cast<double>(next.y) - u.y);
            if (!(std::hypot(mx - u.x, my - u.y) <= kTolerance * cell)) return false;
        }
    return true;
}

// v from another file on the V points of a C grid whose U points carry u
// (NEMO's grid_V beside grid_U) is averaged onto the U points, where the
// data set has its grid: the mean of its four neighbours there.
void AlignSplitVelocity(TNetCDFSource::TLayout& layout, const TCoordinates& coordinates, const TComponent& u,
                        TComponent& v) {
    if (u.Catalog == v.Catalog || !coordinates.X || u.StaggerX != TStagger::None || v.StaggerY != TStagger::None ||
        v.StaggerX != TStagger::None)
        return;
    const TCatalog& vCatalog = *v.Catalog;
    const TCoordinates vCoordinates = FindCoordinates(vCatalog, {v.Var}, v.Shape.Y, v.Shape.X);
    if (!vCoordinates.X) return;
    const std::vector<TVector2> uPoints = PlanePositions(*u.Catalog, coordinates, layout.MassX, layout.MassY);
    const std::vector<TVector2> vPoints = PlanePositions(vCatalog, vCoordinates, layout.MassX, layout.MassY);
    if (uPoints == vPoints || !OnCGridOf(uPoints, vPoints, layout.MassX, layout.MassY)) return;
    v.StaggerX = TStagger::Ahead;
    v.StaggerY = TStagger::Behind;
    layout.Notes.push_back("v " + Quoted(v.Var->Name) + " averaged from its V points onto the U points of u " +
                           Quoted(u.Var->Name));
}

TNetCDFOptions OpenParts(TNetCDFSource::TLayout& layout, const std::vector<std::string>& fileNames,
                         const TNetCDFOptions& options, const TCatalog*& vCatalog) {
    std::vector<std::unique_ptr<TNcFile>> files;
    std::vector<std::unique_ptr<TCatalog>> catalogs;
    for (const std::string& name : fileNames) {
        files.push_back(std::make_unique<TNcFile>(name));
        const TNcFile& file = *files.back();
        catalogs.push_back(std::make_unique<TCatalog>(file, GroupId(file, ChosenGroup(file, options.Group))));
    }
    const TVelocityChoice choice = ChooseVelocity(catalogs, options);
    vCatalog = catalogs[choice.VFile].get();
    layout.FileName = fileNames[choice.UFile];
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (k == choice.UFile) {
            layout.File = std::move(files[k]);
            layout.Catalog = std::move(catalogs[k]);
        } else {
            layout.PartFiles.push_back(std::move(files[k]));
            layout.PartCatalogs.push_back(std::move(catalogs[k]));
        }
    }
    TNetCDFOptions named = options;
    named.U = choice.U;
    named.V = choice.V;
    return named;
}

}  // namespace

namespace {

// A slab in the variable's own type where that is float: read as double it
// would be converted twice and take twice the memory.
int GetSlab(int file, int var, const std::size_t* start, const std::size_t* count, float* out) {
    return NetCDF().nc_get_vara_float(file, var, start, count, out);
}
int GetSlab(int file, int var, const std::size_t* start, const std::size_t* count, double* out) {
    return NetCDF().nc_get_vara_double(file, var, start, count, out);
}

// The largest chunk cache a variable is given, against the library's few megabytes.
constexpr std::size_t kLargestChunkCache = std::size_t{512} << 20;

// Lets the library's chunk cache of a chunked variable hold every chunk a
// read of count values touches: a chunk that spans several timesteps is
// then decompressed once for all of them rather than once per timestep.
// Only ever grows the cache, as setting it drops what it holds; a file
// without chunks has no cache and is left alone.
void FitChunkCache(int file, const TVar& var, const std::vector<std::size_t>& count, std::size_t valueBytes) {
    int storage = 0;
    std::vector<std::size_t> chunk(count.size());
    if (NetCDF().nc_inq_var_chunking(file, var.Id, &storage, chunk.data()) != NC_NOERR || storage != NC_CHUNKED) return;
    std::size_t chunks = 1, chunkBytes = valueBytes;
    for (std::size_t d = 0; d < count.size(); ++d) {
        if (chunk[d] == 0 || count[d] == 0) return;
        chunks *= (count[d] + chunk[d] - 2) / chunk[d] + 1;  // a range off the chunk bounds meets one more
        chunkBytes *= chunk[d];
    }
    const std::size_t wanted = std::min(chunks * chunkBytes, kLargestChunkCache);
    std::size_t size = 0, slots = 0;
    float preemption = 0;
    if (NetCDF().nc_get_var_chunk_cache(file, var.Id, &size, &slots, &preemption) != NC_NOERR || size >= wanted) return;
    NetCDF().nc_set_var_chunk_cache(file, var.Id, wanted, std::max(slots, 10 * chunks + 1), preemption);
}

// Decodes one row of a slab that needs no averaging (massX values one
// after the other) into every stride-th float of out, exactly as
// TDecoder::Decode and ToStoredFloat do, without a call or a message per
// value. False when a value lies beyond float range: the caller then stores
// the row value by value to name it.
template <class Value>
bool StoreRowDecoded(const TDecoder& decoder, const Value* row, std::size_t massX, bool flipX, float* out,
                     std::size_t stride) {
    bool beyondFloat = false;
    for (std::size_t ti = 0; ti < massX; ++ti) {
        const double raw = row[flipX ? massX - 1 - ti : ti];
        bool rejected = raw < decoder.ValidMin || raw > decoder.ValidMax;
        for (double missing : decoder.Missing) rejected |= raw == missing;
        const double value = std::isnan(raw) ? raw : rejected ? kNaN : raw * decoder.Scale + decoder.Offset;
        beyondFloat |= std::fabs(value) > kLargestFloat && std::isfinite(value);
        out[ti * stride] = static_cast<float>(value);
    }
    return !beyondFloat;
}

// Decoding, averaging, reordering and storing in one pass over rows
// [begin, end) of the slab in grid order.
template <class Value>
void StoreSlab(const TNetCDFSource::TLayout& layout, const TComponent& component, const Value* slab,
               std::size_t sx, std::size_t sy, float* out, std::size_t stride, std::size_t begin,
               std::size_t end) {
    const TShape& shape = component.Shape;
    const TCatalog& catalog = *component.Catalog;
    const TVar& var = *component.Var;
    const TDecoder& decoder = component.Decoder;
    const std::size_t rowStep = shape.Transposed ? 1 : sx, columnStep = shape.Transposed ? sy : 1;
    const bool staggered = component.StaggerX != TStagger::None || component.StaggerY != TStagger::None;
    const std::size_t massX = layout.MassX, massY = layout.MassY;
    for (std::size_t tj = begin; tj < end; ++tj) {
        CheckLoadStop(layout.FileName);
        const std::size_t j = layout.FlipY ? massY - 1 - tj : tj;
        float* row = out + tj * massX * stride;
        if (!staggered && !shape.Transposed &&
            StoreRowDecoded(decoder, slab + j * rowStep, massX, layout.FlipX, row, stride))
            continue;
        for (std::size_t ti = 0; ti < massX; ++ti) {
            const std::size_t i = layout.FlipX ? massX - 1 - ti : ti;
            const double value =
                !staggered ? decoder.Decode(slab[j * rowStep + i * columnStep])
                           : Destagger(component.StaggerY, j, massY, [&](std::size_t sourceRow) {
                                 return Destagger(component.StaggerX, i, massX, [&](std::size_t column) {
                                     return decoder.Decode(slab[sourceRow * rowStep + column * columnStep]);
                                 });
                             });
            row[ti * stride] = ToStoredFloat(value, catalog.Name(), var.Name);
        }
    }
}

}  // namespace

void TNetCDFSource::TLayout::Fetch(const TComponent& component, std::size_t t, TSlab& slab) const {
    if (!component.Written) return;
    const TVar& var = *component.Var;
    const TShape& shape = component.Shape;
    const TCatalog& catalog = *component.Catalog;
    const std::size_t sx = catalog.Length(shape.X), sy = catalog.Length(shape.Y);
    std::vector<std::size_t> start, count;
    start.reserve(4);
    count.reserve(4);
    if (shape.Time) {
        start.push_back(t);
        count.push_back(1);
    }
    if (shape.Level) {
        start.push_back(static_cast<std::size_t>(Level));
        count.push_back(1);
    }
    for (std::size_t extent : {shape.Transposed ? sx : sy, shape.Transposed ? sy : sx}) {
        start.push_back(0);
        count.push_back(extent);
    }
    // A float variable is read as floats; any other type as doubles, which
    // hold every value of them that a float can take.
    const auto readInto = [&]<class Value>(std::vector<Value>& values) {
        try {
            if (values.size() < sx * sy) values.resize(sx * sy);
        } catch (const std::bad_alloc&) {
            Fail(catalog.Name(), "not enough memory to read variable " + Quoted(var.Name));
        }
        FitChunkCache(catalog.Id(), var, count, sizeof(Value));
        Check(GetSlab(catalog.Id(), var.Id, start.data(), count.data(), values.data()), catalog.Name(),
              "cannot read variable " + Quoted(var.Name) + " at timestep " + std::to_string(t));
    };
    if (var.Type == NC_FLOAT)
        readInto(slab.Floats);
    else
        readInto(slab.Doubles);
}

void TNetCDFSource::TLayout::Store(const TComponent& component, const TSlab& slab, float* out, std::size_t stride,
                                   std::size_t begin, std::size_t end) const {
    if (!component.Written) {
        for (std::size_t p = begin * MassX; p < end * MassX; ++p) out[p * stride] = static_cast<float>(kNaN);
        return;
    }
    const TShape& shape = component.Shape;
    const std::size_t sx = component.Catalog->Length(shape.X), sy = component.Catalog->Length(shape.Y);
    if (component.Var->Type == NC_FLOAT)
        StoreSlab(*this, component, slab.Floats.data(), sx, sy, out, stride, begin, end);
    else
        StoreSlab(*this, component, slab.Doubles.data(), sx, sy, out, stride, begin, end);
}

// Enough points to repay starting a thread to store them.
constexpr std::size_t kLeastBandPoints = std::size_t{1} << 16;

void TNetCDFSource::TLayout::ForEachRowBand(const std::function<void(std::size_t, std::size_t)>& work) const {
    ForEachBand(MassY, kLeastBandPoints / MassX + 1,
                [&](std::size_t, std::size_t begin, std::size_t end) { work(begin, end); });
}

void TNetCDFSource::TLayout::Place(std::size_t c, const TSlab& slab, float* records, std::size_t stride) const {
    float* out = records + (c < 2 ? c : c + 1);  // w sits between v and the fields
    ForEachRowBand([&](std::size_t begin, std::size_t end) {
        // With u, row by row while the row is at hand: no vertical velocity.
        for (std::size_t row = begin; row < end; ++row) {
            Store(Components[c], slab, out, stride, row, row + 1);
            if (c != 0) continue;
            for (std::size_t p = row * MassX; p < (row + 1) * MassX; ++p) records[p * stride + 2] = 0.0f;
        }
    });
    if (c == 1 && Rotation.Applies()) Rotation.Apply(records, stride);
}

// The library reads one variable at a time on the calling thread, under
// its lock, while workers decode and store the variable read before. Where
// decompressing dominates, only the store of the last variable adds to the
// library's own time. An error of a store is raised before that of the
// read after it, as reading one variable after the other would. A small
// plane is stored where it is read.
void TNetCDFSource::TLayout::ReadTimestep(std::size_t t, float* records, std::size_t stride) const {
    const bool alongside = MassX * MassY >= kLeastBandPoints;
    std::future<void> storing;
    for (std::size_t c = 0; c < Components.size(); ++c) {
        TSlab& slab = Slabs[c % 2];
        std::exception_ptr fetchError;
        try {
            Fetch(Components[c], t, slab);
        } catch (...) {
            fetchError = std::current_exception();
        }
        if (storing.valid()) storing.get();
        if (fetchError) std::rethrow_exception(fetchError);
        if (c + 1 == Components.size() || !alongside)
            Place(c, slab, records, stride);
        else
            storing = std::async(std::launch::async, [=, this, &slab] { Place(c, slab, records, stride); });
    }
}

void TNetCDFSource::TLayout::Read(const TComponent& component, std::size_t t, float* out,
                                  std::size_t stride) const {
    Fetch(component, t, Slabs[0]);
    Store(component, Slabs[0], out, stride, 0, MassY);
}

std::optional<std::vector<float>> TNetCDFSource::TLayout::ReadPlane(const TVar& var) const {
    const auto shape = Catalog->ShapeOf(var);
    if (!IsNumericType(var.Type) || !shape || shape->Level || Catalog->Length(shape->X) != MassX ||
        Catalog->Length(shape->Y) != MassY || (shape->Time && Catalog->Length(*shape->Time) == 0))
        return std::nullopt;
    TComponent component;
    component.Catalog = Catalog.get();
    component.Var = &var;
    component.Shape = *shape;
    component.Decoder = DecoderOf(*Catalog, var);
    std::vector<float> values(MassX * MassY);
    Read(component, 0, values.data(), 1);
    return values;
}

const TNetCDFVariable* TNetCDFContents::Find(const std::string& name) const {
    for (const TNetCDFVariable& variable : Variables)
        if (variable.Name == name) return &variable;
    return nullptr;
}

void TNetCDFSource::TLayout::ChooseLevel(const TComponent& u) {
    const TLevels levels = LevelsOfShape(*Catalog, u.Shape);
    Level = Options.Level.value_or(levels.Surface);
    const int count = Catalog->LevelsOf(u.Shape);
    if (Level >= count)
        Fail(FileName, "level " + std::to_string(Level) + " does not exist: the velocity " + Quoted(u.Var->Name) +
                           " has " + std::to_string(count) + (u.Shape.Level ? " levels" : " level"));
    if (static_cast<std::size_t>(Level) >= levels.Names.size()) return;
    LevelName = levels.Names[static_cast<std::size_t>(Level)];
    Notes.push_back("Level " + std::to_string(Level) + " of " + std::to_string(count) +
                    (levels.Named ? ": " + LevelName : std::string()));
}

void TNetCDFSource::TLayout::PlaceOnSphere(const TComponent& u, const TComponent& v,
                                           const TCoordinates& coordinates) {
    Grid.Geographic = IsGeographic(*Catalog, coordinates);
    const TVelocityTraits traits{u.Var,
                                 v.Var,
                                 u.Catalog,
                                 v.Catalog,
                                 u.StaggerX != TStagger::None || v.StaggerY != TStagger::None,
                                 coordinates.Curvilinear,
                                 Grid.Geographic};
    Rotation = RotationOf(*Catalog, traits, Grid, [this](const TVar& var) { return ReadPlane(var); });
    if (Rotation.Applies()) Notes.push_back(Rotation.Note);
}

int TNetCDFContents::LevelsOf(const std::string& name) const {
    const TNetCDFVariable* variable = Find(name);
    return variable ? variable->Levels : 1;
}

bool TNetCDFContents::NeedsChoice() const {
    return Pairs.size() != 1 || LevelsOf(Pairs.front().U) > 1 || Groups.size() > 1;
}

bool IsNetCDFFile(const std::string& fileName) {
    // Only a regular file is opened to look: a named pipe would block here.
    // Anything else is left to the grid loader, which refuses it by name.
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error)) return false;
    std::ifstream file(fileName, std::ios::binary);
    std::array<char, 8> start{};
    file.read(start.data(), start.size());
    const std::string head(start.data(), static_cast<std::size_t>(file.gcount()));
    return StartsWith(head, std::string("CDF\x01", 4)) || StartsWith(head, std::string("CDF\x02", 4)) ||
           StartsWith(head, std::string("CDF\x05", 4)) || StartsWith(head, "\x89HDF\r\n\x1a\n");
}

TNetCDFContents InspectNetCDF(const std::string& fileName, const std::string& group) {
    const std::lock_guard<std::mutex> lock(LibraryLock());
    const TNcFile file(fileName);
    TNetCDFContents contents;
    contents.Groups = GroupPaths(file);
    contents.Group = ChosenGroup(file, group);
    const TCatalog catalog(file, GroupId(file, contents.Group));
    contents.Pairs = FindVelocityPairs(catalog);
    for (const TVar& var : catalog.Vars()) {
        const auto shape = catalog.ShapeOf(var);
        if (!IsNumericType(var.Type) || !shape) continue;
        std::string description = catalog.Text(var.Id, "long_name").value_or("");
        if (description.empty()) description = catalog.Text(var.Id, "standard_name").value_or("");
        TLevels levels = LevelsOfShape(catalog, *shape);
        contents.Variables.push_back(
            {var.Name, description, catalog.LevelsOf(*shape), std::move(levels.Names), levels.Surface});
    }
    return contents;
}

std::shared_ptr<TNetCDFSource> TNetCDFSource::Open(const std::string& fileName, const TNetCDFOptions& options) {
    return Open(std::vector<std::string>{fileName}, options);
}

std::shared_ptr<TNetCDFSource> TNetCDFSource::Open(const std::vector<std::string>& fileNames,
                                                   const TNetCDFOptions& options) {
    if (fileNames.empty()) throw EQuorvelError("No NetCDF file given");
    const std::lock_guard<std::mutex> lock(LibraryLock());
    auto layout = std::make_unique<TLayout>();
    layout->Options = options;
    const TCatalog* vCatalog = nullptr;
    const TNetCDFOptions named = OpenParts(*layout, fileNames, options, vCatalog);
    const std::string& fileName = layout->FileName;
    const TCatalog& catalog = *layout->Catalog;
    if (options.Level && *options.Level < 0)
        Fail(fileName, "level " + std::to_string(*options.Level) + " does not exist");

    int xDim = -1, yDim = -1;
    auto [u, v] = VelocityComponents(catalog, named, layout->MassX, layout->MassY, xDim, yDim, vCatalog);
    layout->ChooseLevel(u);
    if (layout->MassX < 2 || layout->MassY < 2)
        Fail(fileName, "no usable grid: the velocity " + Quoted(u.Var->Name) + " has " +
                           std::to_string(layout->MassX) + " x " + std::to_string(layout->MassY) +
                           " points, fewer than 2 along an axis");

    if (u.Shape.Time) layout->Timesteps = HeldTimesteps(catalog, *u.Shape.Time, *u.Var);
    for (const TComponent* component : {&u, &v}) {
        RequireWritten(*component->Catalog, *component->Var);
        RequirePlaneHeld(*component->Catalog, *component->Var, component->Shape);
    }

    const TCoordinates coordinates = FindCoordinates(catalog, {u.Var, v.Var}, yDim, xDim);
    if (!coordinates.X)
        layout->Notes.push_back("No coordinates for " + Quoted(u.Var->Name) +
                                ": the grid indices serve as positions");
    layout->Curvilinear = coordinates.Curvilinear;
    layout->Geographic = IsGeographic(catalog, coordinates);
    AlignSplitVelocity(*layout, coordinates, u, v);
    std::vector<TComponent> fields = FieldComponents(catalog, FieldsHeldBy(*layout, catalog, options), layout->Level,
                                                     u, v, yDim, xDim, coordinates);
    AddPartFields(*layout, options, u, v, coordinates, fields);
    layout->Components = {u, v};
    layout->Components.insert(layout->Components.end(), fields.begin(), fields.end());

    TGridData& grid = layout->Grid;
    grid.DimX = static_cast<int32_t>(std::min<std::size_t>(layout->MassX, std::numeric_limits<int32_t>::max()));
    grid.DimY = static_cast<int32_t>(std::min<std::size_t>(layout->MassY, std::numeric_limits<int32_t>::max()));
    grid.DimZ = 1;
    grid.AdditionalFields = static_cast<int32_t>(fields.size());
    if (TimestepFileSize(grid) > std::numeric_limits<int32_t>::max())
        Fail(fileName, "the grid of " + Quoted(u.Var->Name) + " (" + std::to_string(layout->MassX) + " x " +
                           std::to_string(layout->MassY) + " points with " + std::to_string(fields.size()) +
                           " additional fields) is too large: one timestep would exceed 2 GiB");

    grid.Points = GridPoints(catalog, coordinates, layout->MassX, layout->MassY, layout->FlipX, layout->FlipY);
    layout->PlaceOnSphere(u, v, coordinates);

    if (u.Shape.Time) layout->Time = ReadTimeAxis(catalog, *u.Shape.Time, layout->Timesteps);
    grid.Timesteps = static_cast<int32_t>(std::min<std::size_t>(layout->Timesteps, std::numeric_limits<int32_t>::max()));
    grid.TimestepDelta = RegularDelta(layout->Time.Values);
    return std::shared_ptr<TNetCDFSource>(new TNetCDFSource(std::move(layout)));
}

TNetCDFSource::TNetCDFSource(std::unique_ptr<TLayout> layout) : FLayout(std::move(layout)) {}

TNetCDFSource::~TNetCDFSource() {
    const std::lock_guard<std::mutex> lock(LibraryLock());
    // Reset by hand inside the body: left to the member's own destructor, the file would close
    // after the lock had been released.
    FLayout.reset();
}

const TGridData& TNetCDFSource::Grid() const { return FLayout->Grid; }
std::size_t TNetCDFSource::TimestepCount() const { return FLayout->Timesteps; }
const std::string& TNetCDFSource::FileName() const { return FLayout->FileName; }
const std::string& TNetCDFSource::UName() const { return FLayout->Components[0].Var->Name; }
const std::string& TNetCDFSource::VName() const { return FLayout->Components[1].Var->Name; }
int TNetCDFSource::Level() const { return FLayout->Level; }
const std::string& TNetCDFSource::LevelName() const { return FLayout->LevelName; }

std::vector<std::string> TNetCDFSource::Notes() const { return FLayout->Notes; }

namespace {

// A component's name, long name and units, read in the file that holds it;
// without a long_name, the standard_name when standardName says so.
TNetCDFVariableInfo DescribeComponent(const TComponent& component, bool standardName) {
    const TCatalog& catalog = *component.Catalog;
    const int id = component.Var->Id;
    std::string longName = catalog.Text(id, "long_name").value_or("");
    if (longName.empty() && standardName) longName = catalog.Text(id, "standard_name").value_or("");
    return TNetCDFVariableInfo{component.Var->Name, longName, catalog.Text(id, "units").value_or("")};
}

}  // namespace

TNetCDFInfo TNetCDFSource::Info() const {
    const std::lock_guard<std::mutex> lock(LibraryLock());
    const TLayout& layout = *FLayout;
    const auto describe = [](const TComponent& component) { return DescribeComponent(component, true); };
    TNetCDFInfo info;
    info.Files.push_back(layout.FileName);
    for (const auto& part : layout.PartCatalogs) info.Files.push_back(part->Name());
    info.Curvilinear = layout.Curvilinear;
    info.Geographic = layout.Geographic;
    info.U = describe(layout.Components[0]);
    info.V = describe(layout.Components[1]);
    for (std::size_t k = 2; k < layout.Components.size(); ++k) info.Fields.push_back(describe(layout.Components[k]));
    const TComponent& u = layout.Components[0];
    info.Levels = u.Catalog->LevelsOf(u.Shape);
    if (u.Shape.Level) info.LevelDimension = u.Catalog->Dim(*u.Shape.Level).Name;
    info.Level = layout.Level;
    return info;
}

std::vector<std::string> TNetCDFSource::FieldNames() const {
    std::vector<std::string> names;
    // Starts at 2, past u and v, and gives the names in the order in which the values follow w.
    for (std::size_t k = 2; k < FLayout->Components.size(); ++k) names.push_back(FLayout->Components[k].Var->Name);
    return names;
}

TFieldLabels TNetCDFSource::Labels() const {
    const std::lock_guard<std::mutex> lock(LibraryLock());
    const std::vector<TComponent>& components = FLayout->Components;
    TFieldLabels labels;
    labels.VelocityUnits = DescribeComponent(components[0], false).Units;
    labels.Geographic = FLayout->Geographic;
    // Each field is read in its own file: a set of files may hold them in several.
    for (std::size_t k = 2; k < components.size(); ++k) {
        const TNetCDFVariableInfo field = DescribeComponent(components[k], false);
        labels.Fields.push_back({field.LongName.empty() ? field.Name : field.LongName, field.Units});
    }
    return labels;
}

std::string TNetCDFSource::TimestepLabel(std::size_t index) const {
    const TLayout& layout = *FLayout;
    if (index >= layout.Timesteps) RaiseMissingTimestep(index, layout.Timesteps, layout.FileName);
    if (const std::optional<TCFDate> date = TimestepDate(index)) return FormatDate(*date);
    if (index < layout.Time.Texts.size() && !layout.Time.Texts[index].empty()) return layout.Time.Texts[index];
    if (index < layout.Time.Values.size() && std::isfinite(layout.Time.Values[index]))
        return ShortestText(layout.Time.Values[index]) + (layout.Time.Units.empty() ? "" : " " + layout.Time.Units);
    return "Timestep " + std::to_string(index);
}

// The step between equally spaced times; 0 when they are not.
float RegularDelta(const std::vector<double>& times) {
    if (times.size() < 2) return 0.0f;
    const double step = times[1] - times[0];
    if (!std::isfinite(step) || step == 0.0) return 0.0f;
    // The first pair sets the step and the others may differ by a millionth of it: 0, 6, 12 gives
    // 6, while 0, 6, 13 gives 0. The negated test also rejects NaN, for which any comparison is
    // false.
    for (std::size_t k = 1; k + 1 < times.size(); ++k)
        if (!(std::fabs(times[k + 1] - times[k] - step) <= 1e-6 * std::fabs(step))) return 0.0f;
    // Descending times yield a negative step, which FormatGridHeader writes as 0.
    return std::fabs(step) > kLargestFloat ? 0.0f : static_cast<float>(step);
}

const std::vector<double>& TNetCDFSource::TimeValues() const { return FLayout->Time.Values; }
TCalendar TNetCDFSource::Calendar() const { return FLayout->Time.Calendar; }
const std::string& TNetCDFSource::TimeUnits() const { return FLayout->Time.Units; }

std::optional<TCFDate> TNetCDFSource::TimestepDate(std::size_t index) const {
    const std::vector<std::optional<TCFDate>>& dates = FLayout->Time.Dates;
    return index < dates.size() ? dates[index] : std::nullopt;
}

double TNetCDFSource::TimestepTime(std::size_t index) const {
    const TLayout& layout = *FLayout;
    if (index >= layout.Timesteps) RaiseMissingTimestep(index, layout.Timesteps, layout.FileName);
    if (layout.Time.Values.empty()) return TDataSource::TimestepTime(index);
    return index < layout.Time.Values.size() ? layout.Time.Values[index] : std::nan("");
}

TDataSet TNetCDFSource::LoadTimestep(std::size_t index) const {
    const TLayout& layout = *FLayout;
    if (index >= layout.Timesteps) RaiseMissingTimestep(index, layout.Timesteps, layout.FileName);
    const std::size_t points = layout.MassX * layout.MassY;
    const std::size_t stride = static_cast<std::size_t>(RecordStride(layout.Grid));
    std::shared_ptr<float[]> values;
    try {
        values = TakeRecords(points * stride);
    } catch (const std::bad_alloc&) {
        Fail(layout.FileName, "not enough memory for timestep " + std::to_string(index));
    }
    const std::lock_guard<std::mutex> lock(LibraryLock());
    layout.ReadTimestep(index, values.get(), stride);
    return TDataSet(std::move(values), points * stride);
}
