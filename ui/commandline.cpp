#include "ui/commandline.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "dataset/vis.h"
#include "geometry/error.h"
#include "ui/application.h"
#include "ui/capture.h"
#include "ui/framerenderer.h"
#include "ui/opendataset.h"
#include "view/suitedparameters.h"
#include "view/timestepcaption.h"

namespace {

constexpr int kLargestFrameSide = 16384;  // keeps a 2x2 supersampled frame allocatable

const QString kRenderCommand = QStringLiteral("render");
const QString kCaptureCommand = QStringLiteral("capture");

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

    bool AtEnd() const { return FNext >= FArguments.size(); }

    // The next argument; an option's inline value is split off and kept.
    QString Take() {
        QString argument = FArguments[FNext++];
        FInlineValue.reset();
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (argument.startsWith(QLatin1String("--")) && equals > 0) {
            FInlineValue = argument.mid(equals + 1);
            argument.truncate(equals);
        }
        return argument;
    }

    QString Value(const QString& option) {
        if (FInlineValue) return *std::exchange(FInlineValue, std::nullopt);
        if (AtEnd()) Refuse(option + QStringLiteral(" needs a value"));
        return FArguments[FNext++];
    }

    // A flag must not carry "=value".
    void NoValue(const QString& option) const {
        if (FInlineValue) Refuse(option + QStringLiteral(" takes no value"));
    }

private:
    const QStringList& FArguments;
    qsizetype FNext = 0;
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
        view.Dt = ParseFloat(option, reader.Value(option));
    } else if (option == QLatin1String("--dsep")) {
        view.DSep = ParseFloat(option, reader.Value(option));
    } else if (option == QLatin1String("--dtest")) {
        view.DTest = ParseFloat(option, reader.Value(option));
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
        if (!flag) return false;
        reader.NoValue(option);
        *flag = true;
    }
    return true;
}

bool ParseDataSetOption(const QString& option, TArgumentReader& reader, TCommandLine& command) {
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

bool IsOption(const QString& argument) {
    return argument.size() > 1 && argument.startsWith(QLatin1Char('-'));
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
        if (!IsOption(argument)) {
            TakeGridFile(argument, command);
        } else if (argument == QLatin1String("-o") || argument == QLatin1String("--output")) {
            command.Output = reader.Value(argument);
        } else if (argument == QLatin1String("--timestep")) {
            command.Timestep = ParseCount(argument, reader.Value(argument));
            timestepGiven = true;
        } else if (argument == QLatin1String("--png")) {
            reader.NoValue(argument);
            command.Png = true;
        } else if (!ParseViewOption(argument, reader, command.View) &&
                   !ParseDataSetOption(argument, reader, command)) {
            Refuse(QStringLiteral("Unknown option ") + Quoted(argument));
        }
    }
    CheckBatchCommand(command, timestepGiven);
    return command;
}

TCommandLine ParseInteractive(TArgumentReader& reader) {
    TCommandLine command;
    while (!reader.AtEnd()) {
        const QString argument = reader.Take();
        if (!IsOption(argument))
            TakeGridFile(argument, command);
        else if (!ParseDataSetOption(argument, reader, command))
            Refuse(QStringLiteral("Unknown option ") + Quoted(argument));
    }
    return command;
}

// The timestep files of a grid file, found as the open-dataset dialog finds them.
std::vector<std::string> TimestepFilesOf(const QString& gridFile) {
    std::vector<std::string> names;
    for (const TTimestepFile& file : FindTimestepFiles(gridFile))
        names.push_back(ToFileName(file.Caption));
    return names;
}

// Makes timestep the one request shows; an index beyond the files shows
// none, as a window does before its first timestep.
void ShowTimestep(TFrameRequest& request, const TCommandLine& command,
                  const std::vector<std::string>& files, int timestep) {
    if (static_cast<std::size_t>(timestep) >= files.size()) return;
    request.Data = LoadDataSet(files[static_cast<std::size_t>(timestep)], request.Grid,
                               command.Reverse, command.Hurricane);
    request.Ranges.Update(request.Grid, request.Data);
    const TViewOptions& view = command.View;
    if (view.HoldScale)
        request.BackgroundScale = HoldRange(
            request.BackgroundScale,
            BackgroundRange(request.Grid, request.Data, request.Settings.BackgroundField));
    if (view.StampTime)
        request.Stamp = TimestepCaption(timestep, static_cast<int>(files.size()),
                                        request.Grid.TimestepDelta);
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

}  // namespace

