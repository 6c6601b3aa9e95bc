#include "ui/commandline.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dataset/datasource.h"
#include "dataset/gridwriter.h"
#include "dataset/vis.h"
#include "geometry/error.h"
#include "streamlines/parameters.h"
#include "ui/application.h"
#include "ui/capture.h"
#include "ui/datasourcefile.h"
#include "ui/framejob.h"
#include "ui/filenames.h"
#include "ui/framerenderer.h"
#include "ui/opendataset.h"
#include "ui/streamlinefile.h"
#include "view/streamlineexport.h"
#include "view/suitedparameters.h"
#include "view/timestepcaption.h"

namespace {

constexpr int kLargestFrameSide = 16384;  // keeps a 2x2 supersampled frame allocatable

// Set by Ctrl-C; render and capture look at it while they compose.
std::atomic<bool> gInterruptRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void RequestInterruptOnSignal(int) {
    gInterruptRequested.store(true, std::memory_order_relaxed);
}

// Work shorter than kQuietWork shows no progress; longer work reports every
// kProgressInterval. An interrupt is looked for every kInterruptPoll.
constexpr std::chrono::seconds kQuietWork(1);
constexpr std::chrono::milliseconds kProgressInterval(500);
constexpr std::chrono::milliseconds kInterruptPoll(100);

// Raised out of render and capture when they were interrupted; the message
// says what was left written.
class EInterrupted : public EQuorvelError {
public:
    using EQuorvelError::EQuorvelError;
};

// A progress line rewritten in place with '\r'; a shorter text blanks what
// is left of the longer one before it.
class TProgressLine {
public:
    explicit TProgressLine(std::ostream& out) : FOut(out) {}

    void Show(const std::string& text) {
        FOut << '\r' << text;
        if (text.size() < FLength) FOut << std::string(FLength - text.size(), ' ');
        FLength = text.size();
        FOut << std::flush;
    }
    // Ends the line, if one was shown, so that what follows starts on its own.
    void End() {
        if (FLength > 0) FOut << '\n';
        FLength = 0;
    }

private:
    std::ostream& FOut;
    std::size_t FLength = 0;
};

std::string PlacementProgress(const TPlacementControl& control) {
    if (control.EstimatedSamples() == 0) return "composing the frame";
    return "placing streamlines, " + std::to_string(control.SamplesPlaced()) + " of about " +
           std::to_string(control.EstimatedSamples()) + " samples";
}

// Composes request's frame on a worker thread while this one watches for an
// interrupt and, once the work takes longer than kQuietWork, reports its
// progress through report. Raises the composition's error; returns nullopt
// when it was interrupted.
std::optional<QImage> ComposeWatched(const TFrameRequest& request,
                                     const std::function<void(const std::string&)>& report) {
    TFrameJob job(request);
    auto nextReport = std::chrono::steady_clock::now() + kQuietWork;
    while (!job.WaitFor(kInterruptPoll)) {
        if (gInterruptRequested.load(std::memory_order_relaxed)) {
            job.Cancel();
        } else if (std::chrono::steady_clock::now() >= nextReport) {
            report(PlacementProgress(*job.Control()));
            nextReport += kProgressInterval;
        }
    }
    if (job.Error()) std::rethrow_exception(job.Error());
    if (job.Cancelled() || gInterruptRequested.load(std::memory_order_relaxed)) return std::nullopt;
    return job.Frame();
}

const QString kRenderCommand = QStringLiteral("render");
// Every argument after this one is a file name, even one that begins with '-'.
const QString kEndOfOptions = QStringLiteral("--");
const QString kCaptureCommand = QStringLiteral("capture");
const QString kConvertCommand = QStringLiteral("convert");

struct TModeName {
    const char* Name;
    TDisplayMode Mode;
};
constexpr TModeName kModeNames[] = {
    {"grid", TDisplayMode::DataGrid},
    {"arrows", TDisplayMode::ArrowPlot},
    {"euler", TDisplayMode::Euler},
    {"rk", TDisplayMode::RungeKutta},
};

[[noreturn]] void Refuse(const QString& message) {
    throw EQuorvelError(message.toStdString());
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Walks the arguments; options take their value from the next argument or
// after '=' (--dt=0.05).
class TArgumentReader {
public:
    explicit TArgumentReader(const QStringList& arguments) : FArguments(arguments) {}

    bool AtEnd() {
        SkipEndOfOptions();
        return FNext >= FArguments.size();
    }

    // True when the argument Take returned last is an option: it begins
    // with '-' and stands before "--".
    bool TookOption() const { return FTookOption; }

    // The next argument; an option's inline value is split off and kept.
    QString Take() {
        SkipEndOfOptions();
        QString argument = FArguments[FNext++];
        FInlineValue.reset();
        FTookOption = !FOptionsEnded && IsOption(argument);
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (FTookOption && argument.startsWith(QLatin1String("--")) && equals > 0) {
            FInlineValue = argument.mid(equals + 1);
            argument.truncate(equals);
        }
        return argument;
    }

    QString Value(const QString& option) {
        if (FInlineValue) return *std::exchange(FInlineValue, std::nullopt);
        // The next argument, whatever it is: "--" too is a value here.
        if (FNext >= FArguments.size()) Refuse(option + QStringLiteral(" needs a value"));
        return FArguments[FNext++];
    }

    // A flag must not carry "=value".
    void NoValue(const QString& option) const {
        if (FInlineValue) Refuse(option + QStringLiteral(" takes no value"));
    }

    static bool IsOption(const QString& argument) {
        return argument.size() > 1 && argument.startsWith(QLatin1Char('-'));
    }

private:
    // The first "--" ends the options and is no argument itself.
    void SkipEndOfOptions() {
        if (!FOptionsEnded && FNext < FArguments.size() && FArguments[FNext] == kEndOfOptions) {
            FOptionsEnded = true;
            ++FNext;
        }
    }

    const QStringList& FArguments;
    qsizetype FNext = 0;
    bool FOptionsEnded = false;
    bool FTookOption = false;
    std::optional<QString> FInlineValue;
};

int ParseCount(const QString& option, const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0)
        Refuse(option + QStringLiteral(" needs a whole number of at least 0, not ") + Quoted(text));
    return value;
}

float ParseFloat(const QString& option, const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    const bool fits = ok && std::isfinite(value) &&
                      std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max());
    if (!fits) Refuse(option + QStringLiteral(" needs a number, not ") + Quoted(text));
    return static_cast<float>(value);
}

