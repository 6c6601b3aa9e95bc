#include "dataset/vis.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <utility>

#include "dataset/timesteparrays.h"

namespace {

constexpr std::size_t kSignaturePosition = 5;  // numbers start at the signature's blank
constexpr int kHeaderFieldCount = 6;
constexpr std::int64_t kLargestFileBlock = std::numeric_limits<int32_t>::max();
constexpr const char* kNoHeaderMessage = "No correct header found!";
constexpr const char* kFileTooSmallMessage = "File too small";
constexpr const char* kShortReadMessage = "Not enough data has been read!";

uint32_t SwapBytes(uint32_t value) {
    return ((value & 0x000000FFu) << 24) | ((value & 0x0000FF00u) << 8) |
           ((value & 0x00FF0000u) >> 8) | ((value & 0xFF000000u) >> 24);
}

// Reverses the byte order of every 32-bit value in place, one pass.
void SwapAllBytes(void* values, std::size_t count) {
    auto* words = static_cast<uint32_t*>(values);
    for (std::size_t index = 0; index < count; ++index) words[index] = SwapBytes(words[index]);
}

std::string IntegerConversionMessage(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}

// where: empty, or " in the header of grid file NAME" for a file's header.
int32_t ParseHeaderInteger(const std::string& text, const std::string& where) {
    if (text.empty()) throw EQuorvelError(IntegerConversionMessage(text) + where);
    std::int64_t value = 0;
    for (char character : text) {
        if (character < '0' || character > '9')
            throw EQuorvelError(IntegerConversionMessage(text) + where);
        value = value * 10 + (character - '0');
        if (value > std::numeric_limits<int32_t>::max())
            throw EQuorvelError(IntegerConversionMessage(text) + where);
    }
    return static_cast<int32_t>(value);
}

// Digits with at most one point, which may stand first or last; a lone point
// reads as zero. The value is formed in extended precision and stored as float.
float ParseHeaderDecimal(const std::string& text) {
    if (text.empty() || text.find('.') != text.rfind('.')) throw EQuorvelError(kNoHeaderMessage);
    if (text == ".") return 0.0f;
    const long double value = std::strtold(text.c_str(), nullptr);
    return StoreFloat(static_cast<double>(value), "while reading the timestep delta of the grid header");
}

bool IsNumberCharacter(char character) {
    return character == '.' || (character >= '0' && character <= '9');
}

// Splits the header into its six number fields. A character that is neither a
// blank nor part of a number ends the current field without being consumed,
// so every later field stays empty.
std::array<std::string, kHeaderFieldCount> SplitHeaderFields(std::span<const char, kGridHeaderSize> header) {
    std::array<std::string, kHeaderFieldCount> fields;
    std::size_t position = kSignaturePosition;
    for (int field = 0; field < kHeaderFieldCount && position < kGridHeaderSize; ++field) {
        while (position < kGridHeaderSize && header[position] == ' ') ++position;
        while (position < kGridHeaderSize && IsNumberCharacter(header[position]))
            fields[field] += header[position++];
    }
    return fields;
}

// Product of the factors, saturated at the int64 range: three 31-bit
// dimensions and a stride can exceed even 64 bits.
std::int64_t SaturatedProduct(std::initializer_list<std::int64_t> factors) {
    std::int64_t product = 1;
    for (std::int64_t factor : factors) {
        std::int64_t next = 0;
        if (__builtin_mul_overflow(product, factor, &next))
            return ((product < 0) == (factor < 0)) ? std::numeric_limits<std::int64_t>::max()
                                                   : std::numeric_limits<std::int64_t>::min();
        product = next;
    }
    return product;
}

std::int64_t PointBlockSize(const TGridHeader& header) {
    return SaturatedProduct({header.DimX, header.DimY, header.DimZ,
                             static_cast<std::int64_t>(kPointRecordSize)});
}

void CheckGridSize(const TGridHeader& grid, const std::string& where) {
    const std::int64_t pointBytes = PointBlockSize(grid);
    const std::int64_t timestepBytes = TimestepFileSize(grid);
    if (pointBytes > kLargestFileBlock || timestepBytes > kLargestFileBlock) {
        throw EQuorvelError("Grid dimensions " + std::to_string(grid.DimX) + " : " +
                            std::to_string(grid.DimY) + " : " + std::to_string(grid.DimZ) +
                            " with " + std::to_string(grid.AdditionalFields) +
                            " additional fields" + where + " are too large: the point block or a timestep "
                            "file would exceed " + std::to_string(kLargestFileBlock) + " bytes");
    }
}

std::string FileErrorMessage(const std::string& fileName, int error) {
    return "Cannot open file \"" + fileName + "\". " + std::strerror(error);
}

// What a file that is not a regular file is, for the refusal.
const char* FileKindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string NotRegularFileMessage(const std::string& fileName, mode_t mode) {
    return "Cannot open file \"" + fileName + "\". It is " + FileKindName(mode) +
           ", not a regular file";
}

// An open file descriptor, closed when it goes out of scope. Only regular
// files are read: a named pipe or a device could block the program for ever
// or never end.
class TInputFile {
public:
    explicit TInputFile(const std::string& fileName) : FName(fileName) {
        // Non-blocking, so that opening a named pipe without a writer returns
        // at once; reads of a regular file are not affected by the flag.
        FDescriptor = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (FDescriptor < 0) throw EQuorvelError(FileErrorMessage(fileName, errno));
        struct stat status {};
        if (::fstat(FDescriptor, &status) != 0) {
            const int error = errno;
            ::close(FDescriptor);
            throw EQuorvelError(FileErrorMessage(fileName, error));
        }
        if (!S_ISREG(status.st_mode)) {
            ::close(FDescriptor);
            throw EQuorvelError(NotRegularFileMessage(fileName, status.st_mode));
        }
        FSize = status.st_size;
    }
    TInputFile(const TInputFile&) = delete;
    TInputFile& operator=(const TInputFile&) = delete;
    ~TInputFile() { ::close(FDescriptor); }

