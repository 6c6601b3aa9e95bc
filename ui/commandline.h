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
#include "ui/commandframes.h"
#include "ui/commandoptions.h"

// Parses the arguments after the program name. Raises EQuorvelError with a
// one-line English message for anything it does not accept.
TCommandLine ParseCommandLine(const QStringList& arguments);

// What --help prints: the options of command, or (Interactive) the
// synopsis of every command with the viewer's options.
QString UsageText(TCommandKind command = TCommandKind::Interactive);
// What a bad command line prints: its one-line reason and where to read the
// options of the command it began ("See quorvel render --help ...").
std::string UsageErrorText(const QStringList& arguments, const std::string& message);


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
