#include "ui/commandline.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dataset/datasource.h"
#include "dataset/gridwriter.h"
#include "dataset/longitudewrap.h"
#include "dataset/vis.h"
#include "geometry/error.h"
#include "streamlines/parameters.h"
#include "ui/application.h"
#include "ui/capture.h"
#include "dataset/datasetinfo.h"
#include "ui/datasourcefile.h"
#include "ui/filenames.h"
#include "ui/filewrite.h"
#include "render/framerenderer.h"
#include "ui/streamlinefile.h"
#include "ui/commandframes.h"
#include "ui/timelinewriter.h"
#include "ui/videofile.h"
#include "view/streamlineexport.h"
#include "view/suitedparameters.h"
#include "view/timestepcaption.h"
#include "view/visualisationmodel.h"
#include "view/timeseries.h"

namespace {

constexpr int kLargestFrameSide = 16384;
// The frame a window of the largest size composes at 2 x 2 would take 4 GiB
// and half a minute; a composed frame (window size times supersampling)
// stays within 1 GiB of 32-bit pixels.
constexpr qint64 kLargestFramePixels = qint64{1} << 28;

const QString kRenderCommand = QStringLiteral("render");
// Every argument after this one is a file name, even one that begins with '-'.
const QString kEndOfOptions = QStringLiteral("--");
const QString kCaptureCommand = QStringLiteral("capture");
const QString kConvertCommand = QStringLiteral("convert");
const QString kInfoCommand = QStringLiteral("info");

struct TModeName {
    const char* Name;
    TDisplayMode Mode;
};
constexpr TModeName kModeNames[] = {
    {"grid", TDisplayMode::DataGrid},
    {"arrows", TDisplayMode::ArrowPlot},
    {"euler", TDisplayMode::Euler},
    {"rk", TDisplayMode::RungeKutta},
    {"pathlines", TDisplayMode::Pathlines},
    {"streaklines", TDisplayMode::Streaklines},
};

// The most seeds a rake spreads.
constexpr int kLargestRake = 10000;
// What pathlines and streaklines keep of the timesteps they read, so that
// the frames of a capture read them once (see TimeSeriesOf).
constexpr std::size_t kKeptTimestepBytes = std::size_t{256} << 20;
// The most frames a capture composes at once: each takes a thread or two.
constexpr int kMostJobs = 256;

// Declared noreturn so that a parser that returns a value, such as ParseMode, may end in a refusal
// without a dummy return.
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

    // Steps over a "--" before comparing, so a command line that ends in "--" counts as finished.
    // The parsing loops ask this before Take, which has no bounds check of its own.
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
        // Splits at the first '=' only: "--dt=0.05" becomes "--dt" with the value "0.05", and
        // "--u=a=b" keeps "a=b". One-dash options are left whole, as are file names, which may
        // contain '=' themselves.
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (FTookOption && argument.startsWith(QLatin1String("--")) && equals > 0) {
            FInlineValue = argument.mid(equals + 1);
            argument.truncate(equals);
        }
        return argument;
    }

    QString Value(const QString& option) {
        // The exchange empties the stored value, so it can be used once. Otherwise the next
        // argument is taken as it stands, without the option test, which is what lets "--seed
        // -5,3" reach ParseSeed.
        if (FInlineValue) return *std::exchange(FInlineValue, std::nullopt);
        // The next argument, whatever it is: "--" too is a value here.
        if (FNext >= FArguments.size()) Refuse(option + QStringLiteral(" needs a value"));
        return FArguments[FNext++];
    }

    // A flag must not carry "=value".
    void NoValue(const QString& option) const {
        // Without this, "--fill=0" would switch the flag on and the "0" would vanish at the next
        // Take.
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

    // Held by reference, so the list has to outlive the reader.
    const QStringList& FArguments;
    qsizetype FNext = 0;
    bool FOptionsEnded = false;
    bool FTookOption = false;
    // An optional rather than a plain string, so that "--u=", which gives an empty value, differs
    // from "--u", whose value is the next argument.
    std::optional<QString> FInlineValue;
};

// A whole number from least on (up to most, when given).
int ParseWholeNumber(const QString& option, const QString& text, int least, std::optional<int> most = std::nullopt) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok && value >= least && (!most || value <= *most)) return value;
    const QString range = most ? QStringLiteral("from %1 to %2").arg(least).arg(*most)
                               : QStringLiteral("of at least %1").arg(least);
    Refuse(option + QStringLiteral(" needs a whole number ") + range + QStringLiteral(", not ") + Quoted(text));
}

int ParseCount(const QString& option, const QString& text) { return ParseWholeNumber(option, text, 0); }

// --timesteps A:B, A included and B not.
std::pair<int, int> ParseTimestepSpan(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    bool firstOk = false;
    bool endOk = false;
    const int first = parts.size() == 2 ? parts[0].toInt(&firstOk) : 0;
    const int end = parts.size() == 2 ? parts[1].toInt(&endOk) : 0;
    if (!firstOk || !endOk || first < 0 || end <= first)
        Refuse(QStringLiteral("--timesteps needs A:B, whole numbers with A below B (A included, B "
                              "not), not ") +
               Quoted(text));
    return {first, end};
}

