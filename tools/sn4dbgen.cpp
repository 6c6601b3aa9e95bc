// sn4dbgen: writes analytic flow fields as Quorvel data sets and prints a
// summary of a data set read back through the loaders.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "dataset/vis.h"
#include "tools/fields.h"

namespace {

const char* const kUsage =
    "usage: sn4dbgen [--kind gyre|vortex|uniform|channel|annulus|wake|cylinder|cgrid|global] [--size NXxNY]\n"
    "                [--timesteps N] [--fields K] [--delta DT] [--big-endian] [--swap-xy]\n"
    "                [--straight] [--angle DEGREES] [--scale S] [--rotate DEGREES]\n"
    "                [--nan-patch I0,J0,I1,J1] -o BASE\n"
    "       sn4dbgen --summary GRIDFILE [--reverse-bytes] [--swap-xy]\n"
    "Writes BASE.gri and BASE0000.dat, BASE0001.dat, ... ; --summary reads a data set back.\n"
    "--nan-patch fills the records of grid points I0..I1, J0..J1 with NaN (no data).\n";

// Exits instead of throwing, so a call from inside a try block is not caught there and the status
// stays 2. Because it never returns, callers need no return value after it.
[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "sn4dbgen: " << message << "\n" << kUsage;
    std::exit(2);
}

// Accepts zero and up. Text without a number and values too large for int make stoi throw, and the
// handler turns each case into the same usage error.
int ParseCount(const std::string& text, const char* what) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        // stoi stops at the first character it can't use: "12a" gives 12 with used = 2, and the
        // length of 3 exposes the leftover.
        if (used != text.size() || value < 0) throw std::invalid_argument(what);
        return value;
    } catch (const std::exception&) {
        Fail(std::string("bad ") + what + ": " + text);
    }
}