// A streamline or arrow parameter, refused with the words the window's
// prompts use.
float ParseParameter(const QString& option, const QString& text,
                     std::optional<std::string> (*check)(float)) {
    const float value = ParseFloat(option, text);
    if (const std::optional<std::string> refused = check(value))
        Refuse(QString::fromStdString(*refused));
    return value;
}

TDisplayMode ParseMode(const QString& text) {
    for (const TModeName& entry : kModeNames)
        if (text == QLatin1String(entry.Name)) return entry.Mode;
    Refuse(QStringLiteral("--mode needs grid, arrows, euler or rk, not ") + Quoted(text));
}

QSize ParseSize(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('x'));
    bool widthOk = false;
    bool heightOk = false;
    const int width = parts.size() == 2 ? parts[0].toInt(&widthOk) : 0;
    const int height = parts.size() == 2 ? parts[1].toInt(&heightOk) : 0;
    if (!widthOk || !heightOk || width < 1 || height < 1 || width > kLargestFrameSide ||
        height > kLargestFrameSide)
        Refuse(QStringLiteral("--size needs WxH with sides from 1 to %1, not ")
                   .arg(kLargestFrameSide) +
               Quoted(text));
    return {width, height};
}

QPoint ParseSeed(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    bool xOk = false;
    bool yOk = false;
    const int x = parts.size() == 2 ? parts[0].toInt(&xOk) : 0;
    const int y = parts.size() == 2 ? parts[1].toInt(&yOk) : 0;
    if (!xOk || !yOk)
        Refuse(QStringLiteral("--seed needs X,Y in window pixels, not ") + Quoted(text));
    return {x, y};
}

int32_t ParseField(const QString& text) {
    if (text == QLatin1String("speed")) return kSpeedField;
    bool ok = false;
    const int field = text.toInt(&ok);
    if (!ok || field < kFirstField)
        Refuse(QStringLiteral("--field needs the number of an additional field (1, 2, ...) or "
                              "speed, not ") +
               Quoted(text));
    return field;
}