float ParseFloat(const QString& option, const QString& text) {
    bool ok = false;
    // Read as a double so that the range can be judged before narrowing: "1e39" is a valid double
    // but too large for a float, and casting it would be undefined. Qt also parses "nan" and "inf"
    // successfully, so ok alone is not enough.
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
    // check receives the value already narrowed to float, so it judges the number that will be
    // used. It answers with the text of a refusal, or with nothing when the value is acceptable.
    const float value = ParseFloat(option, text);
    if (const std::optional<std::string> refused = check(value))
        Refuse(QString::fromStdString(*refused));
    return value;
}

TDisplayMode ParseMode(const QString& text) {
    for (const TModeName& entry : kModeNames)
        if (text == QLatin1String(entry.Name)) return entry.Mode;
    Refuse(QStringLiteral("--mode needs grid, arrows, euler, rk, pathlines or streaklines, not ") + Quoted(text));
}

QSize ParseSize(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('x'));
    bool widthOk = false;
    bool heightOk = false;
    // Both flags start false and toInt runs only when the split gave exactly two parts, so "640"
    // and "1x2x3" fail by the same test as "ax5". The separator is a small x: "800X600" is one
    // part.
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
    // Negative and large coordinates pass here. Whether the point lies in the window is settled in
    // CheckBatchCommand, because --size may follow --seed on the command line.
    const int x = parts.size() == 2 ? parts[0].toInt(&xOk) : 0;
    const int y = parts.size() == 2 ? parts[1].toInt(&yOk) : 0;
    if (!xOk || !yOk)
        Refuse(QStringLiteral("--seed needs X,Y in window pixels, not ") + Quoted(text));
    return {x, y};
}

// Comma-separated numbers, as many as count.
std::optional<std::vector<double>> ParseNumbers(const QString& text, qsizetype count) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != count) return std::nullopt;
    std::vector<double> numbers;
    for (const QString& part : parts) {
        bool ok = false;
        const double value = part.toDouble(&ok);
        if (!ok || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
            return std::nullopt;
        numbers.push_back(value);
    }
    return numbers;
}

TVector2 ParseSeedAt(const QString& text) {
    const auto numbers = ParseNumbers(text, 2);
    if (!numbers) Refuse(QStringLiteral("--seed-at needs X,Y in grid coordinates, not ") + Quoted(text));
    return Vector2(static_cast<float>((*numbers)[0]), static_cast<float>((*numbers)[1]));
}

