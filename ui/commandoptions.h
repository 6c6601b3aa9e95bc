#pragma once
// What a command line asks for: the command, its data set and the view its
// frames are laid out in. ui/commandline.h reads it from the arguments.

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dataset/netcdf.h"
#include "dataset/vis.h"
#include "ui/videofile.h"
#include "view/framerequest.h"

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
