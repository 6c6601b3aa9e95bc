#pragma once
// The structure of an open NetCDF file as the data source reads it: its
// dimensions, its variables with their attributes, the layout of a
// variable over time, level and the horizontal plane, and the unpacking of
// stored values. Used by the NetCDF source only.

#include "dataset/netcdf_library.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dataset/datasource.h"
#include "dataset/netcdf_header.h"
#include "geometry/error.h"

namespace netcdf_file {

// The netCDF-C library keeps global state and is not thread-safe: every
// call into it happens under this lock.
std::mutex& LibraryLock();

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLargestFloat = std::numeric_limits<float>::max();

std::string Quoted(const std::string& name);

std::string Lower(std::string text);

bool StartsWith(const std::string& text, const std::string& start);

bool EndsWith(const std::string& text, const std::string& end);

[[noreturn]] void Fail(const std::string& fileName, const std::string& text);

void Check(int status, const std::string& fileName, const std::string& what);

bool IsNumericType(nc_type type);

// The value the library writes where nothing was written, for types whose
// default fill is not a plausible datum (bytes are left alone, as the
// library's guide advises).
std::optional<double> DefaultFill(nc_type type);

// Refuses a netCDF-4 file on which the HDF5 library dies or hangs.
void RequireSafeOpen(const std::string& fileName);

// An open file, closed with the object.
class TNcFile {
public:
    explicit TNcFile(const std::string& fileName)
        : FName(fileName), FClassicLayout(ReadClassicLayout(fileName)) {
        if (!FClassicLayout) RequireSafeOpen(fileName);
        const int status = NetCDF().nc_open(fileName.c_str(), NC_NOWRITE, &FId);
        if (status == NC_ENOTNC) throw EQuorvelError(fileName + " is not a NetCDF file");
        if (status != NC_NOERR)
            throw EQuorvelError("Cannot open NetCDF file " + fileName + ": " + NetCDF().nc_strerror(status));
    }
    ~TNcFile() { NetCDF().nc_close(FId); }
    TNcFile(const TNcFile&) = delete;
    TNcFile& operator=(const TNcFile&) = delete;

    int Id() const { return FId; }
    const std::string& Name() const { return FName; }
    // Where the data of a classic file lie; nullopt for netCDF-4.
    const std::optional<TClassicLayout>& ClassicLayout() const { return FClassicLayout; }

private:
    std::string FName;
    // Walked before the library sees the file: it trusts the header.
    std::optional<TClassicLayout> FClassicLayout;
    int FId = -1;
};

struct TDim {
    std::string Name;
    std::size_t Length = 0;
    bool Unlimited = false;
};

struct TVar {
    int Id = -1;
    std::string Name;
    nc_type Type = NC_NAT;
    std::vector<int> Dims;
};

// Where a variable's dimensions lie: an optional time dimension first, an
// optional vertical one, then the horizontal plane, stored (y, x) or, when
// Transposed, (x, y).
struct TShape {
    std::optional<int> Time;
    std::optional<int> Level;
    int Y = -1;
    int X = -1;
    bool Transposed = false;
};

// The dimensions (its own and its parents'), variables and attributes of one
// group of the file, the root group unless told otherwise.
class TCatalog {
public:
    explicit TCatalog(const TNcFile& file) : TCatalog(file, file.Id()) {}
    TCatalog(const TNcFile& file, int groupId) : FFile(file), FGroupId(groupId) {
        constexpr int kWithParents = 1;
        int dimCount = 0;
        Check(NetCDF().nc_inq_dimids(Id(), &dimCount, nullptr, kWithParents), Name(), "cannot list the dimensions");
        std::vector<int> dimIds(static_cast<std::size_t>(dimCount));
        Check(NetCDF().nc_inq_dimids(Id(), &dimCount, dimIds.data(), kWithParents), Name(), "cannot list the dimensions");
        int unlimitedCount = 0;
        Check(NetCDF().nc_inq_unlimdims(Id(), &unlimitedCount, nullptr), Name(), "cannot list the dimensions");
        std::vector<int> unlimited(static_cast<std::size_t>(unlimitedCount));
        Check(NetCDF().nc_inq_unlimdims(Id(), &unlimitedCount, unlimited.data()), Name(),
              "cannot list the dimensions");
        for (int dimId : dimIds) {
            std::array<char, NC_MAX_NAME + 1> name{};
            std::size_t length = 0;
            Check(NetCDF().nc_inq_dim(Id(), dimId, name.data(), &length), Name(), "cannot read a dimension");
            const bool isUnlimited = std::find(unlimited.begin(), unlimited.end(), dimId) != unlimited.end();
            FDims[dimId] = TDim{name.data(), length, isUnlimited};
        }
        int varCount = 0;
        Check(NetCDF().nc_inq_nvars(Id(), &varCount), Name(), "cannot list the variables");
        for (int varId = 0; varId < varCount; ++varId) {
            CheckLoadStop(Name());
            std::array<char, NC_MAX_NAME + 1> name{};
            int rank = 0;
            TVar var;
            var.Id = varId;
            Check(NetCDF().nc_inq_var(Id(), varId, name.data(), &var.Type, &rank, nullptr, nullptr), Name(),
                  "cannot read a variable");
            var.Dims.resize(static_cast<std::size_t>(rank));
            Check(NetCDF().nc_inq_vardimid(Id(), varId, var.Dims.data()), Name(), "cannot read a variable");
            var.Name = name.data();
            for (int dimId : var.Dims)
                if (!FDims.count(dimId))
                    Fail(Name(), "variable " + Quoted(var.Name) + " names dimension " + std::to_string(dimId) +
                                     ", which the file does not hold");
            FIndex.emplace(var.Name, FVars.size());
            FVars.push_back(std::move(var));
        }
    }

