#pragma once
// Everything one frame depends on, as one value: the grid and the timestep
// (shared, immutable arrays), the view, the data ranges, the display mode,
// colours and parameters, and the seed of a Ctrl-click. A request is built
// once and never changed, so a frame can be composed from it on any thread
// while the window it came from goes on changing its own state. Nothing in
// it is written to: what a window keeps for its renderer from frame to frame
// (the background layer, placement memory, where the streamlines drawn go)
// travels beside the request, not in it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataset/vis.h"
#include "geometry/matrix.h"
#include "streamlines/ess.h"
#include "streamlines/pathlines.h"
#include "view/backgroundfield.h"
#include "view/colourmap.h"
#include "view/dataranges.h"
#include "view/framerandom.h"
#include "view/gridsurvey.h"
#include "view/viewstate.h"

enum class TDisplayMode { DataGrid, ArrowPlot, Euler, RungeKutta, Pathlines, Streaklines };

// Streamlines in the one streamline colour, not coloured by a field.
inline constexpr int32_t kPlainLines = -1;

inline bool IsStreamlineMode(TDisplayMode mode) {
    return mode == TDisplayMode::Euler || mode == TDisplayMode::RungeKutta;
}

// The modes that follow particles through the timesteps (streamlines/pathlines.h).
inline bool IsParticleMode(TDisplayMode mode) {
    return mode == TDisplayMode::Pathlines || mode == TDisplayMode::Streaklines;
}

// How a view draws: what a window's menu sets, with a new window's defaults.
struct TFrameSettings {
    TDisplayMode Mode = TDisplayMode::DataGrid;
    bool Background = false;           // colour the background by BackgroundField
    bool VariableArrowLength = true;
    bool GlyphMapping = false;
    TColor LowColor = kLimeColor;
    TColor MediumColor = kYellowColor;
    TColor HighColor = kRedColor;
    TColor ArrowColor = kBlackColor;
    TColor StreamlineColor = kBlackColor;
    float ArrowAreaSize = 20.0f;  // window pixels
    float Dt = 0.1f;              // grid units
    float DSep = 0.8f;
    float DTest = 0.5f;
    float GlyphSize = 0.3f;  // relative to dt
    int32_t BackgroundField = kFirstField;  // see view/backgroundfield.h
    // After the placement from one seed, further placements from seeds in
    // the regions its streamlines left empty.
    bool FillEmptyRegions = false;
    // Colour every background pixel by the field interpolated inside its
    // cell, instead of by the value at the cell's base grid point.
    bool SmoothBackground = false;
    // The colours of the background and its colour bar (view/colourmap.h).
    TColourMap ColourMap = TColourMap::Blend;
    // What colours the streamlines: kPlainLines, or a background field
    // (view/backgroundfield.h) through the colour map and the background's
    // scale (the field's own extent when the background shows another).
    int32_t LineColourField = kPlainLines;
    bool AntialiasLines = false;
    // A frame of axes round the grid with ticks in grid coordinates.
    bool Axes = false;
    float LineWidth = 1.0f;  // window pixels
    // A range the user fixed for the background's colours, over any held or
    // shown one: values beyond it take the colours of its ends.
    std::optional<TValueRange> FixedRange;
};

struct TFrameRequest {
    TGridData Grid;           // shares the points
    TDataSet Data;            // shares the timestep's values; may be empty
    bool GridSet = false;     // without a grid the frame stays white
    // The survey of Grid (SurveyGrid); null: the renderer surveys the grid itself.
    std::shared_ptr<const TGridSurvey> Survey;
    TViewState View;          // transforms and W x H
    int32_t SuperSampleFactor = 1;  // k: the raw frame is k*W x k*H
    TDataRanges Ranges;
    TFrameSettings Settings;
    // Window pixel of a Ctrl-click: the frame then holds the streamline
    // layer alone, seeded at the grid point under it.
    std::optional<TPoint> ClickSeed;
    // Pathlines and streaklines: the data set's timesteps, the one Data holds
    // (its index in Series), the timestep the particles are released at and
    // their seeds (grid coordinates). A frame of a timestep before the
    // release shows no particles.
    std::shared_ptr<const TTimeSeries> Series;
    int32_t Timestep = 0;
    int32_t ReleaseTimestep = 0;
    std::vector<TVector2> ParticleSeeds;
    // Coherent animation: the seeds of the streamlines of the frame before, in
    // the order they were placed; each still free starts a streamline before
    // the gaps are filled as usual. Null or empty: the frame seeds itself.
    std::shared_ptr<const std::vector<TSeedPoint>> CoherentSeeds;
    // Where the generator of the frame's random choices starts
    // (FrameRandomSeed of the window and the timestep).
    uint32_t RandomStream = kDefaultFrameSeed;
    // The range the background's colours span; without one, the range of the
    // background field in Data.
    std::optional<TValueRange> BackgroundScale;
    // The part of W x H (window pixels from the top-left) that the window
    // shows; the colour bar and the stamp are placed inside it. Zero: all of it.
    int32_t VisibleWidth = 0;
    int32_t VisibleHeight = 0;
    // The colour bar's title (BackgroundTitle); empty: the three-colour
    // blend's bar has none and a colour map's bar names the field
    // (BackgroundFieldName).
    std::string ScaleTitle;
    // The same of the field the streamlines are coloured by.
    std::string LineScaleTitle;
    // The grid's x are longitudes and its y latitudes: the axes read °E, °N.
    bool Geographic = false;
    // A line of text stamped into the frame's bottom-left corner; empty: none.
    std::string Stamp;
};