void PrintSummary(const std::string& gridPath, bool reverse, bool swapXY) {
    const TGridData grid = LoadGrid(gridPath, reverse, swapXY);
    const std::filesystem::path path(gridPath);
    const std::string stem = path.stem().string();
    std::vector<std::string> files;
    // A bare file name has an empty parent path, which can't be iterated, so the current directory
    // stands in for it.
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path().empty() ? "." : path.parent_path())) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 tests only for a prefix: for run.gri the stem is "run", which
        // run0000.dat starts with.
        if (entry.is_regular_file() && name.rfind(stem, 0) == 0 && entry.path().extension() == ".dat")
            files.push_back(entry.path().string());
    }
    // Directory order is unspecified. The step numbers are padded to four digits, so sorting by
    // name also sorts by time up to step 9999.
    std::sort(files.begin(), files.end());
    std::cout << "Grid file: " << gridPath << "\n"
              << "Dimensions: " << grid.DimX << " : " << grid.DimY << " : " << grid.DimZ << "\n"
              << "Additional Data Fields: " << grid.AdditionalFields << "\n"
              << "Expected Timesteps: " << grid.Timesteps << "\n"
              << "Opened Timesteps: " << files.size() << "\n"
              << "Timestep Delta: " << grid.TimestepDelta << "\n";
    const int32_t stride = RecordStride(grid);
    for (const std::string& file : files) {
        const TDataSet data = LoadDataSet(file, grid, reverse, swapXY);
        // Ranges over the finite values; a component without any reads [0, 0].
        std::vector<float> low(stride, 0.0f), high(stride, 0.0f);
        std::vector<bool> seen(stride, false);
        for (std::size_t index = 0; index < data.Length(); ++index) {
            // Values lie record after record, so with a stride of 4, index 6 is component 2 of the
            // second record.
            const std::size_t component = index % stride;
            // This must come before the first value is stored: a NaN taken as the start of a range
            // would stay there, since comparisons with it are false.
            if (!std::isfinite(data[index])) continue;
            // The first finite value sets both ends. Starting from the initial 0 would stretch a
            // range of 2 to 5 into [0, 5].
            if (!seen[component]) low[component] = high[component] = data[index];
            seen[component] = true;
            low[component] = std::min(low[component], data[index]);
            high[component] = std::max(high[component], data[index]);
        }
        std::cout << "  " << std::filesystem::path(file).filename().string() << ":";
        for (int32_t component = 0; component < stride; ++component)
            std::cout << " [" << low[component] << ", " << high[component] << "]";
        std::cout << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    TFieldOptions options;
    std::string base, summaryPath;
    bool reverse = false, swapXY = false;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t index = 0; index < args.size(); ++index) {
        const std::string& arg = args[index];
        auto value = [&]() -> const std::string& {
            if (index + 1 >= args.size()) Fail("missing value after " + arg);
            return args[++index];
        };
        if (arg == "--kind") {
            const std::string kind = value();
            if (kind == "gyre") options.Kind = TFieldKind::DoubleGyre;
            else if (kind == "vortex") options.Kind = TFieldKind::Vortex;
            else if (kind == "uniform") options.Kind = TFieldKind::Uniform;
            else if (kind == "channel") options.Kind = TFieldKind::Channel;
            else if (kind == "annulus") options.Kind = TFieldKind::Annulus;
            else if (kind == "cylinder") options.Kind = TFieldKind::Cylinder;
            else if (kind == "cgrid") options.Kind = TFieldKind::CGrid;
            else if (kind == "global") options.Kind = TFieldKind::Global;
            else if (kind == "wake") options.Kind = TFieldKind::Wake;
            else Fail("unknown kind: " + kind);
        } else if (arg == "--size") {
            const std::string size = value();
            const auto cross = size.find('x');
            if (cross == std::string::npos) Fail("bad size: " + size);
            options.DimX = ParseCount(size.substr(0, cross), "size");
            options.DimY = ParseCount(size.substr(cross + 1), "size");
        } else if (arg == "--timesteps") {
            options.Timesteps = ParseCount(value(), "timesteps");
        } else if (arg == "--fields") {
            options.AdditionalFields = ParseCount(value(), "fields");
        } else if (arg == "--delta") {
            options.TimestepDelta = std::strtof(value().c_str(), nullptr);
        } else if (arg == "--scale") {
            options.Scale = std::strtof(value().c_str(), nullptr);
            if (!(options.Scale > 0.0f)) Fail("the scale must be a positive number");
        } else if (arg == "--rotate") {
            options.RotateDegrees = std::strtof(value().c_str(), nullptr);
            if (!std::isfinite(options.RotateDegrees)) Fail("the rotation must be a finite number of degrees");
        } else if (arg == "--nan-patch") {
            const std::string text = value();
            int32_t bounds[4];
            std::size_t start = 0;
            for (int n = 0; n < 4; ++n) {
                const std::size_t comma = n < 3 ? text.find(',', start) : text.size();
                if (comma == std::string::npos) Fail("bad NaN patch (I0,J0,I1,J1): " + text);
                bounds[n] = ParseCount(text.substr(start, comma - start), "NaN patch index");
                start = comma + 1;
            }
            options.NaNPatch = {bounds[0], bounds[1], bounds[2], bounds[3]};
        } else if (arg == "--angle") {
            options.UniformAngleDegrees = std::strtof(value().c_str(), nullptr);
        } else if (arg == "--big-endian" || arg == "--reverse-bytes") {
            options.BigEndian = reverse = true;
        } else if (arg == "--swap-xy") {
            options.SwapXY = swapXY = true;
        } else if (arg == "--straight") {
            options.Curvilinear = false;
        } else if (arg == "-o") {
            base = value();
        } else if (arg == "--summary") {
            summaryPath = value();
        } else if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        } else {
            Fail("unknown argument: " + arg);
        }
    }
    try {
        if (!summaryPath.empty()) {
            PrintSummary(summaryPath, reverse, swapXY);
            return 0;
        }
        if (base.empty()) Fail("no output given (-o BASE)");
        const std::string gridPath = WriteDataSet(options, base);
        std::cout << "wrote " << gridPath << " and " << options.Timesteps << " timestep files\n";
    } catch (const std::exception& error) {
        std::cerr << "sn4dbgen: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