// --rake X1,Y1,X2,Y2,N: N seeds evenly from (X1, Y1) to (X2, Y2), both ends
// included; one seed stands at (X1, Y1).
std::vector<TVector2> ParseRake(const QString& text) {
    const auto numbers = ParseNumbers(text, 5);
    const double count = numbers ? (*numbers)[4] : 0;
    if (!numbers || count < 1 || count > kLargestRake || count != std::floor(count))
        Refuse(QStringLiteral("--rake needs X1,Y1,X2,Y2,N in grid coordinates with N from 1 to %1, not ")
                   .arg(kLargestRake) +
               Quoted(text));
    const auto& v = *numbers;
    std::vector<TVector2> seeds;
    const int n = static_cast<int>(count);
    for (int k = 0; k < n; ++k) {
        const double f = n == 1 ? 0.0 : static_cast<double>(k) / (n - 1);
        seeds.push_back(Vector2(static_cast<float>(v[0] + (v[2] - v[0]) * f),
                                static_cast<float>(v[1] + (v[3] - v[1]) * f)));
    }
    return seeds;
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

TColourMap ParseColourMap(const QString& text) {
    if (const std::optional<TColourMap> map = ColourMapNamed(text.toStdString())) return *map;
    Refuse(QStringLiteral("--colormap needs default, viridis, cividis or balance, not ") + Quoted(text));
}

TValueRange ParseRange(const QString& text) {
    try {
        return RangeFromText(text.toStdString());
    } catch (const EQuorvelError&) {
        Refuse(QStringLiteral("--range needs MIN,MAX, two numbers with MIN below MAX, not ") + Quoted(text));
    }
}

int32_t ParseLineColour(const QString& text) {
    if (text == QLatin1String("black")) return kPlainLines;
    if (text == QLatin1String("speed")) return kSpeedField;
    bool ok = false;
    const int field = text.toInt(&ok);
    if (!ok || field < kFirstField)
        Refuse(QStringLiteral("--line-colour needs black, speed or the number of an additional field, not ") +
               Quoted(text));
    return field;
}

float ParseLineWidth(const QString& option, const QString& text) {
    const float width = ParseFloat(option, text);
    if (const std::optional<std::string> refused = CheckLineWidth(width)) Refuse(QString::fromStdString(*refused));
    return width;
}

// The options of the streamlines' look; false when option is none of them.
bool ParseLineOption(const QString& option, TArgumentReader& reader, TViewOptions& view) {
    if (option == QLatin1String("--line-colour")) {
        view.LineColour = ParseLineColour(reader.Value(option));
    } else if (option == QLatin1String("--line-width")) {
        view.LineWidth = ParseLineWidth(option, reader.Value(option));
    } else if (option == QLatin1String("--antialias")) {
        reader.NoValue(option);
        view.Antialias = true;
    } else {
        return false;
    }
    return true;
}

// The options of the background's colours; false when option is none of them.
bool ParseColourOption(const QString& option, TArgumentReader& reader, TViewOptions& view) {
    if (option == QLatin1String("--colormap"))
        view.ColourMap = ParseColourMap(reader.Value(option));
    else if (option == QLatin1String("--range"))
        view.Range = ParseRange(reader.Value(option));
    else
        return false;
    return true;
}

// The view options without a value.
struct TViewFlag {
    const char* Name;
    bool TViewOptions::*Member;
};
constexpr TViewFlag kViewFlags[] = {
    {"--supersample", &TViewOptions::SuperSample}, {"--background", &TViewOptions::Background},
    {"--fixed-arrows", &TViewOptions::FixedArrows}, {"--glyphs", &TViewOptions::Glyphs},
    {"--hold-scale", &TViewOptions::HoldScale},     {"--fill", &TViewOptions::Fill},
    {"--stamp-time", &TViewOptions::StampTime},     {"--smooth", &TViewOptions::Smooth},
    {"--axes", &TViewOptions::Axes},               {"--coherent", &TViewOptions::Coherent},
};

// A view option without a value; false when option is none of them.
bool ParseViewFlag(const QString& option, TArgumentReader& reader, TViewOptions& view) {
    for (const TViewFlag& flag : kViewFlags) {
        if (option != QLatin1String(flag.Name)) continue;
        reader.NoValue(option);
        view.*flag.Member = true;
        return true;
    }
    if (option != QLatin1String("--y-up") && option != QLatin1String("--y-down")) return false;
    reader.NoValue(option);
    view.YUp = option == QLatin1String("--y-up");
    return true;
}

// The streamline parameters; false when option is none of them.
bool ParseParameterOption(const QString& option, TArgumentReader& reader, TViewOptions& view) {
    if (option == QLatin1String("--dt"))
        view.Dt = ParseParameter(option, reader.Value(option), CheckDt);
    else if (option == QLatin1String("--dsep"))
        view.DSep = ParseParameter(option, reader.Value(option), CheckDSep);
    else if (option == QLatin1String("--dtest"))
        view.DTest = ParseParameter(option, reader.Value(option), CheckDTest);
    else if (option == QLatin1String("--glyph-size"))
        view.GlyphSize = ParseParameter(option, reader.Value(option), CheckGlyphSize);
    else
        return false;
    return true;
}

// The seeds and the release of pathlines and streaklines; false when option
// is none of them.
bool ParseParticleOption(const QString& option, TArgumentReader& reader, TViewOptions& view) {
    if (option == QLatin1String("--seed-at")) {
        view.ParticleSeeds.push_back(ParseSeedAt(reader.Value(option)));
    } else if (option == QLatin1String("--rake")) {
        const std::vector<TVector2> rake = ParseRake(reader.Value(option));
        view.ParticleSeeds.insert(view.ParticleSeeds.end(), rake.begin(), rake.end());
    } else if (option == QLatin1String("--from-timestep")) {
        view.ReleaseTimestep = ParseCount(option, reader.Value(option));
    } else {
        return false;
    }
    return true;
}

// A view option of render and capture; false when option is none of them.
bool ParseViewOption(const QString& option, TArgumentReader& reader, TViewOptions& view) {
    if (ParseColourOption(option, reader, view) || ParseLineOption(option, reader, view) ||
        ParseViewFlag(option, reader, view) || ParseParameterOption(option, reader, view) ||
        ParseParticleOption(option, reader, view))
        return true;
    if (option == QLatin1String("--mode"))
        view.Mode = ParseMode(reader.Value(option));
    else if (option == QLatin1String("--size"))
        view.Size = ParseSize(reader.Value(option));
    else if (option == QLatin1String("--seed"))
        view.Seed = ParseSeed(reader.Value(option));
    else if (option == QLatin1String("--field"))
        view.Field = ParseField(reader.Value(option));
    else
        return false;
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
    else if (option == QLatin1String("--group"))
        netcdf.Group = reader.Value(option).toStdString();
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

// Several files (NetCDF files that make one data set) may follow each other.
void TakeGridFile(const QString& argument, TCommandLine& command) {
    if (command.GridFile.isEmpty()) command.GridFile = argument;
    command.GridFiles.append(argument);
}

// Seeds and a release belong to pathlines and streaklines, which need seeds.
void CheckParticleOptions(const TViewOptions& view) {
    if (IsParticleMode(view.Mode)) {
        if (view.ParticleSeeds.empty())
            Refuse(QStringLiteral("--mode %1 needs seeds: --seed-at X,Y or --rake X1,Y1,X2,Y2,N")
                       .arg(view.Mode == TDisplayMode::Pathlines ? "pathlines" : "streaklines"));
        return;
    }
    if (!view.ParticleSeeds.empty())
        Refuse(QStringLiteral("--seed-at and --rake need --mode pathlines or --mode streaklines"));
    if (view.ReleaseTimestep != 0)
        Refuse(QStringLiteral("--from-timestep needs --mode pathlines or --mode streaklines"));
}

// The options that only render takes: its output names a frame file.
void CheckRenderOptions(const TCommandLine& command) {
    const QString suffix = QFileInfo(command.Output).suffix().toLower();
    if (suffix != QLatin1String(kPngSuffix) && suffix != QLatin1String(kBitmapSuffix))
        Refuse(QStringLiteral("-o needs a file name ending in .png or .bmp, not ") +
               Quoted(command.Output));
    if (command.Png) Refuse(QStringLiteral("--png belongs to capture"));
    if (command.Timesteps) Refuse(QStringLiteral("--timesteps belongs to capture"));
    if (command.Jobs != 0) Refuse(QStringLiteral("--jobs belongs to capture"));
    if (command.View.Coherent)
        Refuse(QStringLiteral("--coherent belongs to capture: it links a frame to the one before"));
}

// A composed frame (window size times supersampling) within kLargestFramePixels.
void CheckFrameSize(const TViewOptions& view) {
    const int factor = view.SuperSample ? 2 : 1;
    const qint64 pixels = qint64{view.Size.width()} * factor * view.Size.height() * factor;
    if (pixels > kLargestFramePixels)
        Refuse(QStringLiteral("--size %1x%2%3 composes a frame of %4 pixels; frames are limited to %5")
                   .arg(view.Size.width())
                   .arg(view.Size.height())
                   .arg(view.SuperSample ? QStringLiteral(" with --supersample") : QString())
                   .arg(pixels)
                   .arg(kLargestFramePixels));
}

void CheckBatchCommand(const TCommandLine& command, bool timestepGiven) {
    const QString name = command.Command == TCommandKind::Render ? kRenderCommand : kCaptureCommand;
    if (command.GridFile.isEmpty()) Refuse(name + QStringLiteral(" needs a grid file"));
    if (command.Output.isEmpty()) Refuse(name + QStringLiteral(" needs -o"));
    if (command.Command == TCommandKind::Render) {
        CheckRenderOptions(command);
    } else if (timestepGiven) {
        Refuse(QStringLiteral("--timestep belongs to render"));
    }
    const TViewOptions& view = command.View;
    CheckFrameSize(view);
    CheckParticleOptions(view);
    if (!command.ExportStreamlines.isEmpty()) {
        if (!IsStreamlineMode(view.Mode) && !IsParticleMode(view.Mode))
            Refuse(QStringLiteral("--export-streamlines needs --mode euler, rk, pathlines or streaklines"));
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
    bool fpsGiven = false;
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
        } else if (argument == QLatin1String("--timesteps")) {
            command.Timesteps = ParseTimestepSpan(reader.Value(argument));
        } else if (argument == QLatin1String("--jobs")) {
            command.Jobs = ParseWholeNumber(argument, reader.Value(argument), 1, kMostJobs);
        } else if (argument == QLatin1String("--fps")) {
            command.Fps = ParseWholeNumber(argument, reader.Value(argument), 1, kLargestVideoFps);
            fpsGiven = true;
        } else if (argument == QLatin1String("--export-streamlines")) {
            command.ExportStreamlines = reader.Value(argument);
        } else if (!ParseViewOption(argument, reader, command.View) &&
                   !ParseDataSetOption(argument, reader, command)) {
            Refuse(QStringLiteral("Unknown option ") + Quoted(argument));
        }
    }
    CheckBatchCommand(command, timestepGiven);
    if (fpsGiven && !(command.Command == TCommandKind::Capture && IsVideoFile(command.Output)))
        Refuse(QStringLiteral("--fps belongs to capture -o FILE.mp4"));
    if (command.Png && IsVideoFile(command.Output))
        Refuse(QStringLiteral("--png belongs to a capture into a folder"));
    return command;
}

// A command on data set files with data set options only (convert, info);
// convert also needs -o.
TCommandLine ParseDataSetCommand(TCommandKind kind, const QString& name, TArgumentReader& reader) {
    TCommandLine command;
    command.Command = kind;
    const bool needsOutput = kind == TCommandKind::Convert;
    while (!reader.AtEnd()) {
        const QString argument = reader.Take();
        if (!reader.TookOption())
            TakeGridFile(argument, command);
        else if (needsOutput && (argument == QLatin1String("-o") || argument == QLatin1String("--output")))
            command.Output = reader.Value(argument);
        else if (!ParseDataSetOption(argument, reader, command))
            Refuse(QStringLiteral("Unknown option ") + Quoted(argument));
    }
    if (command.GridFile.isEmpty()) Refuse(name + QStringLiteral(" needs a data set file"));
    if (needsOutput && command.Output.isEmpty()) Refuse(name + QStringLiteral(" needs -o"));
    if (needsOutput && QFileInfo(command.Output).suffix().toLower() != QLatin1String("gri"))
        Refuse(QStringLiteral("-o needs a grid file name ending in .gri, not ") + Quoted(command.Output));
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
    // Judges the finished settings, not the options, so values suited to the grid are weighed
    // together with those given by hand.
    if (const auto warning = DtWarning(settings.Dt, settings.DSep, settings.DTest))
        Warn(warnings, *warning);
}

// Frames of an earlier capture into the same folder that this one, with
// its count frames, does not overwrite: they would pass for part of it. They
// are named, not removed: they may be all that is left of that capture.
void WarnAboutEarlierFrames(const QString& folder, int count, const QString& suffix,
                            std::ostream& warnings) {
    // Anchored at both ends, with the suffix escaped so its characters match literally. A capture
    // of .bmp files ignores the .png ones: "video12.png" belongs to another series.
    const QRegularExpression framePattern(QStringLiteral("^video(\\d+)\\.") +
                                          QRegularExpression::escape(suffix) + QLatin1Char('$'));
    std::vector<std::pair<qlonglong, QString>> earlier;
    std::error_code error;
    // A folder that cannot be opened gives an empty walk through error, and so no warning, instead
    // of a failure after the frames have been written.
    for (const auto& entry : std::filesystem::directory_iterator(ToFileName(folder), error)) {
        const QString name = FromFileName(entry.path().filename().string());
        const QRegularExpressionMatch match = framePattern.match(name);
        bool ok = false;
        // ok turns true only for a matching name whose number fits, so other files drop out here.
        // With count 10, video09 has been overwritten by this capture and video10 is the first one
        // reported.
        const qlonglong number = match.hasMatch() ? match.captured(1).toLongLong(&ok) : -1;
        if (ok && number >= count) earlier.emplace_back(number, name);
    }
    if (earlier.empty()) return;
    // Pairs sort by number first, which puts video99 before video100; sorting the names would put
    // video100 first and give a wrong range.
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
    return FileSourceOf(&source) ? QStringLiteral("timestep files")
                                                          : QStringLiteral("timesteps");
}

// A data set without timesteps has nothing to draw: its frames would show
// the grid without data, as grey as a failure.
void RequireTimesteps(const TDataSource& source, const TCommandLine& command) {
    if (source.TimestepCount() == 0)
        Refuse(QStringLiteral("No %1 found for ").arg(TimestepsOf(source)) + command.GridFile);
}

std::shared_ptr<const TDataSource> OpenCommandDataSet(const TCommandLine& command) {
    return OpenDataSourceFiles(DataSetFiles(command), command.Reverse, command.Hurricane, command.NetCDF);
}

// Pathlines and streaklines read every timestep of the data set up to the
// frame's; their release must be one of them.
void AttachSeries(TFrameRequest& request, const TCommandLine& command,
                  const std::shared_ptr<const TDataSource>& source) {
    if (!IsParticleMode(command.View.Mode)) return;
    if (static_cast<std::size_t>(command.View.ReleaseTimestep) >= source->TimestepCount())
        Refuse(QStringLiteral("--from-timestep %1: %2 has %3 %4")
                   .arg(command.View.ReleaseTimestep)
                   .arg(command.GridFile)
                   .arg(source->TimestepCount())
                   .arg(TimestepsOf(*source)));
    request.Series = TimeSeriesOf(source, kKeptTimestepBytes);
}

void RefuseMissingField(const char* option, int32_t field, const TGridData& grid) {
    Refuse(QStringLiteral("%1 %2: the data set has %3 additional field%4")
               .arg(QLatin1String(option))
               .arg(field)
               .arg(grid.AdditionalFields)
               .arg(grid.AdditionalFields == 1 ? "" : "s"));
}

// What the data set says of its fields and coordinates, for the colour bar and the axes.
void LabelRequest(TFrameRequest& request, const TViewOptions& view, const TDataSource& source) {
    const TFieldLabels labels = source.Labels();
    request.ScaleTitle = BackgroundTitle(view.Field.value_or(DefaultBackgroundField(source.Grid())), labels);
    request.LineScaleTitle = BackgroundTitle(view.LineColour, labels);
    request.Geographic = labels.Geographic;
}

// A field the data set does not hold would leave the background white; a
// data set without fields colours its speed unless a field is asked for.
void CheckField(const TGridData& grid, const TViewOptions& view) {
    if (view.Field && !HasBackgroundField(grid, *view.Field)) RefuseMissingField("--field", *view.Field, grid);
    if (view.LineColour != kPlainLines && !HasBackgroundField(grid, view.LineColour))
        RefuseMissingField("--line-colour", view.LineColour, grid);
}

void WriteHelp(const TCommandLine& command, std::ostream& out) {
    out << UsageText(command.HelpFor).toStdString();
}

// Makes the folder of an image series when it is missing, and removes the
// temporaries an earlier, killed capture left beside the output.
void PrepareCaptureOutput(const QString& output, bool toVideo) {
    std::error_code folderError;
    if (!toVideo) std::filesystem::create_directories(ToFileName(output), folderError);
    if (folderError)
        Refuse(QStringLiteral("Cannot create folder ") + Quoted(output) + QStringLiteral(": ") +
               QString::fromStdString(folderError.message()));
    RemoveStaleFrameTemporaries(output);
}

TFrameSpan SpanOf(const TCommandLine& command, const TDataSource& source) {
    const int count = static_cast<int>(std::min<std::size_t>(source.TimestepCount(), INT_MAX));
    if (!command.Timesteps) return {0, count};
    const auto [first, end] = *command.Timesteps;
    if (end > count)
        Refuse(QStringLiteral("--timesteps %1:%2 reaches beyond the %3 %4 of ")
                   .arg(first)
                   .arg(end)
                   .arg(count)
                   .arg(TimestepsOf(source)) +
               command.GridFile);
    return {first, end};
}


}  // namespace

