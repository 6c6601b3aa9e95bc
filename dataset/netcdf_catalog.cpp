#include "dataset/netcdf_catalog.h"

#include "dataset/netcdf_probe.h"

#include <cctype>
#include <sstream>

namespace netcdf_file {

// The mutex is not recursive: a thread that holds it must not lock it again.
std::mutex& LibraryLock() {
    static std::mutex lock;
    return lock;
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

std::string Lower(std::string text) {
    // Going through unsigned char keeps bytes above 127 from reaching tolower as negative values,
    // which is undefined.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// The size test comes first because the unsigned subtraction would wrap for a shorter text and
// make compare throw.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

[[noreturn]] void Fail(const std::string& fileName, const std::string& text) {
    throw EQuorvelError("NetCDF file " + fileName + ": " + text);
}

void Check(int status, const std::string& fileName, const std::string& what) {
    if (status != NC_NOERR) Fail(fileName, what + ": " + NetCDF().nc_strerror(status));
}

void RequireSafeOpen(const std::string& fileName) {
    switch (ProbeOpen(fileName)) {
    case TOpenProbe::Survives: return;
    case TOpenProbe::Dies:
        Fail(fileName, "the file is damaged: the HDF5 library fails on its structure");
    case TOpenProbe::Hangs:
        Fail(fileName, "the file is damaged: the HDF5 library does not finish reading its structure (stopped after " +
                           std::to_string(kProbeSeconds) + " s)");
    }
}

bool IsNumericType(nc_type type) {
    switch (type) {
    case NC_BYTE: case NC_UBYTE: case NC_SHORT: case NC_USHORT: case NC_INT: case NC_UINT:
    case NC_INT64: case NC_UINT64: case NC_FLOAT: case NC_DOUBLE:
        return true;
    default:
        return false;
    }
}

std::optional<double> DefaultFill(nc_type type) {
    switch (type) {
    case NC_SHORT: return NC_FILL_SHORT;
    case NC_USHORT: return NC_FILL_USHORT;
    case NC_INT: return NC_FILL_INT;
    case NC_UINT: return NC_FILL_UINT;
    case NC_INT64: return static_cast<double>(NC_FILL_INT64);
    case NC_UINT64: return static_cast<double>(NC_FILL_UINT64);
    case NC_FLOAT: return static_cast<double>(NC_FILL_FLOAT);
    case NC_DOUBLE: return NC_FILL_DOUBLE;
    default: return std::nullopt;
    }
}

TDecoder DecoderOf(const TCatalog& catalog, const TVar& var) {
    TDecoder decoder;
    // Decode compares for exact equality, so a double attribute of 0.1 must first become
    // 0.10000000149, the value a float variable holds.
    const auto asStored = [&](double value) {
        return var.Type == NC_FLOAT ? static_cast<double>(static_cast<float>(value)) : value;
    };
    if (const auto scale = catalog.Numbers(var.Id, "scale_factor"); !scale.empty()) decoder.Scale = scale[0];
    if (const auto offset = catalog.Numbers(var.Id, "add_offset"); !offset.empty()) decoder.Offset = offset[0];
    const std::vector<double> fill = catalog.Numbers(var.Id, "_FillValue");
    // An explicit fill replaces the type's default, while missing_value entries below add to
    // either.
    if (!fill.empty())
        decoder.Missing.push_back(asStored(fill[0]));
    else if (const auto standard = DefaultFill(var.Type))
        decoder.Missing.push_back(*standard);
    for (double missing : catalog.Numbers(var.Id, "missing_value")) decoder.Missing.push_back(asStored(missing));
    const std::vector<double> range = catalog.Numbers(var.Id, "valid_range");
    if (range.size() == 2) {
        decoder.ValidMin = range[0];
        decoder.ValidMax = range[1];
    }
    // A single limit overrides its side of valid_range. Decode tests limits before scaling, so
    // they apply to packed numbers.
    if (const auto low = catalog.Numbers(var.Id, "valid_min"); !low.empty()) decoder.ValidMin = low[0];
    if (const auto high = catalog.Numbers(var.Id, "valid_max"); !high.empty()) decoder.ValidMax = high[0];
    return decoder;
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

}  // namespace netcdf_file
