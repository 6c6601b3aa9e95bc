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
#include "streamlines/pathlines.h"
#include "streamlines/tracesample.h"
#include "view/backgroundfield.h"
#include "view/colourmap.h"
#include "view/dataranges.h"
#include "view/framerandom.h"
#include "view/framesettings.h"
#include "view/gridsurvey.h"
#include "view/viewstate.h"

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