// A view option of render and capture; false when option is none of them.
bool ParseViewOption(const QString& option, TArgumentReader& reader, TViewOptions& view) {
    if (option == QLatin1String("--mode")) {
        view.Mode = ParseMode(reader.Value(option));
    } else if (option == QLatin1String("--size")) {
        view.Size = ParseSize(reader.Value(option));
    } else if (option == QLatin1String("--seed")) {
        view.Seed = ParseSeed(reader.Value(option));
    } else if (option == QLatin1String("--dt")) {
        view.Dt = ParseParameter(option, reader.Value(option), CheckDt);
    } else if (option == QLatin1String("--dsep")) {
        view.DSep = ParseParameter(option, reader.Value(option), CheckDSep);
    } else if (option == QLatin1String("--dtest")) {
        view.DTest = ParseParameter(option, reader.Value(option), CheckDTest);
    } else if (option == QLatin1String("--glyph-size")) {
        view.GlyphSize = ParseFloat(option, reader.Value(option));
    } else if (option == QLatin1String("--field")) {
        view.Field = ParseField(reader.Value(option));
    } else {
        bool* flag = nullptr;
        if (option == QLatin1String("--supersample"))
            flag = &view.SuperSample;
        else if (option == QLatin1String("--background"))
            flag = &view.Background;
        else if (option == QLatin1String("--fixed-arrows"))
            flag = &view.FixedArrows;
        else if (option == QLatin1String("--glyphs"))
            flag = &view.Glyphs;
        else if (option == QLatin1String("--y-up"))
            flag = &view.YUp;
        else if (option == QLatin1String("--hold-scale"))
            flag = &view.HoldScale;
        else if (option == QLatin1String("--fill"))
            flag = &view.Fill;
        else if (option == QLatin1String("--stamp-time"))
            flag = &view.StampTime;
        else if (option == QLatin1String("--smooth"))
            flag = &view.Smooth;
        if (!flag) return false;
        reader.NoValue(option);
        *flag = true;
    }
    return true;
}

