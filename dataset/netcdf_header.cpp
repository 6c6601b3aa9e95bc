#include "dataset/netcdf_header.h"

#include <netcdf.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "geometry/error.h"

namespace {

// The tags and the streaming record count of the format.
constexpr uint32_t kAbsent = 0;
constexpr uint32_t kDimensionTag = 0x0A;
constexpr uint32_t kVariableTag = 0x0B;
constexpr uint32_t kAttributeTag = 0x0C;
constexpr uint32_t kStreamingRecords = 0xFFFFFFFFu;
constexpr uint64_t kPadding = 4;
// The fewest header bytes one dimension, attribute or variable takes (a
// name's length and its smallest padded text), which bounds how many of
// them the bytes left can hold.
constexpr uint64_t kSmallestEntry = 8;

uint64_t Padded(uint64_t bytes) { return (bytes + kPadding - 1) / kPadding * kPadding; }

std::optional<uint64_t> TypeSize(uint32_t type, int version) {
    switch (type) {
    case NC_BYTE: case NC_CHAR: return 1;
    case NC_SHORT: return 2;
    case NC_INT: case NC_FLOAT: return 4;
    case NC_DOUBLE: return 8;
    default: break;
    }
    if (version != 5) return std::nullopt;
    switch (type) {
    case NC_UBYTE: return 1;
    case NC_USHORT: return 2;
    case NC_UINT: return 4;
    case NC_INT64: case NC_UINT64: return 8;
    default: return std::nullopt;
    }
}

// a * b, or nullopt when it does not fit in 64 bits.
std::optional<uint64_t> Product(uint64_t a, uint64_t b) {
    if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) return std::nullopt;
    return a * b;
}

// Reads the big-endian header one item at a time, never past the file's end.
class THeaderReader {
public:
    THeaderReader(const std::string& fileName, uint64_t fileSize)
        : FName(fileName), FFile(fileName, std::ios::binary), FSize(fileSize) {
        if (!FFile) Fail("cannot be read");
    }

    [[noreturn]] void Fail(const std::string& what) const {
        throw EQuorvelError("NetCDF file " + FName + ": the header is damaged: " + what);
    }

    uint64_t Left() const { return FSize - FPosition; }
    uint64_t Position() const { return FPosition; }

    uint64_t Number(unsigned bytes) {
        std::array<unsigned char, 8> raw{};
        Read(raw.data(), bytes);
        uint64_t value = 0;
        for (unsigned k = 0; k < bytes; ++k) value = value << 8 | raw[k];
        return value;
    }
    // A count or length of the version's width, which must not read as negative.
    uint64_t Count(int version, const char* what) {
        const uint64_t value = Number(version == 5 ? 8 : 4);
        const uint64_t largest = version == 5 ? std::numeric_limits<int64_t>::max()
                                              : std::numeric_limits<int32_t>::max();
        if (value > largest) Fail(std::string(what) + " reads as negative");
        return value;
    }
    void Skip(uint64_t bytes, const char* what) {
        if (bytes > Left()) Fail(std::string(what) + " runs past the end of the file");
        FFile.seekg(static_cast<std::streamoff>(bytes), std::ios::cur);
        FPosition += bytes;
    }
    std::string Name(int version) {
        const uint64_t length = Count(version, "a name's length");
        if (length == 0 || length > NC_MAX_NAME)
            Fail("a name of " + std::to_string(length) + " characters (1 to " +
                 std::to_string(NC_MAX_NAME) + " are allowed)");
        std::string name(length, '\0');
        Read(name.data(), length);
        Skip(Padded(length) - length, "a name");
        return name;
    }
    // The length of a list after its tag; 0 for an absent list.
    uint64_t List(uint32_t tag, int version, const char* what) {
        const uint64_t found = Number(4);
        const uint64_t count = Count(version, what);
        if (found == kAbsent && count == 0) return 0;
        if (found != tag) Fail(std::string("the list of ") + what + " has a wrong tag");
        if (count > Left() / kSmallestEntry)
            Fail(std::to_string(count) + " " + what + " cannot fit in the " + std::to_string(FSize) +
                 " bytes of the file");
        return count;
    }

private:
    void Read(void* target, uint64_t bytes) {
        if (bytes > Left()) Fail("it ends before the file does");
        FFile.read(static_cast<char*>(target), static_cast<std::streamsize>(bytes));
        if (!FFile) Fail("it cannot be read");
        FPosition += bytes;
    }

    std::string FName;
    std::ifstream FFile;
    uint64_t FSize;
    uint64_t FPosition = 0;
};

struct TDimension {
    uint64_t Length = 0;  // 0: the unlimited dimension
};

void SkipAttributes(THeaderReader& reader, int version) {
    const uint64_t count = reader.List(kAttributeTag, version, "attributes");
    for (uint64_t k = 0; k < count; ++k) {
        reader.Name(version);
        const auto type = static_cast<uint32_t>(reader.Number(4));
        const std::optional<uint64_t> size = TypeSize(type, version);
        if (!size) reader.Fail("an attribute of unknown type " + std::to_string(type));
        const uint64_t values = reader.Count(version, "an attribute's length");
        const std::optional<uint64_t> bytes = Product(values, *size);
        if (!bytes || *bytes > reader.Left()) reader.Fail("an attribute runs past the end of the file");
        reader.Skip(Padded(*bytes), "an attribute");
    }
}