namespace {

const char* const kSynopsis =
    "Usage: quorvel [GRIDFILE] [DATA SET OPTIONS] [--no-settings] [VIEW OPTIONS]\n"
    "       quorvel render GRIDFILE -o FRAME.png|FRAME.bmp [--timestep N] [VIEW OPTIONS]\n"
    "                      [--export-streamlines FILE.csv|FILE.vtk]\n"
    "       quorvel capture GRIDFILE -o DIR [--png] [VIEW OPTIONS] [--export-streamlines FILE]\n"
    "                       [--timesteps A:B] [--jobs N]\n"
    "       quorvel capture GRIDFILE -o FILE.mp4 [--fps N] [VIEW OPTIONS] [--timesteps A:B]\n"
    "                       [--jobs N]\n"
    "       quorvel convert FILE.nc -o OUT.gri [DATA SET OPTIONS]\n"
    "       quorvel info FILE... [DATA SET OPTIONS]\n"
    "       quorvel --help | --version | COMMAND --help\n";

const char* const kViewerText =
    "Without a command, the viewer opens; with GRIDFILE it opens that data set and\n"
    "its timestep files (GRIDFILE without extension, then *.dat, in its folder), its\n"
    "first window set up by the view options (except --seed).\n"
    "GRIDFILE may also be a NetCDF file (CF conventions): its time dimension gives\n"
    "the timesteps. Several NetCDF files (or a quoted pattern such as 'day*.nc') make\n"
    "one data set: files on one grid are merged (u from one, v from another), files\n"
    "that continue each other are joined in time order.\n"
    "--no-settings neither reads nor writes the remembered recent data sets, folder\n"
    "and window geometry.\n";

const char* const kRenderText =
    "Usage: quorvel render GRIDFILE -o FRAME.png|FRAME.bmp [--timestep N] [VIEW OPTIONS]\n"
    "                      [--export-streamlines FILE.csv|FILE.vtk] [DATA SET OPTIONS]\n"
    "\n"
    "Writes the frame a visualisation window of the given size shows for timestep N\n"
    "(default 0), without a display.\n"
    "  -o FRAME             the frame file, .png or .bmp\n"
    "  --timestep N         the timestep, counted from 0 (default 0)\n";

const char* const kCaptureText =
    "Usage: quorvel capture GRIDFILE -o DIR [--png] [VIEW OPTIONS]\n"
    "                       [--export-streamlines FILE] [--timesteps A:B] [--jobs N]\n"
    "                       [DATA SET OPTIONS]\n"
    "       quorvel capture GRIDFILE -o FILE.mp4 [--fps N] [VIEW OPTIONS]\n"
    "                       [--timesteps A:B] [--jobs N] [DATA SET OPTIONS]\n"
    "\n"
    "Writes video00.bmp, video01.bmp, ... into DIR, one frame per timestep, without\n"
    "a display, or the frames as one H.264 video FILE.mp4, named so only once\n"
    "complete.\n"
    "  -o DIR|FILE.mp4      the folder, made when missing, or the video\n"
    "  --png                PNG frames instead of BMP\n"
    "  --fps N              frames a second of the video (default 25)\n"
    "  --timesteps A:B      only the frames of timesteps A up to B (A included, B not),\n"
    "                       named by their timestep, so that the tasks of a job array\n"
    "                       can share a long series\n"
    "  --jobs N             compose N frames at once (default: one per core), with the\n"
    "                       same files as one\n"
    "  --coherent           each frame re-seeds its streamlines from the frame before,\n"
    "                       so that they change only where the flow does\n";

const char* const kExportText =
    "  --export-streamlines FILE   (--mode euler, rk, pathlines or streaklines) also\n"
    "                       writes the lines drawn as data: FILE.csv a table (line,\n"
    "                       sample, x, y, status, and t for pathlines and\n"
    "                       streaklines), FILE.vtk VTK polydata; capture writes\n"
    "                       FILE00.csv, FILE01.csv, ... numbered as its frames\n"
    "Work over a second reports its progress; Ctrl-C stops it without leaving a\n"
    "partial image.\n";

const char* const kConvertText =
    "Usage: quorvel convert FILE.nc -o OUT.gri [DATA SET OPTIONS]\n"
    "\n"
    "Writes the NetCDF data set as OUT.gri with OUT0000.dat, OUT0001.dat, ...\n"
    "  -o OUT.gri           the grid file to write\n";

const char* const kInfoText =
    "Usage: quorvel info FILE... [DATA SET OPTIONS]\n"
    "\n"
    "Prints the data set as the viewer reads it: the grid, the velocity, the fields,\n"
    "the levels and the date of every timestep.\n";

const char* const kDataSetOptions =
    "Data set options:\n"
    "  --reverse-bytes      the files hold their values in reversed byte order\n"
    "  --swap-xy            exchange x and y of the grid and of the velocity\n"
    "  --u VAR  --v VAR     the NetCDF variables of the velocity (default: found by\n"
    "                       standard_name, or named u/v or U/V)\n"
    "  --fields A,B,...     the NetCDF variables shown as additional fields, in order\n"
    "                       (default: every other variable on the grid)\n"
    "  --level K            the vertical level of 3-D NetCDF variables (default: the\n"
    "                       level nearest the surface)\n"
    "  --group PATH         the NetCDF-4 group the variables are read from (default:\n"
    "                       the root group, or the first group with a velocity)\n";

const char* const kViewOptions =
    "View options:\n"
    "  --mode grid|arrows|euler|rk|pathlines|streaklines   what the window draws\n"
    "                       (default grid)\n"
    "  --size WxH           outer window size in pixels (default 614x518)\n"
    "  --supersample        2x2 supersampling\n"
    "  --background         colour the background (see --field)\n"
    "  --fixed-arrows       arrows of one length\n"
    "  --glyphs             draw streamlines as glyphs\n"
    "  --seed X,Y           start the streamlines at this window pixel (euler, rk)\n"
    "  --seed-at X,Y        a seed of pathlines and streaklines, in grid coordinates\n"
    "                       (repeatable)\n"
    "  --rake X1,Y1,X2,Y2,N N seeds evenly from (X1,Y1) to (X2,Y2)\n"
    "  --from-timestep A    release the particles at timestep A (default 0); the frame\n"
    "                       of timestep B shows them up to B's time\n"
    "  --dt V  --dsep V  --dtest V  --glyph-size V   streamline parameters (default:\n"
    "                       suited to the grid, about 30 streamlines across it)\n"
    "  --field N|speed      colour the background by additional field N (default 1)\n"
    "                       or by the speed |v|\n"
    "  --colormap default|viridis|cividis|balance   the background's colours\n"
    "                       (default: the three colours, low at the minimum, medium\n"
    "                       at 0, high at the maximum; viridis and cividis run from\n"
    "                       the minimum to the maximum, balance is symmetric about 0)\n"
    "  --range MIN,MAX      the values the colours span; beyond them, the colours of\n"
    "                       the ends (default: the field's range in each timestep)\n"
    "  --hold-scale         keep the widest background range seen (capture)\n"
    "  --line-colour black|speed|N   colour the streamlines by the speed or by field N\n"
    "                       through the colour map (default black)\n"
    "  --antialias          antialiased streamlines\n"
    "  --line-width V       streamline width in window pixels (default 1)\n"
    "  --fill               fill the regions the streamlines leave empty\n"
    "  --y-up, --y-down     y grows upwards or downwards (default: north up for\n"
    "                       longitude/latitude data, downwards otherwise)\n"
    "  --smooth             colour the background by the field interpolated inside\n"
    "                       each cell\n"
    "  --stamp-time         write \"Timestep k of n, t = ...\" into each frame\n"
    "  --axes               a frame of axes with ticks in the grid's coordinates\n";

// The name a command is called by; empty for the viewer and the others.
QString CommandName(TCommandKind command) {
    switch (command) {
    case TCommandKind::Render:
        return kRenderCommand;
    case TCommandKind::Capture:
        return kCaptureCommand;
    case TCommandKind::Convert:
        return kConvertCommand;
    case TCommandKind::Info:
        return kInfoCommand;
    case TCommandKind::Interactive:
    case TCommandKind::Help:
    case TCommandKind::Version:
        break;
    }
    return {};
}

// The command that arguments start with; the viewer when none.
TCommandKind CommandOf(const QStringList& arguments) {
    for (const TCommandKind kind :
         {TCommandKind::Render, TCommandKind::Capture, TCommandKind::Convert, TCommandKind::Info})
        if (!arguments.isEmpty() && arguments.constFirst() == CommandName(kind)) return kind;
    return TCommandKind::Interactive;
}

}  // namespace