// --fields a,b,c: the names in order; an empty text asks for no fields.
std::vector<std::string> ParseFieldNames(const QString& text) {
    std::vector<std::string> names;
    for (const QString& name : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        names.push_back(name.trimmed().toStdString());
    return names;
}

// The options that choose what is read from a NetCDF file.
bool ParseNetCDFOption(const QString& option, TArgumentReader& reader, TNetCDFOptions& netcdf) {
    if (option == QLatin1String("--u"))
        netcdf.U = reader.Value(option).toStdString();
    else if (option == QLatin1String("--v"))
        netcdf.V = reader.Value(option).toStdString();
    else if (option == QLatin1String("--fields"))
        netcdf.Fields = ParseFieldNames(reader.Value(option));
    else if (option == QLatin1String("--level"))
        netcdf.Level = ParseCount(option, reader.Value(option));
    else
        return false;
    return true;
}

bool ParseDataSetOption(const QString& option, TArgumentReader& reader, TCommandLine& command) {
    if (ParseNetCDFOption(option, reader, command.NetCDF)) return true;
    bool* flag = nullptr;
    if (option == QLatin1String("--reverse-bytes"))
        flag = &command.Reverse;
    else if (option == QLatin1String("--swap-xy"))
        flag = &command.Hurricane;
    if (!flag) return false;
    reader.NoValue(option);
    *flag = true;
    return true;
}

void TakeGridFile(const QString& argument, TCommandLine& command) {
    if (!command.GridFile.isEmpty())
        Refuse(QStringLiteral("Unexpected argument ") + Quoted(argument));
    command.GridFile = argument;
}

void CheckBatchCommand(const TCommandLine& command, bool timestepGiven) {
    const QString name = command.Command == TCommandKind::Render ? kRenderCommand : kCaptureCommand;
    if (command.GridFile.isEmpty()) Refuse(name + QStringLiteral(" needs a grid file"));
    if (command.Output.isEmpty()) Refuse(name + QStringLiteral(" needs -o"));
    if (command.Command == TCommandKind::Render) {
        const QString suffix = QFileInfo(command.Output).suffix().toLower();
        if (suffix != QLatin1String(kPngSuffix) && suffix != QLatin1String(kBitmapSuffix))
            Refuse(QStringLiteral("-o needs a file name ending in .png or .bmp, not ") +
                   Quoted(command.Output));
        if (command.Png) Refuse(QStringLiteral("--png belongs to capture"));
    } else if (timestepGiven) {
        Refuse(QStringLiteral("--timestep belongs to render"));
    }
    const TViewOptions& view = command.View;
    if (!command.ExportStreamlines.isEmpty()) {
        if (!IsStreamlineMode(view.Mode))
            Refuse(QStringLiteral("--export-streamlines needs --mode euler or --mode rk"));
        StreamlineFormatOf(ToFileName(command.ExportStreamlines));  // refuses other names
    }
    if (view.Seed) {
        if (!IsStreamlineMode(view.Mode))
            Refuse(QStringLiteral("--seed needs --mode euler or --mode rk"));
        const QRect window(QPoint(0, 0), view.Size);
        if (!window.contains(*view.Seed))
            Refuse(QStringLiteral("--seed %1,%2 lies outside the %3x%4 window")
                       .arg(view.Seed->x())
                       .arg(view.Seed->y())
                       .arg(view.Size.width())
                       .arg(view.Size.height()));
    }
}

TCommandLine ParseBatchCommand(TCommandKind kind, TArgumentReader& reader) {
    TCommandLine command;
    command.Command = kind;
    bool timestepGiven = false;
    while (!reader.AtEnd()) {
        const QString argument = reader.Take();
        if (!reader.TookOption()) {
            TakeGridFile(argument, command);
        } else if (argument == QLatin1String("-o") || argument == QLatin1String("--output")) {
            command.Output = reader.Value(argument);
        } else if (argument == QLatin1String("--timestep")) {
            command.Timestep = ParseCount(argument, reader.Value(argument));
            timestepGiven = true;
        } else if (argument == QLatin1String("--png")) {
            reader.NoValue(argument);
            command.Png = true;
        } else if (argument == QLatin1String("--export-streamlines")) {
            command.ExportStreamlines = reader.Value(argument);
        } else if (!ParseViewOption(argument, reader, command.View) &&
                   !ParseDataSetOption(argument, reader, command)) {
            Refuse(QStringLiteral("Unknown option ") + Quoted(argument));
        }
    }
    CheckBatchCommand(command, timestepGiven);
    return command;
}

TCommandLine ParseConvert(TArgumentReader& reader) {
    TCommandLine command;
    command.Command = TCommandKind::Convert;
    while (!reader.AtEnd()) {
        const QString argument = reader.Take();
        if (!reader.TookOption())
            TakeGridFile(argument, command);
        else if (argument == QLatin1String("-o") || argument == QLatin1String("--output"))
            command.Output = reader.Value(argument);
        else if (!ParseDataSetOption(argument, reader, command))
            Refuse(QStringLiteral("Unknown option ") + Quoted(argument));
    }
    if (command.GridFile.isEmpty()) Refuse(kConvertCommand + QStringLiteral(" needs a data set file"));
    if (command.Output.isEmpty()) Refuse(kConvertCommand + QStringLiteral(" needs -o"));
    return command;
}

TCommandLine ParseInteractive(TArgumentReader& reader) {
    TCommandLine command;
    while (!reader.AtEnd()) {
        const QString argument = reader.Take();
        if (!reader.TookOption()) {
            TakeGridFile(argument, command);
        } else if (argument == QLatin1String("--no-settings")) {
            reader.NoValue(argument);
            command.NoSettings = true;
        } else if (!ParseViewOption(argument, reader, command.View) &&
                   !ParseDataSetOption(argument, reader, command)) {
            Refuse(QStringLiteral("Unknown option ") + Quoted(argument));
        }
    }
    // The first window of the viewer has its place and size in the main window.
    if (command.View.Seed) Refuse(QStringLiteral("--seed belongs to render and capture"));
    return command;
}

void Warn(std::ostream& warnings, const std::string& text) {
    warnings << "quorvel: warning: " << text << '\n';
}

// The warning a streamline mode's parameters deserve, if any.
void WarnAboutParameters(const TViewOptions& view, const TFrameSettings& settings,
                         std::ostream& warnings) {
    if (!IsStreamlineMode(view.Mode)) return;
    if (const auto warning = DtWarning(settings.Dt, settings.DSep, settings.DTest))
        Warn(warnings, *warning);
}

// Frames of an earlier capture into the same folder that this one, with
// its count frames, does not overwrite: they would pass for part of it. They
// are named, not removed: they may be all that is left of that capture.
void WarnAboutEarlierFrames(const QString& folder, int count, const QString& suffix,
                            std::ostream& warnings) {
    const QRegularExpression framePattern(QStringLiteral("^video(\\d+)\\.") +
                                          QRegularExpression::escape(suffix) + QLatin1Char('$'));
    std::vector<std::pair<qlonglong, QString>> earlier;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ToFileName(folder), error)) {
        const QString name = FromFileName(entry.path().filename().string());
        const QRegularExpressionMatch match = framePattern.match(name);
        bool ok = false;
        const qlonglong number = match.hasMatch() ? match.captured(1).toLongLong(&ok) : -1;
        if (ok && number >= count) earlier.emplace_back(number, name);
    }
    if (earlier.empty()) return;
    std::sort(earlier.begin(), earlier.end());
    const QString range = earlier.size() == 1
                              ? earlier.front().second
                              : earlier.front().second + QStringLiteral(" to ") +
                                    earlier.back().second;
    Warn(warnings, QStringLiteral("%1 also holds %2 frame(s) of an earlier capture (%3) beyond "
                                  "the %4 of this one; they were left as they are.")
                       .arg(folder)
                       .arg(earlier.size())
                       .arg(range)
                       .arg(count)
                       .toStdString());
}