QString UsageText() {
    return QStringLiteral(
        "Usage: quorvel [GRIDFILE] [--reverse-bytes] [--swap-xy]\n"
        "       quorvel render GRIDFILE -o FRAME.png|FRAME.bmp [--timestep N] [VIEW OPTIONS]\n"
        "       quorvel capture GRIDFILE -o DIR [--png] [VIEW OPTIONS]\n"
        "       quorvel --help | --version\n"
        "\n"
        "Without a command, the viewer opens; with GRIDFILE it opens that data set and\n"
        "its timestep files (GRIDFILE without extension, then *.dat, in its folder).\n"
        "render writes the frame a visualisation window shows for timestep N (default 0);\n"
        "capture writes video00.bmp, video01.bmp, ... (or .png) into DIR, one per timestep.\n"
        "Neither needs a display.\n"
        "\n"
        "Data set options:\n"
        "  --reverse-bytes      the files hold their values in reversed byte order\n"
        "  --swap-xy            exchange x and y of the grid and of the velocity\n"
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
        "  --stamp-time         write \"Timestep k of n, t = ...\" into each frame\n");
}

TCommandLine ParseCommandLine(const QStringList& arguments) {
    const auto only = [](TCommandKind kind) {
        TCommandLine command;
        command.Command = kind;
        return command;
    };
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h")))
        return only(TCommandKind::Help);
    if (arguments.contains(QStringLiteral("--version"))) return only(TCommandKind::Version);
    TArgumentReader reader(arguments);
    if (!arguments.isEmpty() && arguments.constFirst() == kRenderCommand) {
        reader.Take();
        return ParseBatchCommand(TCommandKind::Render, reader);
    }
    if (!arguments.isEmpty() && arguments.constFirst() == kCaptureCommand) {
        reader.Take();
        return ParseBatchCommand(TCommandKind::Capture, reader);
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
    request.GridSet = true;
    request.Settings = SettingsOf(view, GridBoundsOf(grid));
    if (view.Seed) request.ClickSeed = MakePoint(view.Seed->x(), view.Seed->y());
    return request;
}

void RenderFrame(const TCommandLine& command) {
    const TGridData grid =
        LoadGrid(ToFileName(command.GridFile), command.Reverse, command.Hurricane);
    const std::vector<std::string> files = TimestepFilesOf(command.GridFile);
    // Without timestep files, timestep 0 shows the grid without data, as a
    // first window does.
    const bool exists = static_cast<std::size_t>(command.Timestep) < files.size() ||
                        (files.empty() && command.Timestep == 0);
    if (!exists)
        Refuse(QStringLiteral("Timestep %1 does not exist: %2 has %3 timestep files")
                   .arg(command.Timestep)
                   .arg(command.GridFile)
                   .arg(files.size()));
    CheckField(grid, command.View);
    TFrameRequest request = ViewRequest(grid, command.View);
    ShowTimestep(request, command, files, command.Timestep);
    SaveFrame(TFrameRenderer(request).Compose(), command.Output);
}

int CaptureFrames(const TCommandLine& command, std::ostream& progress) {
    const TGridData grid =
        LoadGrid(ToFileName(command.GridFile), command.Reverse, command.Hurricane);
    const std::vector<std::string> files = TimestepFilesOf(command.GridFile);
    if (files.empty()) Refuse(QStringLiteral("No timestep files found for ") + command.GridFile);
    if (!QDir().mkpath(command.Output))
        Refuse(QStringLiteral("Cannot create folder ") + Quoted(command.Output) + QLatin1Char('.'));
    const QString suffix = QString::fromLatin1(command.Png ? kPngSuffix : kBitmapSuffix);
    const int count = static_cast<int>(files.size());

    // One request follows the timesteps, as a window follows the track bar,
    // so that what it keeps from earlier timesteps (the largest velocity)
    // shapes the later frames too.
    CheckField(grid, command.View);
    TFrameRequest request = ViewRequest(grid, command.View);
    for (int timestep = 0; timestep < count; ++timestep) {
        progress << "\rWriting frame " << timestep + 1 << " of " << count << std::flush;
        ShowTimestep(request, command, files, timestep);
        SaveFrame(TFrameRenderer(request).Compose(),
                  CaptureFileName(command.Output, timestep, suffix));
    }
    progress << '\n';
    return count;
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
        break;
    }
    try {
        if (command.Command == TCommandKind::Render)
            RenderFrame(command);
        else
            CaptureFrames(command, err);
    } catch (const std::exception& error) {
        err << "quorvel: " << error.what() << '\n';
        return kExitFailure;
    }
    return kExitSuccess;
}