QString UsageText(TCommandKind command) {
    const auto text = [](std::initializer_list<const char*> parts) {
        QString joined;
        for (const char* part : parts) joined += QString::fromUtf8(part);
        return joined;
    };
    switch (command) {
    case TCommandKind::Render:
        return text({kRenderText, kExportText, "\n", kViewOptions, kDataSetOptions});
    case TCommandKind::Capture:
        return text({kCaptureText, kExportText, "\n", kViewOptions, kDataSetOptions});
    case TCommandKind::Convert:
        return text({kConvertText, "\n", kDataSetOptions});
    case TCommandKind::Info:
        return text({kInfoText, "\n", kDataSetOptions});
    case TCommandKind::Interactive:
    case TCommandKind::Help:
    case TCommandKind::Version:
        break;
    }
    return text({kSynopsis, "\n", kViewerText,
                 "render, capture, convert and info: see quorvel COMMAND --help.\n\n", kDataSetOptions,
                 kViewOptions});
}

std::string UsageErrorText(const QStringList& arguments, const std::string& message) {
    const QString name = CommandName(CommandOf(arguments));
    const QString help = name.isEmpty() ? QStringLiteral("quorvel --help") : QStringLiteral("quorvel ") + name + QStringLiteral(" --help");
    return "quorvel: " + message + "\nSee " + help.toStdString() + " for the options.\n";
}