// What a data set's timesteps are called in messages.
QString TimestepsOf(const TDataSource& source) {
    return dynamic_cast<const TFileDataSource*>(&source) ? QStringLiteral("timestep files")
                                                          : QStringLiteral("timesteps");
}

std::shared_ptr<const TDataSource> OpenCommandDataSet(const TCommandLine& command) {
    return OpenDataSourceFile(command.GridFile, command.Reverse, command.Hurricane, command.NetCDF);
}

// The main window's time label: a file data set's time is k times its
// timestep delta, other sources name their own times.
std::string StampOf(const TDataSource& source, int timestep) {
    const int count = static_cast<int>(std::min<std::size_t>(source.TimestepCount(), INT_MAX));
    if (dynamic_cast<const TFileDataSource*>(&source))
        return TimestepCaption(timestep, count, source.Grid().TimestepDelta);
    return TimestepCaption(timestep, count) +
           source.TimestepLabel(static_cast<std::size_t>(timestep));
}

// Makes data, timestep of source, the one request shows.
void ShowLoaded(TFrameRequest& request, const TViewOptions& view, const TDataSource& source,
                int timestep, TDataSet data) {
    request.Data = std::move(data);
    request.Ranges.Update(request.Grid, request.Data);
    if (view.HoldScale)
        request.BackgroundScale = HoldRange(
            request.BackgroundScale,
            BackgroundRange(request.Grid, request.Data, request.Settings.BackgroundField));
    if (view.StampTime) request.Stamp = StampOf(source, timestep);
}

// Makes timestep the one request shows; an index beyond the timesteps shows
// none, as a window does before its first timestep.
void ShowTimestep(TFrameRequest& request, const TViewOptions& view, const TDataSource& source,
                  int timestep) {
    if (static_cast<std::size_t>(timestep) >= source.TimestepCount()) return;
    ShowLoaded(request, view, source, timestep,
               LoadMeasuredTimestep(source, static_cast<std::size_t>(timestep)));
}

// A field the data set does not hold would leave the background white.
void CheckField(const TGridData& grid, const TViewOptions& view) {
    if (!HasBackgroundField(grid, view.Field))
        Refuse(QStringLiteral("--field %1: the data set has %2 additional field%3")
                   .arg(view.Field)
                   .arg(grid.AdditionalFields)
                   .arg(grid.AdditionalFields == 1 ? "" : "s"));
}

void WriteHelp(std::ostream& out) {
    out << UsageText().toStdString();
}

// Writes the streamlines request's last frame was drawn with to path.
void ExportPlaced(const TFrameRequest& request, const QString& path) {
    const std::shared_ptr<const TIntegrator> placed = request.Placed->Last();
    if (!placed) throw EQuorvelError("The frame has no streamlines to export");
    SaveStreamlines(*placed, path);
}

// Waits for the frame being written, raising its error.
void WaitForSaved(std::future<void>& saved) {
    if (saved.valid()) saved.get();
}

// The timestep loaded ahead. An error of the frame written before it comes
// first, as it would have without the work ahead.
TDataSet TakeLoaded(std::future<TDataSet>& loaded, std::future<void>& saved) {
    try {
        return loaded.get();
    } catch (...) {
        WaitForSaved(saved);
        throw;
    }
}

// Timesteps loaded ahead of the frame being composed, each on a worker of
// its own: reading and measuring a timestep of a large grid takes longer
// than composing its frame.
constexpr int kTimestepsAhead = 2;

// Starts loading the timesteps after those in loads, up to kTimestepsAhead
// beyond shown and below count.
void LoadAhead(std::deque<std::future<TDataSet>>& loads, const TDataSource& source, int shown, int count) {
    for (int timestep = shown + 1 + static_cast<int>(loads.size());
         timestep < count && timestep <= shown + kTimestepsAhead; ++timestep)
        loads.push_back(std::async(std::launch::async, [&source, timestep] {
            return LoadMeasuredTimestep(source, static_cast<std::size_t>(timestep));
        }));
}