// One variable's entry: its data's place and size, worked out from its
// dimensions and type (the header's own size field is only skipped).
TClassicVariable ReadVariable(THeaderReader& reader, int version, const std::vector<TDimension>& dims,
                              std::string& name) {
    name = reader.Name(version);
    const uint64_t rank = reader.Count(version, "a variable's rank");
    if (rank > NC_MAX_VAR_DIMS) reader.Fail("variable \"" + name + "\" has " + std::to_string(rank) + " dimensions");
    TClassicVariable variable;
    uint64_t values = 1;
    for (uint64_t k = 0; k < rank; ++k) {
        const uint64_t id = reader.Number(version == 5 ? 8 : 4);
        if (id >= dims.size())
            reader.Fail("variable \"" + name + "\" names dimension " + std::to_string(id) + " of " +
                        std::to_string(dims.size()));
        if (dims[id].Length == 0) {
            if (k != 0) reader.Fail("variable \"" + name + "\" has the unlimited dimension after the first");
            variable.Record = true;
            continue;
        }
        const std::optional<uint64_t> product = Product(values, dims[id].Length);
        if (!product) reader.Fail("variable \"" + name + "\" is larger than any file");
        values = *product;
    }
    SkipAttributes(reader, version);
    const auto type = static_cast<uint32_t>(reader.Number(4));
    const std::optional<uint64_t> size = TypeSize(type, version);
    if (!size) reader.Fail("variable \"" + name + "\" has unknown type " + std::to_string(type));
    const std::optional<uint64_t> bytes = Product(values, *size);
    if (!bytes || *bytes > std::numeric_limits<uint64_t>::max() / 2)
        reader.Fail("variable \"" + name + "\" is larger than any file");
    variable.Size = *bytes;
    reader.Count(version, "a variable's size");
    variable.Begin = reader.Number(version == 1 ? 4 : 8);
    return variable;
}

// The bytes of one record: the record variables' padded sizes, or the one
// record variable's own size when it is alone.
uint64_t RecordSizeOf(const std::map<std::string, TClassicVariable>& variables) {
    uint64_t total = 0;
    int count = 0;
    uint64_t single = 0;
    for (const auto& [name, variable] : variables) {
        if (!variable.Record) continue;
        ++count;
        single = variable.Size;
        total = std::min(total + Padded(variable.Size), std::numeric_limits<uint64_t>::max() / 2);
    }
    return count == 1 ? single : total;
}

}  // namespace

uint64_t TClassicLayout::WrittenRecords() const {
    uint64_t written = Records;
    for (const auto& [name, variable] : Variables) {
        if (!variable.Record) continue;
        if (variable.Begin > FileSize || variable.Size > FileSize - variable.Begin) return 0;
        if (RecordSize > 0)
            written = std::min(written, (FileSize - variable.Begin - variable.Size) / RecordSize + 1);
    }
    return written;
}

bool TClassicLayout::Written(const std::string& name) const {
    const auto found = Variables.find(name);
    if (found == Variables.end()) return false;
    const TClassicVariable& variable = found->second;
    if (variable.Record) return WrittenRecords() > 0;
    return variable.Begin <= FileSize && variable.Size <= FileSize - variable.Begin;
}

std::optional<TClassicLayout> ReadClassicLayout(const std::string& fileName) {
    std::error_code error;
    const uintmax_t fileSize = std::filesystem::file_size(fileName, error);
    if (error || fileSize < 4) return std::nullopt;
    THeaderReader reader(fileName, fileSize);
    const uint64_t magic = reader.Number(4);
    const int version = static_cast<int>(magic & 0xFF);
    if (magic >> 8 != 0x434446 || (version != 1 && version != 2 && version != 5)) return std::nullopt;

    TClassicLayout layout;
    layout.FileSize = fileSize;
    const uint64_t records = reader.Number(version == 5 ? 8 : 4);
    const bool streaming = version != 5 && records == kStreamingRecords;
    const uint64_t largestRecords = version == 5 ? static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                                                 : static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    if (!streaming && records > largestRecords)
        reader.Fail("the number of records reads as negative");
    layout.Records = streaming ? std::numeric_limits<uint64_t>::max() : records;

    std::vector<TDimension> dims(reader.List(kDimensionTag, version, "dimensions"));
    int unlimited = 0;
    for (TDimension& dim : dims) {
        reader.Name(version);
        dim.Length = reader.Count(version, "a dimension's length");
        if (dim.Length == 0 && ++unlimited > 1) reader.Fail("more than one unlimited dimension");
    }
    SkipAttributes(reader, version);
    const uint64_t variables = reader.List(kVariableTag, version, "variables");
    for (uint64_t k = 0; k < variables; ++k) {
        std::string name;
        const TClassicVariable variable = ReadVariable(reader, version, dims, name);
        if (!layout.Variables.emplace(name, variable).second)
            reader.Fail("two variables are named \"" + name + "\"");
    }
    layout.RecordSize = RecordSizeOf(layout.Variables);
    return layout;
}
