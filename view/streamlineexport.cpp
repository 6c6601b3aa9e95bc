#include "view/streamlineexport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "geometry/error.h"

namespace {

// Nine significant digits carry a float exactly through its decimal text.
constexpr int kFloatDigits = 9;

std::string LowerExtension(const std::string& fileName) {
    std::string extension = std::filesystem::path(fileName).extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

void AppendFloat(std::string& out, float value) {
    char text[32];
    // The g conversion drops trailing zeros, so 0.5 stays "0.5" while 0.1f becomes "0.100000001".
    // Sign, nine digits, point and exponent fit well within the buffer.
    std::snprintf(text, sizeof text, "%.*g", kFloatDigits, static_cast<double>(value));
    out += text;
}

// Seventeen significant digits carry a double exactly.
constexpr int kDoubleDigits = 17;

void AppendTime(std::string& out, double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", kDoubleDigits, value);
    out += text;
}

std::size_t SampleCount(const TStreamlineList& lines) {
    std::size_t count = 0;
    for (const auto& line : lines) count += line.size();
    return count;
}

// One "SCALARS name int 1" block of POINT_DATA: value(line, sample) per sample.
template <class TValue>
void AppendPointScalars(std::string& out, const char* name, const TStreamlineList& lines, TValue value) {
    // The caller must have written the POINT_DATA line first. Values follow the order of the
    // samples in lines, which is how they pair up with the points.
    out += "SCALARS ";
    out += name;
    out += " int 1\nLOOKUP_TABLE default\n";
    for (std::size_t n = 0; n < lines.size(); ++n)
        for (const TStreamSample& sample : lines[n]) {
            out += std::to_string(value(n, sample));
            out += '\n';
        }
}

}  // namespace

TStreamlineFormat StreamlineFormatOf(const std::string& fileName) {
    const std::string extension = LowerExtension(fileName);
    if (extension == ".csv") return TStreamlineFormat::Csv;
    if (extension == ".vtk") return TStreamlineFormat::Vtk;
    throw EQuorvelError("Cannot export streamlines to \"" + fileName +
                        "\": the file name must end in .csv (a table) or .vtk (VTK polydata)");
}

std::string TraceStatusName(TTraceStatus status) {
    switch (status) {
    case tsRunning: return "running";
    case tsOutOfRange: return "out_of_range";
    case tsZeroVelocity: return "zero_velocity";
    case tsTurned: return "turned";
    case tsStalled: return "stalled";
    }
    // A status without a name above is written as its number instead of failing the export.
    return std::to_string(static_cast<int>(status));
}

TStreamlineList StreamlinesOf(const TIntegrator& engine) {
    TStreamlineList lines;
    lines.reserve(engine.StreamlineCount());
    for (std::size_t n = 0; n < engine.StreamlineCount(); ++n) lines.push_back(engine.Streamline(n));
    return lines;
}

TStreamlineList LinesOf(const TTimedLines& traced) {
    return TStreamlineList(traced.Lines.begin(), traced.Lines.end());
}

std::string StreamlinesCsv(const TStreamlineList& lines, const TSampleTimes& times) {
    std::string out = times.empty() ? "line,sample,x,y,status\n" : "line,sample,x,y,status,t\n";
    for (std::size_t n = 0; n < lines.size(); ++n)
        for (std::size_t k = 0; k < lines[n].size(); ++k) {
            const TStreamSample& sample = lines[n][k];
            out += std::to_string(n);
            out += ',';
            out += std::to_string(k);
            out += ',';
            AppendFloat(out, sample.Pos.x);
            out += ',';
            AppendFloat(out, sample.Pos.y);
            out += ',';
            out += TraceStatusName(sample.Status);
            if (!times.empty()) {
                out += ',';
                AppendTime(out, times[n][k]);
            }
            out += '\n';
        }
    return out;
}

std::string StreamlinesVtk(const TStreamlineList& lines, const TSampleTimes& times) {
    const std::size_t samples = SampleCount(lines);
    std::string out =
        "# vtk DataFile Version 3.0\n"
        "Quorvel streamlines (grid coordinates)\n"
        "ASCII\n"
        "DATASET POLYDATA\n";
    out += "POINTS " + std::to_string(samples) + " float\n";
    for (const auto& line : lines)
        for (const TStreamSample& sample : line) {
            AppendFloat(out, sample.Pos.x);
            out += ' ';
            AppendFloat(out, sample.Pos.y);
            out += " 0\n";
        }
    // Each cell is its point count followed by the indices of its points.
    out += "LINES " + std::to_string(lines.size()) + ' ' + std::to_string(lines.size() + samples) + '\n';
    std::size_t first = 0;
    for (const auto& line : lines) {
        out += std::to_string(line.size());
        for (std::size_t k = 0; k < line.size(); ++k) out += ' ' + std::to_string(first + k);
        out += '\n';
        first += line.size();
    }
    out += "POINT_DATA " + std::to_string(samples) + '\n';
    AppendPointScalars(out, "status", lines, [](std::size_t, const TStreamSample& s) { return static_cast<int>(s.Status); });
    AppendPointScalars(out, "line", lines, [](std::size_t n, const TStreamSample&) { return n; });
    if (!times.empty()) {
        out += "SCALARS t double 1\nLOOKUP_TABLE default\n";
        for (const auto& line : times)
            for (const double t : line) {
                AppendTime(out, t);
                out += '\n';
            }
    }
    return out;
}

std::string FormatStreamlines(const TStreamlineList& lines, TStreamlineFormat format, const TSampleTimes& times) {
    return format == TStreamlineFormat::Csv ? StreamlinesCsv(lines, times) : StreamlinesVtk(lines, times);
}

void TPlacedStreamlines::Keep(std::shared_ptr<const TIntegrator> engine, std::string notice) {
    std::shared_ptr<const TTimedLines> timed;
    {
        const std::lock_guard lock(FMutex);
        FEngine.swap(engine);
        FNotice.swap(notice);
        FTimed.swap(timed);
    }
    // What was kept before (now in engine and timed) is released outside the lock.
}

void TPlacedStreamlines::KeepTimed(std::shared_ptr<const TTimedLines> traced) {
    std::shared_ptr<const TIntegrator> engine;
    {
        const std::lock_guard lock(FMutex);
        FEngine.swap(engine);
        FNotice.clear();
        FTimed.swap(traced);
    }
}

// Returns a copy of the pointer, so the engine stays alive for the caller even if Keep replaces it
// right afterwards.
std::shared_ptr<const TIntegrator> TPlacedStreamlines::Last() const {
    const std::lock_guard lock(FMutex);
    return FEngine;
}

std::string TPlacedStreamlines::Notice() const {
    const std::lock_guard lock(FMutex);
    return FNotice;
}

std::shared_ptr<const TTimedLines> TPlacedStreamlines::LastTimed() const {
    const std::lock_guard lock(FMutex);
    return FTimed;
}