    std::int64_t Size() const { return FSize; }

    // Reads up to count bytes; returns how many arrived before the end.
    std::size_t Read(void* target, std::size_t count) {
        auto* bytes = static_cast<char*>(target);
        std::size_t done = 0;
        while (done < count) {
            const ssize_t got = ::read(FDescriptor, bytes + done, count - done);
            if (got < 0) {
                if (errno == EINTR) continue;
                throw EQuorvelError("Cannot read file \"" + FName + "\". " + std::strerror(errno));
            }
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

private:
    std::string FName;
    int FDescriptor = -1;
    std::int64_t FSize = 0;
};

std::string ShortPointBlockMessage(const std::string& name, std::int64_t expected, std::int64_t actual) {
    return "Grid file " + name + " is too short: its header announces " + std::to_string(expected) +
           " bytes of grid points, but only " + std::to_string(actual) + " bytes follow the header";
}

std::string OutOfMemoryMessage(const std::string& what, const std::string& name) {
    return "Not enough memory to load the " + what + " " + name;
}

// Reversal and axis exchange of a freshly read point block, one pass each.
void ConvertPoints(std::vector<TVector3>& points, bool Reverse, bool Hurricane) {
    static_assert(sizeof(TVector3) == kPointRecordSize);
    if (Reverse) SwapAllBytes(points.data(), points.size() * 3);
    if (Hurricane)
        for (TVector3& point : points) std::swap(point.x, point.y);
}

void ConvertValues(float* values, std::size_t count, int32_t stride, bool Reverse, bool Hurricane) {
    if (Reverse) SwapAllBytes(values, count);
    if (Hurricane)
        for (std::size_t record = 0; record + 1 < count; record += stride)
            std::swap(values[record], values[record + 1]);
}

std::vector<TVector3> AllocatePoints(const TGridHeader& header, const std::string& name) {
    const auto count = static_cast<std::size_t>(header.DimX) * header.DimY * header.DimZ;
    try {
        return std::vector<TVector3>(count);
    } catch (const std::bad_alloc&) {
        throw EQuorvelError(OutOfMemoryMessage("grid file", name));
    }
}

TGridData MakeGrid(const TGridHeader& header, std::vector<TVector3>&& points) {
    TGridData grid;
    static_cast<TGridHeader&>(grid) = header;
    grid.Points = std::make_shared<const std::vector<TVector3>>(std::move(points));
    return grid;
}

std::string WrongSizeMessage(const std::string& fileName) {
    return "Dataset File " + fileName + " has wrong size!";
}

std::shared_ptr<float[]> AllocateValues(std::size_t count, const std::string& fileName,
                                        TTimestepArrays* arrays = nullptr) {
    try {
        if (arrays) return arrays->Take(count);
        return std::make_shared_for_overwrite<float[]>(count);
    } catch (const std::bad_alloc&) {
        throw EQuorvelError(OutOfMemoryMessage("timestep file", fileName));
    }
}

// Expected byte count of a timestep file, or -1 when it cannot be represented.
std::int64_t CheckedTimestepSize(const TGridHeader& grid) {
    const std::int64_t size = TimestepFileSize(grid);
    return (size < 0 || size > kLargestFileBlock) ? -1 : size;
}

// The header parser; where names the file in the messages whose wording is
// ours (the fixed texts stay as they are).
TGridHeader ParseHeaderOf(std::span<const char, kGridHeaderSize> header, const std::string& where) {
    const std::string_view text(header.data(), kGridSignature.size());
    if (text != kGridSignature) throw EQuorvelError(kNoHeaderMessage);

    const auto fields = SplitHeaderFields(header);
    TGridHeader result;
    result.DimX = ParseHeaderInteger(fields[0], where);
    result.DimY = ParseHeaderInteger(fields[1], where);
    result.DimZ = ParseHeaderInteger(fields[2], where);
    result.AdditionalFields = ParseHeaderInteger(fields[3], where);
    result.Timesteps = ParseHeaderInteger(fields[4], where);
    result.TimestepDelta = ParseHeaderDecimal(fields[5]);
    CheckGridSize(result, where);
    return result;
}

std::string InHeaderOf(const std::string& fileName) {
    return " in the header of grid file " + fileName;
}

}  // namespace

float SwapFloatBytes(float stored) {
    return std::bit_cast<float>(SwapBytes(std::bit_cast<uint32_t>(stored)));
}

std::int64_t TimestepFileSize(const TGridHeader& grid) {
    return SaturatedProduct({grid.DimX, grid.DimY, grid.DimZ,
                             static_cast<std::int64_t>(grid.AdditionalFields) + kVelocityFieldCount,
                             static_cast<std::int64_t>(sizeof(float))});
}

TGridHeader ParseGridHeader(std::span<const char, kGridHeaderSize> header) {
    return ParseHeaderOf(header, "");
}

TGridData ParseGrid(std::string_view bytes, bool Reverse, bool Hurricane, const std::string& name) {
    if (bytes.size() < kGridHeaderSize) throw EQuorvelError(kFileTooSmallMessage);
    const TGridHeader header = ParseGridHeader(std::span<const char, kGridHeaderSize>(bytes.data(), kGridHeaderSize));
    const std::int64_t blockSize = PointBlockSize(header);
    const auto available = static_cast<std::int64_t>(bytes.size() - kGridHeaderSize);
    if (available < blockSize) throw EQuorvelError(ShortPointBlockMessage(name, blockSize, available));
    std::vector<TVector3> points = AllocatePoints(header, name);
    if (blockSize > 0) std::memcpy(points.data(), bytes.data() + kGridHeaderSize, blockSize);
    ConvertPoints(points, Reverse, Hurricane);
    return MakeGrid(header, std::move(points));
}

TGridData LoadGrid(const std::string& FileName, bool Reverse, bool Hurricane) {
    TInputFile file(FileName);
    std::array<char, kGridHeaderSize> headerBytes{};
    if (file.Read(headerBytes.data(), kGridHeaderSize) < kGridHeaderSize)
        throw EQuorvelError(kFileTooSmallMessage);
    const TGridHeader header = ParseHeaderOf(headerBytes, InHeaderOf(FileName));
    // The size is known before anything is allocated, so a header that
    // promises more points than the file holds costs no memory.
    const std::int64_t blockSize = PointBlockSize(header);
    const std::int64_t available = file.Size() - static_cast<std::int64_t>(kGridHeaderSize);
    if (available < blockSize) throw EQuorvelError(ShortPointBlockMessage(FileName, blockSize, available));
    std::vector<TVector3> points = AllocatePoints(header, FileName);
    const auto got = static_cast<std::int64_t>(file.Read(points.data(), static_cast<std::size_t>(blockSize)));
    if (got < blockSize) throw EQuorvelError(ShortPointBlockMessage(FileName, blockSize, got));
    ConvertPoints(points, Reverse, Hurricane);
    return MakeGrid(header, std::move(points));
}

TDataSet ParseDataSet(std::string_view bytes, const TGridHeader& grid, bool Reverse, bool Hurricane,
                      const std::string& FileName) {
    const std::int64_t expected = CheckedTimestepSize(grid);
    if (expected < 0 || static_cast<std::int64_t>(bytes.size()) != expected)
        throw EQuorvelError(WrongSizeMessage(FileName));
    const std::size_t count = static_cast<std::size_t>(expected) / sizeof(float);
    std::shared_ptr<float[]> values = AllocateValues(count, FileName);
    if (count > 0) std::memcpy(values.get(), bytes.data(), static_cast<std::size_t>(expected));
    ConvertValues(values.get(), count, RecordStride(grid), Reverse, Hurricane);
    return TDataSet(std::move(values), count);
}

TDataSet LoadDataSet(const std::string& FileName, const TGridHeader& grid, bool Reverse,
                     bool Hurricane, TTimestepArrays* arrays) {
    TInputFile file(FileName);
    const std::int64_t expected = CheckedTimestepSize(grid);
    if (expected < 0 || file.Size() != expected) throw EQuorvelError(WrongSizeMessage(FileName));
    const std::size_t count = static_cast<std::size_t>(expected) / sizeof(float);
    std::shared_ptr<float[]> values = AllocateValues(count, FileName, arrays);
    if (file.Read(values.get(), static_cast<std::size_t>(expected)) < static_cast<std::size_t>(expected))
        throw EQuorvelError(kShortReadMessage);
    ConvertValues(values.get(), count, RecordStride(grid), Reverse, Hurricane);
    return TDataSet(std::move(values), count);
}

namespace {

TVector2 VelocityAt(const TGridData& grid, const TDataSet& data, int32_t i, int32_t j) {
    return {DataValue(grid, data, i, j, 0), DataValue(grid, data, i, j, 1)};
}

}  // namespace

TVector2 InterpolateCornersBeyond(const TCellCorners& c, TVector2 p) { return InterpolateCorners(c, false, false, p); }

void RaiseZeroExtentCell() {
    throw EQuorvelError(std::string(kInvalidOperationMessage) +
                        " while interpolating in a grid cell of zero extent");
}

TVector2 InterpolateVector(const TGridData& grid, const TDataSet& data, int32_t i0, int32_t i1,
                           int32_t j0, int32_t j1, TVector2 p) {
    // Corners outside the grid (or past the arrays) read as zeros.
    const TVector3 q00 = GridPoint(grid, i0, j0);
    const TCellCorners corners{q00.x,
                               q00.y,
                               GridPoint(grid, i1, j0).x,
                               GridPoint(grid, i0, j1).y,
                               VelocityAt(grid, data, i0, j0),
                               VelocityAt(grid, data, i1, j0),
                               VelocityAt(grid, data, i0, j1),
                               VelocityAt(grid, data, i1, j1)};
    return InterpolateCorners(corners, i1 == i0, j1 == j0, p);
}

TFieldSampler::TFieldSampler(const TGridData& grid, const TDataSet& data)
    : FGrid(&grid),
      FData(&data),
      FPoints(grid.PointData()),
      FValues(data.Values()),
      FDimX(static_cast<uint32_t>(std::max(grid.DimX, 0))),
      FDimY(static_cast<uint32_t>(std::max(grid.DimY, 0))),
      FPointCount(grid.PointCount()) {
    const int32_t stride = RecordStride(grid);
    // Records need both velocity components; a stride below 2 would
    // overlap them, and such a grid is served by the checked lookups alone.
    if (stride < 2 || FValues == nullptr) return;
    FStride = static_cast<std::size_t>(stride);
    // Grid point n is complete when n < FPointCount and n * stride + 1 < Length.
    const std::size_t withVelocity = data.Length() < 2 ? 0 : (data.Length() - 2) / FStride + 1;
    FCompletePoints = std::min(FPointCount, withVelocity);
    FComplete = static_cast<std::size_t>(FDimX) * FDimY <= FCompletePoints;
}