    int Id() const { return FGroupId; }
    const std::string& Name() const { return FFile.Name(); }
    const TNcFile& File() const { return FFile; }
    const std::vector<TVar>& Vars() const { return FVars; }
    const TDim& Dim(int id) const { return FDims.at(id); }

    const TVar* Find(const std::string& name) const {
        const auto found = FIndex.find(name);
        return found == FIndex.end() ? nullptr : &FVars[found->second];
    }

    std::optional<std::string> Text(int varId, const char* attribute) const {
        nc_type type = NC_NAT;
        std::size_t length = 0;
        if (NetCDF().nc_inq_att(Id(), varId, attribute, &type, &length) != NC_NOERR) return std::nullopt;
        if (type == NC_CHAR) {
            std::string text(length, '\0');
            if (NetCDF().nc_get_att_text(Id(), varId, attribute, text.data()) != NC_NOERR) return std::nullopt;
            return std::string(text.c_str());
        }
        if (type == NC_STRING && length >= 1) {
            std::vector<char*> strings(length, nullptr);
            if (NetCDF().nc_get_att_string(Id(), varId, attribute, strings.data()) != NC_NOERR) return std::nullopt;
            std::string text = strings[0] ? strings[0] : "";
            NetCDF().nc_free_string(length, strings.data());
            return text;
        }
        return std::nullopt;
    }

    std::vector<double> Numbers(int varId, const char* attribute) const {
        nc_type type = NC_NAT;
        std::size_t length = 0;
        if (NetCDF().nc_inq_att(Id(), varId, attribute, &type, &length) != NC_NOERR || !IsNumericType(type))
            return {};
        std::vector<double> values(length);
        if (NetCDF().nc_get_att_double(Id(), varId, attribute, values.data()) != NC_NOERR) return {};
        return values;
    }

    // The axis a coordinate variable says it lies along by its units,
    // standard_name or axis attribute: 'X' for longitude or projection x,
    // 'Y' for latitude or projection y, 0 otherwise.
    char DeclaredAxis(const TVar& var) const {
        const std::string units = Lower(Text(var.Id, "units").value_or(""));
        const std::string standardName = Text(var.Id, "standard_name").value_or("");
        const std::string axis = Text(var.Id, "axis").value_or("");
        const bool degrees = StartsWith(units, "degree");
        if ((degrees && (EndsWith(units, "east") || EndsWith(units, "_e"))) || standardName == "longitude" ||
            standardName == "grid_longitude" || standardName == "projection_x_coordinate" || axis == "X")
            return 'X';
        if ((degrees && (EndsWith(units, "north") || EndsWith(units, "_n"))) || standardName == "latitude" ||
            standardName == "grid_latitude" || standardName == "projection_y_coordinate" || axis == "Y")
            return 'Y';
        return 0;
    }

