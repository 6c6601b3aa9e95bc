#pragma once
// How render and capture lay out the frames a command line asks for: the
// request a window of the options' size would build, the timestep it shows
// and where its streamlines are kept.

#include <QString>

#include <memory>

#include "dataset/datasource.h"
#include "dataset/vis.h"
#include "render/framecaches.h"
#include "ui/commandoptions.h"
#include "view/framerequest.h"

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
// Makes timestep the one request shows, loading it (into an array of
// arrays, when given); an index beyond the timesteps shows none, as a window
// does before its first timestep.
void ShowTimestep(TFrameRequest& request, const TViewOptions& view, const TDataSource& source, int timestep,
                  TTimestepArrays* arrays = nullptr);

// A holder for the streamlines of the frames when they are exported, or
// when a coherent animation seeds each frame from them; null otherwise.
std::shared_ptr<TPlacedStreamlines> PlacedFor(const TCommandLine& command);
// Writes the streamlines a frame was drawn with, kept in holder, to path.
void ExportPlaced(const TPlacedStreamlines& holder, const QString& path);
