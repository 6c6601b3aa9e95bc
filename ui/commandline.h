#pragma once
// The program's command line:
//   quorvel [GRIDFILE] [data set options] [--no-settings] [view options]
//   quorvel render GRIDFILE -o FRAME.png|FRAME.bmp [view options] [--timestep N]
//                  [--export-streamlines FILE.csv|FILE.vtk]
//   quorvel capture GRIDFILE -o DIR [view options] [--png] [--export-streamlines FILE]
//                   [--timesteps A:B] [--jobs N]
//   quorvel capture GRIDFILE -o FILE.mp4 [--fps N] [view options] ...
//   quorvel convert FILE.nc -o OUT.gri [data set options]
//   quorvel info FILE... [data set options]
//   quorvel --help | --version
// GRIDFILE may also be a NetCDF file, or several NetCDF files (or a
// pattern) read as one data set; --u, --v, --fields, --level and --group
// choose what is read from them.
// render and capture compose frames exactly as a visualisation window of the
// given outer size would show them, without a display.

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <iosfwd>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "dataset/datasource.h"
#include "dataset/netcdf.h"
#include "dataset/vis.h"
#include "ui/batchwatch.h"  // the interrupt of render and capture
#include "ui/videofile.h"
#include "view/framerequest.h"
#include "view/streamlineexport.h"

enum class TCommandKind { Interactive, Render, Capture, Convert, Info, Help, Version };

// How a headless view is set up; unset values keep a new window's defaults.
struct TViewOptions {
    TDisplayMode Mode = TDisplayMode::DataGrid;
    QSize Size{614, 518};        // outer W x H
    bool SuperSample = false;    // 2x2SS Antialiasing
    bool Background = false;     // Background/Enable
    bool FixedArrows = false;    // Variable Arrow Length off
    bool Glyphs = false;         // Glyph Mapping
    std::optional<QPoint> Seed;  // window pixel of a Ctrl-click seed
    std::optional<float> Dt;
    std::optional<float> DSep;
    std::optional<float> DTest;
    std::optional<float> GlyphSize;
    std::optional<bool> YUp;          // Y Axis Up; unset: north up for geographic data only
    // Background field (view/backgroundfield.h); unset: the data set's default.
    std::optional<int32_t> Field;
    bool HoldScale = false;           // the widest background range over the timesteps
    bool Fill = false;                // Fill Empty Regions
    bool StampTime = false;           // "Timestep k of n, t = ..." in each frame
    bool Smooth = false;              // Smooth Background
    TColourMap ColourMap = TColourMap::Blend;  // Colour Map
    std::optional<TValueRange> Range;          // Set Range
    int32_t LineColour = kPlainLines;          // what colours the streamlines
    bool Antialias = false;                    // antialiased streamlines
    std::optional<float> LineWidth;            // window pixels
    bool Axes = false;                         // Axes
    // Pathlines and streaklines: their seeds (grid coordinates, from
    // --seed-at and --rake) and the timestep they are released at.
    std::vector<TVector2> ParticleSeeds;
    int32_t ReleaseTimestep = 0;
    // Coherent animation: each frame re-seeds from the streamlines of the
    // one before (capture; the first window's menu item).
    bool Coherent = false;
};

struct TCommandLine {
    TCommandKind Command = TCommandKind::Interactive;
    QString GridFile;  // the first data set file; empty: none given (interactive only)
    QStringList GridFiles;  // every data set file given, GridFile first
    // Help: the command whose options are asked for (Interactive: all of them).
    TCommandKind HelpFor = TCommandKind::Interactive;
    QString Output;    // render: the frame file; capture: the folder; convert: the grid file
    int Timestep = 0;  // render
    // capture: the frames of timesteps First up to, not including, End
    // (none: all of them), named by their timestep.
    std::optional<std::pair<int, int>> Timesteps;
    // capture: how many frames are composed at once; 0: one per core.
    int Jobs = 0;
    // capture -o FILE.mp4: frames per second of the video.
    int Fps = kDefaultVideoFps;
    bool Png = false;  // capture: PNG instead of BMP frames
    // render and capture: where the placed streamlines are written (.csv or
    // .vtk); capture numbers one file per frame (NumberedStreamlineFile).
    // Empty: nowhere.
    QString ExportStreamlines;
    bool Reverse = false;
    bool Hurricane = false;
    TNetCDFOptions NetCDF;    // what a NetCDF file is read with
    bool NoSettings = false;  // interactive: remember nothing between runs
    TViewOptions View;
};