    // A 1-D variable named like its own dimension.
    const TVar* CoordinateVariable(int dimId) const {
        const TVar* var = Find(Dim(dimId).Name);
        if (var && var->Dims.size() == 1 && var->Dims[0] == dimId && IsNumericType(var->Type)) return var;
        return nullptr;
    }

    // Asked for every variable's shape, so each dimension is looked at once.
    bool IsTimeDim(int dimId) const {
        const auto known = FTimeDims.find(dimId);
        if (known != FTimeDims.end()) return known->second;
        const bool time = LooksLikeTime(dimId);
        FTimeDims.emplace(dimId, time);
        return time;
    }

    // Time (first, when time-like and more dimensions follow), at most one
    // vertical dimension, then the plane; nullopt for any other layout.
    std::optional<TShape> ShapeOf(const TVar& var) const {
        const std::size_t rank = var.Dims.size();
        if (rank < 2 || rank > 4) return std::nullopt;
        TShape shape;
        shape.Y = var.Dims[rank - 2];
        shape.X = var.Dims[rank - 1];
        // The coordinates, not the order of the dimensions, say which is x.
        if (AxisOfDim(shape.Y) == 'X' && AxisOfDim(shape.X) == 'Y') {
            std::swap(shape.X, shape.Y);
            shape.Transposed = true;
        }
        std::size_t next = 0;
        if (rank >= 3 && IsTimeDim(var.Dims[0])) shape.Time = var.Dims[next++];
        if (next + 2 < rank) shape.Level = var.Dims[next++];
        if (next + 2 != rank) return std::nullopt;
        return shape;
    }

    std::size_t Length(int dimId) const { return Dim(dimId).Length; }
    // Planes match by their lengths: ROMS, for one, gives the mass points
    // and each staggered velocity dimensions of their own, and a mass grid
    // worked out from the velocity may use a dimension of either.
    bool SameLength(int a, int b) const { return a == b || Length(a) == Length(b); }

    int LevelsOf(const TShape& shape) const {
        return shape.Level ? static_cast<int>(std::min<std::size_t>(Length(*shape.Level), 1 << 30)) : 1;
    }

    std::string DescribeDims(const TVar& var) const {
        std::string text = "(";
        for (std::size_t k = 0; k < var.Dims.size(); ++k) {
            if (k > 0) text += ", ";
            text += Dim(var.Dims[k]).Name + " = " + std::to_string(Length(var.Dims[k]));
        }
        return text + ")";
    }

private:
    // The axis of a dimension's coordinate variable (DeclaredAxis), 0 without one.
    char AxisOfDim(int dimId) const {
        const TVar* var = CoordinateVariable(dimId);
        return var ? DeclaredAxis(*var) : 0;
    }

    bool LooksLikeTime(int dimId) const {
        const TDim& dim = Dim(dimId);
        if (dim.Unlimited || Lower(dim.Name) == "time") return true;
        const TVar* var = CoordinateVariable(dimId);
        if (!var) return false;
        const std::string units = Lower(Text(var->Id, "units").value_or(""));
        return Text(var->Id, "standard_name") == "time" || Text(var->Id, "axis") == "T" ||
               units.find(" since ") != std::string::npos;
    }

    const TNcFile& FFile;
    int FGroupId;
    std::map<int, TDim> FDims;
    std::vector<TVar> FVars;
    std::map<std::string, std::size_t> FIndex;  // variable name -> its place in FVars
    mutable std::map<int, bool> FTimeDims;      // dimension id -> whether it is time
};

// Unpacking and missing values of one variable. Fill and missing values are
// compared in the variable's own type, as stored.
struct TDecoder {
    double Scale = 1.0;
    double Offset = 0.0;
    std::vector<double> Missing;
    double ValidMin = -std::numeric_limits<double>::infinity();
    double ValidMax = std::numeric_limits<double>::infinity();

    double Decode(double raw) const {
        if (std::isnan(raw)) return raw;
        for (double missing : Missing)
            if (raw == missing) return kNaN;
        if (raw < ValidMin || raw > ValidMax) return kNaN;
        return raw * Scale + Offset;
    }
};

TDecoder DecoderOf(const TCatalog& catalog, const TVar& var);

std::vector<std::string> SplitWords(const std::string& text);

}  // namespace netcdf_file