// One frame per timestep into capture's folder, request following the
// timesteps; with an export file, one streamline file per frame. While a
// frame is composed, the next timesteps load and the frame before is encoded
// and written on workers of their own.
void WriteTimeline(TFrameRequest& request, const TCommandLine& command, const TDataSource& source,
                   int count, const QString& suffix, TProgressLine& line) {
    std::deque<std::future<TDataSet>> loads;
    LoadAhead(loads, source, -1, count);
    std::future<void> saved;
    for (int timestep = 0; timestep < count; ++timestep) {
        const std::string heading =
            "Writing frame " + std::to_string(timestep + 1) + " of " + std::to_string(count);
        line.Show(heading);
        ShowLoaded(request, command.View, source, timestep, TakeLoaded(loads.front(), saved));
        loads.pop_front();
        LoadAhead(loads, source, timestep, count);
        const std::optional<QImage> frame = ComposeWatched(
            request, [&](const std::string& work) { line.Show(heading + ": " + work); });
        WaitForSaved(saved);
        if (!frame)
            throw EInterrupted("Interrupted: " + std::to_string(timestep) + " of " +
                               std::to_string(count) + " frames written to " +
                               command.Output.toStdString());
        saved = std::async(std::launch::async,
                           [image = *frame, path = CaptureFileName(command.Output, timestep, suffix)] {
                               SaveFrame(image, path, TFrameEncoding::Series);
                           });
        if (request.Placed)
            ExportPlaced(request, NumberedStreamlineFile(command.ExportStreamlines, timestep));
    }
    WaitForSaved(saved);
}

// A holder for the streamlines of the frames when they are exported.
std::shared_ptr<TPlacedStreamlines> PlacedFor(const TCommandLine& command) {
    return command.ExportStreamlines.isEmpty() ? nullptr : std::make_shared<TPlacedStreamlines>();
}

}  // namespace

QString UsageText() {
    return QStringLiteral(
        "Usage: quorvel [GRIDFILE] [DATA SET OPTIONS] [--no-settings] [VIEW OPTIONS]\n"
        "       quorvel render GRIDFILE -o FRAME.png|FRAME.bmp [--timestep N] [VIEW OPTIONS]\n"
        "                      [--export-streamlines FILE.csv|FILE.vtk]\n"
        "       quorvel capture GRIDFILE -o DIR [--png] [VIEW OPTIONS] [--export-streamlines FILE]\n"
        "       quorvel convert FILE.nc -o OUT.gri [DATA SET OPTIONS]\n"
        "       quorvel --help | --version\n"
        "\n"
        "Without a command, the viewer opens; with GRIDFILE it opens that data set and\n"
        "its timestep files (GRIDFILE without extension, then *.dat, in its folder), its\n"
        "first window set up by the view options (except --seed).\n"
        "GRIDFILE may also be a NetCDF file (CF conventions): its time dimension gives\n"
        "the timesteps.\n"
        "--no-settings neither reads nor writes the remembered recent data sets, folder\n"
        "and window geometry.\n"
        "render writes the frame a visualisation window shows for timestep N (default 0);\n"
        "capture writes video00.bmp, video01.bmp, ... (or .png) into DIR, one per timestep.\n"
        "--export-streamlines FILE (render, capture; --mode euler or rk) also writes the\n"
        "streamlines drawn as data: FILE.csv a table (line, sample, x, y, status), FILE.vtk\n"
        "VTK polydata; capture writes FILE00.csv, FILE01.csv, ... numbered as its frames.\n"
        "Neither needs a display; both report the progress of work over a second, and\n"
        "Ctrl-C stops them without leaving a partial image.\n"
        "convert writes OUT.gri with OUT0000.dat, OUT0001.dat, ...\n"
        "\n"
        "Data set options (all commands):\n"
        "  --reverse-bytes      the files hold their values in reversed byte order\n"
        "  --swap-xy            exchange x and y of the grid and of the velocity\n"
        "  --u VAR  --v VAR     the NetCDF variables of the velocity (default: found by\n"
        "                       standard_name, or named u/v or U/V)\n"
        "  --fields A,B,...     the NetCDF variables shown as additional fields, in order\n"
        "                       (default: every other variable on the grid)\n"
        "  --level K            the vertical level of 3-D NetCDF variables (default 0)\n"
        "View options:\n"
        "  --mode grid|arrows|euler|rk   what the window draws (default grid)\n"
        "  --size WxH           outer window size in pixels (default 614x518)\n"
        "  --supersample        2x2 supersampling\n"
        "  --background         colour the background (see --field)\n"
        "  --fixed-arrows       arrows of one length\n"
        "  --glyphs             draw streamlines as glyphs\n"
        "  --seed X,Y           start the streamlines at this window pixel (euler, rk)\n"
        "  --dt V  --dsep V  --dtest V  --glyph-size V   streamline parameters (default:\n"
        "                       suited to the grid, about 30 streamlines across it)\n"
        "  --field N|speed      colour the background by additional field N (default 1)\n"
        "                       or by the speed |v|\n"
        "  --hold-scale         keep the widest background range seen (capture)\n"
        "  --fill               fill the regions the streamlines leave empty\n"
        "  --y-up               y grows upwards\n"
        "  --smooth             colour the background by the field interpolated inside\n"
        "                       each cell\n"
        "  --stamp-time         write \"Timestep k of n, t = ...\" into each frame\n");
}

