#pragma once
// Placed streamlines written to a file, as File > Export Streamlines… and
// the --export-streamlines option of render and capture write them: the
// format follows the file name's extension (view/streamlineexport.h), and
// the file is written completely or not at all (ui/filewrite.h).

#include <QString>

#include "streamlines/ess.h"
#include "streamlines/pathlines.h"
#include "view/streamlineexport.h"

// Writes engine's streamlines to path. Raises EQuorvelError for a name that
// ends in neither .csv nor .vtk (before anything is written) and for a file
// that cannot be written.
void SaveStreamlines(const TIntegrator& engine, const QString& path);
// The same for pathlines or streaklines, each sample with its time.
void SaveStreamlines(const TTimedLines& traced, const QString& path);

// The streamline file of frame `position` of a capture: the number, with at
// least two digits as the frames have, inserted before the extension:
// "lines.csv", 3 -> "lines03.csv"; "out/run.vtk", 12 -> "out/run12.vtk".
QString NumberedStreamlineFile(const QString& path, int position);

// "12 streamlines (3456 samples) written to /path/lines.csv"
QString StreamlinesWrittenMessage(const TIntegrator& engine, const QString& path);
// "12 lines (3456 samples) written to /path/lines.csv"
QString LinesWrittenMessage(const TStreamlineList& lines, const QString& path);
