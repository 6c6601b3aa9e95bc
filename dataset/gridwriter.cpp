#include "dataset/gridwriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <memory>
#include <span>
#include <cstring>
#include <fstream>

#include "dataset/filereplace.h"
#include "geometry/error.h"
#include "geometry/numberformat.h"

namespace {

static_assert(std::endian::native == std::endian::little,
              "the files hold little-endian floats, written straight from memory");

constexpr int kMinimumTimestepDigits = 4;

void WriteFile(const std::string& FileName, const char* bytes, std::size_t count,
               const std::string& header = {}) {
    std::ofstream file(FileName, std::ios::binary | std::ios::trunc);
    if (file) file.write(header.data(), static_cast<std::streamsize>(header.size()));
    if (file && count > 0) file.write(bytes, static_cast<std::streamsize>(count));
    // Closing flushes the buffer, so the test that follows also catches an error that appears when
    // the last bytes reach the disk.
    file.close();
    if (!file) throw EQuorvelError("Cannot write file \"" + FileName + "\". " + std::strerror(errno));
}

std::size_t DigitsOf(std::size_t value) {
    std::size_t digits = 1;
    for (; value >= 10; value /= 10) ++digits;
    return digits;
}

}  // namespace

std::string FormatGridHeader(const TGridHeader& header) {
    const std::string numbers = std::string(kGridSignature) + std::to_string(header.DimX) + " " +
                                std::to_string(header.DimY) + " " + std::to_string(header.DimZ) + " " +
                                std::to_string(header.AdditionalFields) + " " +
                                std::to_string(header.Timesteps) + " ";
    const float delta =
        std::isfinite(header.TimestepDelta) && header.TimestepDelta > 0 ? header.TimestepDelta : 0.0f;
    // The exact text is tried first, so 0.1 stays 0.1; the loop cuts decimals from 8 down to 0
    // when that text is too long.
    std::string text = numbers + FixedText(delta);
    // A delta with more decimals than the header holds is rounded to fit:
    // it is only shown.
    for (int decimals = 8; text.size() > kGridHeaderSize && decimals >= 0; --decimals)
        text = numbers + FixedText(delta, decimals);
    // Large dimensions, or a delta near 1e38, can overflow even without decimals. Cutting the text
    // would change a number, so this raises.
    if (text.size() > kGridHeaderSize)
        throw EQuorvelError("The grid header \"" + text + "\" does not fit in " +
                            std::to_string(kGridHeaderSize) + " bytes");
    text.resize(kGridHeaderSize, ' ');
    return text;
}

void SaveGrid(const std::string& FileName, const TGridData& grid) {
    WriteFile(FileName, reinterpret_cast<const char*>(grid.PointData()),
              grid.PointCount() * sizeof(TVector3), FormatGridHeader(grid));
}

void SaveDataSet(const std::string& FileName, const TDataSet& data) {
    WriteFile(FileName, reinterpret_cast<const char*>(data.Values()), data.Length() * sizeof(float));
}

std::string TimestepFileName(const std::string& gridFileName, std::size_t index, int digits) {
    // Without a slash, npos + 1 wraps to 0, the start of the name.
    const std::size_t nameStart = gridFileName.find_last_of('/') + 1;
    const std::size_t dot = gridFileName.find_last_of('.');
    // A dot in a directory name is no extension: out.d/flow keeps its full text and gives
    // out.d/flow0007.dat.
    const std::string stem =
        dot != std::string::npos && dot >= nameStart ? gridFileName.substr(0, dot) : gridFileName;
    std::string number = std::to_string(index);
    if (number.size() < static_cast<std::size_t>(digits))
        number.insert(0, static_cast<std::size_t>(digits) - number.size(), '0');
    return stem + number + ".dat";
}

namespace {

// The timestep files and the grid file of one conversion, written under
// temporary names and named only once every one of them is complete.
class TConvertedSet {
public:
    void Add(const std::string& fileName, std::span<const char> header, std::span<const char> body) {
        auto file = std::make_unique<TReplacement>(fileName, ReplacementMode(fileName), fileName);
        file->Write(header);
        file->Write(body);
        file->Finish();
        FFiles.push_back(std::move(file));
    }
    // The timestep files first and the grid file last, so that the set's
    // name appears when its data are there.
    void Commit() {
        for (auto file = FFiles.rbegin(); file != FFiles.rend(); ++file) (*file)->Commit();
    }

private:
    std::vector<std::unique_ptr<TReplacement>> FFiles;  // the grid file, then the timestep files
};

std::string FolderOf(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string NameOf(const std::string& fileName) { return fileName.substr(fileName.find_last_of('/') + 1); }

// Whether name is the grid file or one of the timestep files of a
// conversion into gridFileName.
bool BelongsToConversion(const std::string& name, const std::string& gridFileName) {
    const std::string grid = NameOf(gridFileName);
    const std::string stem = NameOf(TimestepFileName(gridFileName, 0, 0));
    const std::string prefix = stem.substr(0, stem.size() - std::strlen("0.dat"));
    if (name == grid) return true;
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".dat") != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end() - 4,
                       [](unsigned char c) { return std::isdigit(c); });
}

template <typename T>
std::span<const char> BytesOf(const T* values, std::size_t count) {
    return {reinterpret_cast<const char*>(values), count * sizeof(T)};
}

}  // namespace

std::vector<std::string> ConvertDataSource(const TDataSource& source, const std::string& gridFileName) {
    RemoveStaleTemporaries(FolderOf(gridFileName),
                           [&](const std::string& name) { return BelongsToConversion(name, gridFileName); });
    TGridData grid = source.Grid();
    grid.Timesteps = static_cast<int32_t>(source.TimestepCount());
    TConvertedSet set;
    const std::string header = FormatGridHeader(grid);
    set.Add(gridFileName, header, BytesOf(grid.PointData(), grid.PointCount()));
    const std::size_t count = source.TimestepCount();
    const int digits = static_cast<int>(
        std::max<std::size_t>(kMinimumTimestepDigits, DigitsOf(count == 0 ? 0 : count - 1)));
    std::vector<std::string> written;
    for (std::size_t index = 0; index < count; ++index) {
        CheckLoadStop(source.FileName());
        const std::string name = TimestepFileName(gridFileName, index, digits);
        const TDataSet data = source.LoadTimestep(index);
        set.Add(name, {}, BytesOf(data.Values(), data.Length()));
        written.push_back(name);
    }
    set.Commit();
    return written;
}