TCommandLine ParseCommandLine(const QStringList& arguments) {
    const auto only = [](TCommandKind kind) {
        TCommandLine command;
        command.Command = kind;
        return command;
    };
    // Help and version win wherever they stand among the options.
    const QStringList options = arguments.mid(0, arguments.indexOf(kEndOfOptions));
    if (options.contains(QStringLiteral("--help")) || options.contains(QStringLiteral("-h"))) {
        TCommandLine help = only(TCommandKind::Help);
        help.HelpFor = CommandOf(arguments);
        return help;
    }
    if (options.contains(QStringLiteral("--version"))) return only(TCommandKind::Version);
    TArgumentReader reader(arguments);
    const TCommandKind kind = CommandOf(arguments);
    if (kind == TCommandKind::Interactive) return ParseInteractive(reader);
    reader.Take();  // the command's name
    if (kind == TCommandKind::Convert || kind == TCommandKind::Info)
        return ParseDataSetCommand(kind, CommandName(kind), reader);
    return ParseBatchCommand(kind, reader);
}

void RenderFrame(const TCommandLine& command, std::ostream& warnings) {
    const std::shared_ptr<const TDataSource> source = OpenCommandDataSet(command);
    RequireTimesteps(*source, command);
    const std::size_t count = source->TimestepCount();
    if (static_cast<std::size_t>(command.Timestep) >= count)
        Refuse(QStringLiteral("Timestep %1 does not exist: %2 has %3 %4")
                   .arg(command.Timestep)
                   .arg(command.GridFile)
                   .arg(count)
                   .arg(TimestepsOf(*source)));
    CheckField(source->Grid(), command.View);
    TFrameRequest request = ViewRequest(source->Grid(), command.View);
    LabelRequest(request, command.View, *source);
    AttachSeries(request, command, source);
    WarnAboutParameters(command.View, request.Settings, warnings);
    ShowTimestep(request, command.View, *source, command.Timestep);
    const TFrameCaches caches{.Placed = PlacedFor(command)};
    TProgressLine line(warnings);
    const std::optional<QImage> frame =
        ComposeWatched(request, caches, [&](const std::string& work) { line.Show("Rendering: " + work); });
    line.End();
    if (!frame)
        throw EInterrupted("Interrupted: " + command.Output.toStdString() + " was not written");
    SaveFrame(*frame, command.Output);
    if (caches.Placed) ExportPlaced(*caches.Placed, command.ExportStreamlines);
}