TCommandLine ParseCommandLine(const QStringList& arguments) {
    const auto only = [](TCommandKind kind) {
        TCommandLine command;
        command.Command = kind;
        return command;
    };
    // Help and version win wherever they stand among the options.
    const QStringList options = arguments.mid(0, arguments.indexOf(kEndOfOptions));
    if (options.contains(QStringLiteral("--help")) || options.contains(QStringLiteral("-h")))
        return only(TCommandKind::Help);
    if (options.contains(QStringLiteral("--version"))) return only(TCommandKind::Version);
    TArgumentReader reader(arguments);
    if (!arguments.isEmpty() && arguments.constFirst() == kRenderCommand) {
        reader.Take();
        return ParseBatchCommand(TCommandKind::Render, reader);
    }
    if (!arguments.isEmpty() && arguments.constFirst() == kCaptureCommand) {
        reader.Take();
        return ParseBatchCommand(TCommandKind::Capture, reader);
    }
    if (!arguments.isEmpty() && arguments.constFirst() == kConvertCommand) {
        reader.Take();
        return ParseConvert(reader);
    }
    return ParseInteractive(reader);
}

TFrameSettings SettingsOf(const TViewOptions& view, const TGridBounds& bounds) {
    TFrameSettings settings;
    SuitParametersToGrid(settings, bounds);
    settings.Mode = view.Mode;
    settings.Background = view.Background;
    settings.VariableArrowLength = !view.FixedArrows;
    settings.GlyphMapping = view.Glyphs;
    settings.BackgroundField = view.Field;
    settings.FillEmptyRegions = view.Fill;
    settings.SmoothBackground = view.Smooth;
    if (view.Dt) settings.Dt = *view.Dt;
    if (view.DSep) settings.DSep = *view.DSep;
    if (view.DTest) settings.DTest = *view.DTest;
    if (view.GlyphSize) settings.GlyphSize = *view.GlyphSize;
    return settings;
}

TFrameRequest ViewRequest(const TGridData& grid, const TViewOptions& view) {
    TFrameRequest request;
    request.SuperSampleFactor = view.SuperSample ? 2 : 1;
    request.View.FYUp = view.YUp;
    request.View.PlaceGrid(grid);
    request.View.Fit(view.Size.width(), view.Size.height(), request.SuperSampleFactor);
    request.Grid = grid;
    request.Survey = SurveyGrid(grid);
    // The frames of a series reuse the memory of the placement before.
    request.PlacementMemory = std::make_shared<TPlacementMemoryPool>();
    request.GridSet = true;
    request.Settings = SettingsOf(view, GridBoundsOf(grid));
    if (view.Seed) request.ClickSeed = MakePoint(view.Seed->x(), view.Seed->y());
    return request;
}

void RenderFrame(const TCommandLine& command, std::ostream& warnings) {
    const std::shared_ptr<const TDataSource> source = OpenCommandDataSet(command);
    const std::size_t count = source->TimestepCount();
    // Without timesteps, timestep 0 shows the grid without data, as a
    // first window does.
    const bool exists = static_cast<std::size_t>(command.Timestep) < count ||
                        (count == 0 && command.Timestep == 0);
    if (!exists)
        Refuse(QStringLiteral("Timestep %1 does not exist: %2 has %3 %4")
                   .arg(command.Timestep)
                   .arg(command.GridFile)
                   .arg(count)
                   .arg(TimestepsOf(*source)));
    CheckField(source->Grid(), command.View);
    TFrameRequest request = ViewRequest(source->Grid(), command.View);
    WarnAboutParameters(command.View, request.Settings, warnings);
    ShowTimestep(request, command.View, *source, command.Timestep);
    request.Placed = PlacedFor(command);
    TProgressLine line(warnings);
    const std::optional<QImage> frame =
        ComposeWatched(request, [&](const std::string& work) { line.Show("Rendering: " + work); });
    line.End();
    if (!frame)
        throw EInterrupted("Interrupted: " + command.Output.toStdString() + " was not written");
    SaveFrame(*frame, command.Output);
    if (request.Placed) ExportPlaced(request, command.ExportStreamlines);
}