// Parses the arguments after the program name. Raises EQuorvelError with a
// one-line English message for anything it does not accept.
TCommandLine ParseCommandLine(const QStringList& arguments);

// What --help prints: the options of command, or (Interactive) the
// synopsis of every command with the viewer's options.
QString UsageText(TCommandKind command = TCommandKind::Interactive);
// What a bad command line prints: its one-line reason and where to read the
// options of the command it began ("See quorvel render --help ...").
std::string UsageErrorText(const QStringList& arguments, const std::string& message);

// The settings the view options choose, over the settings a window takes
// when it gets grid with these bounds (streamline parameters suited to it,
// the grid's default background field).
TFrameSettings SettingsOf(const TViewOptions& view, const TGridData& grid, const TGridBounds& bounds);
// A request for the frames of grid as a window of the options' outer size
// shows them: the grid placed and fitted, the settings and the seed set, no
// timestep yet. Raises for a grid the window would refuse.
TFrameRequest ViewRequest(const TGridData& grid, const TViewOptions& view);

// Makes data, timestep of source, the one request shows: its ranges,
// random stream and stamp, and with a held scale the widest background
// range so far.
void ShowLoaded(TFrameRequest& request, const TViewOptions& view, const TDataSource& source, int timestep,
                TDataSet data);
// Makes timestep the one request shows, loading it; an index beyond the
// timesteps shows none, as a window does before its first timestep.
void ShowTimestep(TFrameRequest& request, const TViewOptions& view, const TDataSource& source, int timestep);

// A holder for the streamlines of the frames when they are exported, or
// when a coherent animation seeds each frame from them; null otherwise.
std::shared_ptr<TPlacedStreamlines> PlacedFor(const TCommandLine& command);
// Writes the streamlines a frame was drawn with, kept in holder, to path.
void ExportPlaced(const TPlacedStreamlines& holder, const QString& path);

// Writes the frame of render's timestep to its output file; a warning about
// its parameters, and the progress of work that takes longer than a second,
// go to warnings.
void RenderFrame(const TCommandLine& command, std::ostream& warnings);
// Writes one frame per timestep into capture's folder, reporting progress
// (a line that ends before any error) and warnings on progress; warns about
// higher-numbered frames an earlier capture left there. Returns the number
// of frames written.
int CaptureFrames(const TCommandLine& command, std::ostream& progress);
// Writes the data set as our own grid file and timestep files beside it;
// returns the number of timestep files written.
int ConvertDataSet(const TCommandLine& command);
// Writes what the viewer reads from info's files (DescribeDataSet).
void WriteDataSetInfo(const TCommandLine& command, std::ostream& out);
// The files of the data set the command opens: GridFiles, or GridFile alone.
QStringList DataSetFiles(const TCommandLine& command);

// Whether the viewer can hope to open its windows: a display is named
// (DISPLAY or WAYLAND_DISPLAY), or Qt is told which platform to use
// (QT_QPA_PLATFORM).
bool DisplayMayBeAvailable();
// What the viewer says when there is none, and the advice that follows:
// the frames can be written without a display.
std::string NoDisplayMessage();
std::string NoDisplayAdvice();

// Exit codes.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;  // as a shell reports a command ended by Ctrl-C

// Runs a command that needs no window of its own (help, version, render,
// capture, convert, info), writing to out and err; an application object must exist for
// render and capture. Returns the exit code: kExitInterrupted, with a message
// of what was written, when render or capture were interrupted.
int RunBatchCommand(const TCommandLine& command, std::ostream& out, std::ostream& err);