int CaptureFrames(const TCommandLine& command, std::ostream& progress) {
    const std::shared_ptr<const TDataSource> source = OpenCommandDataSet(command);
    RequireTimesteps(*source, command);
    const bool toVideo = IsVideoFile(command.Output);
    PrepareCaptureOutput(command.Output, toVideo);
    const QString suffix = QString::fromLatin1(command.Png ? kPngSuffix : kBitmapSuffix);
    const TFrameSpan span = SpanOf(command, *source);

    // One request follows the timesteps, as a window follows the track bar,
    // so that what it keeps from earlier timesteps (the largest velocity)
    // shapes the later frames too.
    CheckField(source->Grid(), command.View);
    TFrameRequest request = ViewRequest(source->Grid(), command.View);
    LabelRequest(request, command.View, *source);
    AttachSeries(request, command, source);
    WarnAboutParameters(command.View, request.Settings, progress);
    TProgressLine line(progress);
    std::optional<TVideoFile> video;
    try {
        if (toVideo) video.emplace(command.Output, command.Fps);
        WriteTimeline(request, command, *source, span, suffix, line, video ? &*video : nullptr);
        if (video) video->Finish();
    } catch (...) {
        // The progress line ends before the message that follows it.
        line.End();
        throw;
    }
    line.End();
    // The frames beyond a span are other tasks' of the same series.
    if (!command.Timesteps && !toVideo) WarnAboutEarlierFrames(command.Output, span.Count(), suffix, progress);
    return span.Count();
}