int CaptureFrames(const TCommandLine& command, std::ostream& progress) {
    const std::shared_ptr<const TDataSource> source = OpenCommandDataSet(command);
    if (source->TimestepCount() == 0)
        Refuse(QStringLiteral("No %1 found for ").arg(TimestepsOf(*source)) + command.GridFile);
    std::error_code folderError;
    std::filesystem::create_directories(ToFileName(command.Output), folderError);
    if (folderError)
        Refuse(QStringLiteral("Cannot create folder ") + Quoted(command.Output) + QStringLiteral(": ") +
               QString::fromStdString(folderError.message()));
    const QString suffix = QString::fromLatin1(command.Png ? kPngSuffix : kBitmapSuffix);
    const int count = static_cast<int>(std::min<std::size_t>(source->TimestepCount(), INT_MAX));

    // One request follows the timesteps, as a window follows the track bar,
    // so that what it keeps from earlier timesteps (the largest velocity)
    // shapes the later frames too.
    CheckField(source->Grid(), command.View);
    TFrameRequest request = ViewRequest(source->Grid(), command.View);
    request.Placed = PlacedFor(command);
    WarnAboutParameters(command.View, request.Settings, progress);
    TProgressLine line(progress);
    try {
        WriteTimeline(request, command, *source, count, suffix, line);
    } catch (...) {
        // The progress line ends before the message that follows it.
        line.End();
        throw;
    }
    line.End();
    WarnAboutEarlierFrames(command.Output, count, suffix, progress);
    return count;
}

bool DisplayMayBeAvailable() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

std::string NoDisplayMessage() {
    return "No display found (DISPLAY and WAYLAND_DISPLAY are not set): the viewer cannot open "
           "its window.";
}

std::string NoDisplayAdvice() {
    return "Frames can be written without a display:\n"
           "  quorvel render GRIDFILE -o FRAME.png [--mode grid|arrows|euler|rk]\n"
           "  quorvel capture GRIDFILE -o DIR\n"
           "See quorvel --help.\n";
}

int ConvertDataSet(const TCommandLine& command) {
    const std::shared_ptr<const TDataSource> source = OpenCommandDataSet(command);
    return static_cast<int>(ConvertDataSource(*source, ToFileName(command.Output)).size());
}

int RunBatchCommand(const TCommandLine& command, std::ostream& out, std::ostream& err) {
    switch (command.Command) {
    case TCommandKind::Help:
        WriteHelp(out);
        return kExitSuccess;
    case TCommandKind::Version:
        out << "quorvel " << kQuorvelVersion << '\n';
        return kExitSuccess;
    case TCommandKind::Interactive:
        return kExitUsage;
    case TCommandKind::Render:
    case TCommandKind::Capture:
    case TCommandKind::Convert:
        break;
    }
    try {
        if (command.Command == TCommandKind::Render) {
            RenderFrame(command, err);
        } else if (command.Command == TCommandKind::Capture) {
            CaptureFrames(command, err);
        } else {
            const int written = ConvertDataSet(command);
            out << "Wrote " << command.Output.toStdString() << " and " << written
                << " timestep files\n";
        }
    } catch (const EInterrupted& interrupted) {
        err << "quorvel: " << interrupted.what() << '\n';
        return kExitInterrupted;
    } catch (const std::exception& error) {
        err << "quorvel: " << error.what() << '\n';
        return kExitFailure;
    }
    return kExitSuccess;
}

void InterruptBatchOnSignals() {
    std::signal(SIGINT, RequestInterruptOnSignal);
    std::signal(SIGTERM, RequestInterruptOnSignal);
}

void RequestBatchInterrupt() { gInterruptRequested.store(true, std::memory_order_relaxed); }

void ClearBatchInterrupt() { gInterruptRequested.store(false, std::memory_order_relaxed); }
