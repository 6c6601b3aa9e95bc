#pragma once
// Composes frames from frame requests: the white frame, the layer of the
// request's display mode (the data grid; the background with the arrow plot
// or the streamlines), and the reduction of a supersampled frame. It reads
// nothing but its request and draws with QImage and QPainter only, so a frame
// can be composed on any thread; a placement control, when given, lets
// another thread stop a long streamline placement and watch its progress.
// The caches handed beside the request (render/framecaches.h) make frames
// sooner, never different, and the streamlines a frame is drawn with are
// left in their Placed holder, when they have one.
//
// Frames are QImage::Format_BGR888 (see render/frame.h). The raw frame is
// k*W x k*H; Compose reduces it to W x H by averaging each 2 x 2 block.
//
// On an axis-aligned rectilinear grid a pixel's base grid point comes from
// the index maps (view/gridmaps.h). On any other grid, and for the smooth
// background, it comes from the cell raster (dataset/cellraster.h): a pixel
// in no cell is grey like one outside the grid, and the streamline engine
// works through the grid's cells.

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dataset/cellraster.h"
#include "streamlines/control.h"
#include "render/colours.h"
#include "render/framecaches.h"
#include "render/keptbackground.h"
#include "view/framerequest.h"
#include "view/streamlineexport.h"

// What a streamline frame says when its seeds started nothing: no random
// seed (after the first, further ones) started a streamline, or the clicked
// one did not and the streamlines come from random seeds.
inline constexpr const char* kNoStreamlineHereText = "No streamline could be started here";
inline constexpr const char* kNoStreamlineAtClickText =
    "No streamline could be started at the clicked point; seeded elsewhere";

// Integrator kinds handed to DrawStreamlines.
inline constexpr uint8_t kEulerKind = 0;
inline constexpr uint8_t kRungeKuttaKind = 1;

class TFrameRenderer {
public:
    // Request and control must outlive the renderer; control may be null.
    explicit TFrameRenderer(const TFrameRequest& request, TPlacementControl* control = nullptr)
        : FRequest(request), FControl(control) {}
    // The same, drawn with the caches of the window (or series) the frame is for.
    TFrameRenderer(const TFrameRequest& request, TFrameCaches caches, TPlacementControl* control = nullptr)
        : FRequest(request), FCaches(std::move(caches)), FControl(control) {}

    QImage Compose() const;     // W x H
    QImage ComposeRaw() const;  // k*W x k*H
    // Build, in the request's survey, what the frames of its view share and
    // would build when first asked, so that frames composed side by side
    // find it made rather than each wait for it or build it again: the
    // grid's cells and the cell raster of the frame's size; the cells and
    // their search index, where the frames trace lines through them. The two
    // may run at once, on renderers of their own. Neither reads the
    // request's timestep; without a survey in the request nothing is shared.
    void BuildSharedRaster() const;
    void BuildSharedIndex() const;
    // True once the control asked the composition to stop: the frame it
    // returns (or returned) is incomplete and must not be shown or saved.
    bool Cancelled() const;

    // The layers, each drawn into a frame of any size through the request's
    // grid-to-frame transform.
    void DrawBackground(QImage& Bitmap) const;
    void DrawDataGrid(QImage& Bitmap) const;
    void DrawArrowPlot(QImage& Bitmap, int32_t AreaSize) const;
    void DrawStreamlines(QImage& Bitmap, uint8_t Kind, bool UseClickSeed) const;
    // The pathlines or streaklines of the request's seeds up to its timestep.
    void DrawParticleLines(QImage& Bitmap, TDisplayMode Mode) const;

    // True when the background is switched on and the grid holds its field.
    bool BackgroundColoured() const;
    // True in a streamline mode whose streamlines a field of the grid colours.
    bool LinesColoured() const;
    // The values the streamlines' colours span: the background's scale when
    // they show its field, else their field's extent as the map spans it.
    TValueRange LineScale() const;
    // The values the background's colours span: the fixed range, else the
    // request's scale, else the field's extent in the timestep, made the
    // span of the colour map (ColourSpan).
    TValueRange BackgroundScale() const;

private:
    void DrawLayer(QImage& frame) const;
    // The survey of the request's grid: the request's own, else made here once.
    const std::shared_ptr<const TGridSurvey>& Survey() const;
    // True when pixels find their cells through the cell raster.
    bool ThroughCells() const;
    // The cell raster of a frame the size of Bitmap, kept for the layers
    // drawn after the background.
    const TCellRaster& Raster(const QImage& Bitmap, bool WithLocal) const;
    void DrawCellBackground(QImage& Bitmap) const;
    // The arrow of grid point Point in the area of Side frame pixels centred
    // on Centre; none without data or direction. YSign mirrors y for a frame
    // with y up.
    void DrawAreaArrow(QPainter& Canvas, TPoint Centre, TPoint Point, int64_t Side, float YSign) const;
    // Draws the background of Bitmap on another thread.
    std::future<void> StartBackground(QImage& Bitmap) const;
    // The seed under the clicked pixel, or a random one, of a frame the size of Bitmap.
    TSeedPoint SeedFor(const QImage& Bitmap, bool UseClickSeed, TFrameRandom& random) const;
    // The placement of a frame the size of Bitmap (a null engine when it was
    // stopped) and what the frame must say about it, if anything.
    struct TPlacement {
        std::shared_ptr<TIntegrator> Engine;
        std::string Notice;
    };
    TPlacement PlaceStreamlines(const QImage& Bitmap, uint8_t Kind, bool UseClickSeed) const;
    // The integrator and the index rectangle of a frame's placements.
    struct TEngineSetup {
        uint8_t Kind;
        TPoint IndexMin, IndexMax;
    };
    std::shared_ptr<TIntegrator> NewEngine(const TEngineSetup& Setup) const;
    // Coherent animation: the request's seeds of the frame before start the
    // first streamlines; Engine starts afresh when none of them is free any
    // more. False when the placement was stopped.
    bool PlaceCoherentSeeds(std::shared_ptr<TIntegrator>& Engine, const TEngineSetup& Setup) const;
    // Further random seeds after a first streamline too short to seed any
    // other; false when the placement was stopped.
    bool PlaceFallbackSeeds(TIntegrator& Engine, const QImage& Bitmap, TFrameRandom& Random) const;
    void PaintBackground(QImage& Bitmap) const;
    // Streamlines coloured by a field, antialiased or of another width than
    // one window pixel, through QPainter.
    void DrawStyledStreamlines(QImage& Bitmap, const TIntegrator& engine) const;
    // Draws lines in the streamline colour, as lines or glyphs.
    void PaintLines(QImage& Bitmap, const TStreamlineList& lines) const;
    std::shared_ptr<const TTimedLines> TraceParticles(TDisplayMode Mode) const;
    // A small ring around every seed of pathlines and streaklines.
    void PaintSeedMarks(QImage& Bitmap) const;
    TKeptBackground::TKey BackgroundKey(const QImage& Bitmap) const;

    const TFrameRequest& FRequest;
    const TFrameCaches FCaches;
    TPlacementControl* FControl;
    mutable std::shared_ptr<const TGridSurvey> FSurvey;
    mutable std::optional<bool> FThroughCells;
    mutable std::shared_ptr<const TCellRaster> FRaster;
};

// True when the streamlines are drawn otherwise than in one colour, one
// window pixel wide, without antialiasing.
bool StyledLines(const TFrameSettings& settings);

// One arrow of the arrow plot, centred on Position (frame pixels), along V,
// Length frame pixels long, in Colour.
void DrawArrow(QPainter& Canvas, TPoint Position, TVector2 V, float Length, TColor Colour);