bool DisplayMayBeAvailable() {
    // Looks at the environment without connecting to anything, so true means no more than that an
    // attempt is worthwhile. QT_QPA_PLATFORM counts because it can select a Qt platform that needs
    // no display, such as offscreen. A variable set to empty text counts as unset.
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
    // The files as they are: the wrap column is the viewer's, not the data set's.
    return static_cast<int>(ConvertDataSource(Unwrapped(*source), ToFileName(command.Output)).size());
}

void WriteDataSetInfo(const TCommandLine& command, std::ostream& out) {
    out << DescribeDataSet(*OpenCommandDataSet(command));
}

QStringList DataSetFiles(const TCommandLine& command) {
    if (!command.GridFiles.isEmpty()) return command.GridFiles;
    return {command.GridFile};
}

namespace {

// Render, capture, convert or info, raising what fails.
void RunDataSetCommand(const TCommandLine& command, std::ostream& out, std::ostream& err) {
    if (command.Command == TCommandKind::Render) {
        RenderFrame(command, err);
    } else if (command.Command == TCommandKind::Capture) {
        CaptureFrames(command, err);
    } else if (command.Command == TCommandKind::Info) {
        WriteDataSetInfo(command, out);
    } else {
        const int written = ConvertDataSet(command);
        out << "Wrote " << command.Output.toStdString() << " and " << written << " timestep files\n";
    }
}

}  // namespace

int RunBatchCommand(const TCommandLine& command, std::ostream& out, std::ostream& err) {
    switch (command.Command) {
    case TCommandKind::Help:
        WriteHelp(command, out);
        return kExitSuccess;
    case TCommandKind::Version:
        out << "quorvel " << kQuorvelVersion << '\n';
        return kExitSuccess;
    case TCommandKind::Interactive:
        return kExitUsage;
    case TCommandKind::Render:
    case TCommandKind::Capture:
    case TCommandKind::Convert:
    case TCommandKind::Info:
        break;
    }
    // Opening and loading a data set stop at Ctrl-C as composing does.
    WatchLoadStop(BatchInterruptFlag());
    try {
        RunDataSetCommand(command, out, err);
    } catch (const EInterrupted& interrupted) {
        err << "quorvel: " << interrupted.what() << '\n';
        return kExitInterrupted;
    } catch (const ELoadStopped& stopped) {
        err << "quorvel: " << stopped.what() << '\n';
        return kExitInterrupted;
    } catch (const std::exception& error) {
        err << "quorvel: " << error.what() << '\n';
        return kExitFailure;
    }
    return kExitSuccess;
}
