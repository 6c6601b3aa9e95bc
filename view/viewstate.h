#pragma once
// What a view of a grid shows, and every change the user can make to it,
// without a window: the grid's bounding box, the four transforms and the
// W x H pixel extent they are laid over.
//
// Spaces and the matrices between them:
//   grid coordinates --FGridToUnit--> unit square --FView--> view
//   --FUnitToScreen--> window pixels --FSuperSample--> frame pixels.
// The unit square is 1 long on the grid's longer side; FView is the user's
// zoom and pan (the identity shows the whole grid); FUnitToScreen scales by
// the fitted factor s with view (0, 0) at the top-left pixel and y pointing
// down; FSuperSample is 2 while frames are supersampled, else 1.
//
// A plain value: copies are independent, so a frame request takes one and
// the window goes on changing its own. Operations that would leave an
// infinity or a division by zero behind raise EQuorvelError and change nothing.

#include <cstddef>
#include <cstdint>

#include "dataset/vis.h"
#include "geometry/matrix.h"

// Bounding box of the x and y of a grid's points.
struct TGridBounds {
    float MinX = 0;
    float MaxX = 0;
    float MinY = 0;
    float MaxY = 0;
};

// Grid points the header announces, bounded by the points actually held.
std::size_t UsablePointCount(const TGridData& grid);
// The bounding box of those points; all zero for a grid without points.
TGridBounds GridBoundsOf(const TGridData& grid);

// A rectangle of window pixels as the zoom takes it: left, top, right, bottom.
struct TPixelRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TPixelRect&) const = default;
};

// The four pan directions of the arrow keys: the visible region moves the
// way the arrow points.
enum class TPanDirection { Left, Up, Right, Down };

inline constexpr const char* kNoPointsMessage = "The grid has no points.";
// Added to the refusal of a grid whose coordinates are not finite or whose
// extent overflows: the usual cause is a file read in the wrong byte order.
inline constexpr const char* kByteOrderHint =
    " The grid file may hold its values in the other byte order or with x and y exchanged: "
    "open it with Reverse Bytes or Hurricane-Hack (--reverse-bytes, --swap-xy).";
inline constexpr const char* kNoExtentInYMessage =
    "The grid has no extent in y: all its points have the same y.";

struct TViewState {
    float FMinX = 0, FMaxX = 0, FMinY = 0, FMaxY = 0;  // grid bounding box
    TMatrix3 FGridToUnit{};
    TMatrix3 FView{};
    TMatrix3 FUnitToScreen{};
    TMatrix3 FSuperSample = MatScale(Vector2(1.0f, 1.0f));
    int32_t FWidth = 0;   // W: window pixels all view arithmetic is laid over
    int32_t FHeight = 0;  // H
    // Grid y grows up the screen: FGridToUnit mirrors y, so that the top of
    // the bounding box goes to the unit square's origin. Every transform goes
    // through FGridToUnit, so zoom, pan and readout need nothing else.
    bool FYUp = false;

    // Takes the grid's bounding box, moves its corner to the unit square's
    // origin scaled so that the longer side is 1, and shows the whole grid.
    // Raises for a grid without points or without extent in y.
    void PlaceGrid(const TGridData& grid);
    TGridBounds Bounds() const { return {FMinX, FMaxX, FMinY, FMaxY}; }
    // width / height of the bounding box; raises when it has no height.
    float GridAspect() const;
    // Lays the view over W x H frames supersampled by factor (1 or 2): the
    // whole grid at the largest scale that fits it into W x H, filling H
    // when the window is relatively wider than the grid, else filling W.
    void Fit(int32_t width, int32_t height, int32_t factor);
    // The whole grid again.
    void ResetView();
    // The whole grid's bounding box inside the visible part of the window,
    // visibleWidth x visibleHeight window pixels from the top-left (the
    // client area, smaller than W x H), kFitMargin of it free on every side,
    // centred. A visible part without pixels changes nothing.
    static constexpr double kFitMargin = 0.03;
    void FitToPage(int32_t visibleWidth, int32_t visibleHeight);
    // Switches FYUp; a placed grid is shown whole again.
    void SetYUp(bool yUp);

    // Makes rect, widened about its centre to the window's proportions, the
    // visible part. A rectangle without width or height changes nothing and
    // answers false.
    bool ZoomToRect(TPixelRect rect);
    // The rectangles of the "+" and "-" keys and of a wheel turn (120 a notch,
    // positive away from the user): all centred on the window.
    TPixelRect KeyZoomRect(bool zoomIn) const;
    TPixelRect WheelZoomRect(int wheelDelta) const;
    // Moves the picture with the pointer by (dx, dy) window pixels.
    void PanByPixels(int32_t dx, int32_t dy);
    // One arrow-key step of 0.08 view units.
    void PanStep(TPanDirection direction);

    // ((FSuperSample * FUnitToScreen) * FView) * FGridToUnit and its inverse.
    TMatrix3 GridToFrame() const;
    TMatrix3 FrameToGrid() const;
    // MatInverse of ((FUnitToScreen * FView) * FGridToUnit).
    TMatrix3 WindowToGrid() const;
    // Single points through those transforms.
    TVector2 WindowPixelToGrid(float x, float y) const;
    TVector2 GridToFramePixel(TVector2 grid) const;
    // k, the frame pixels per window pixel in each direction.
    int32_t SuperSampleFactor() const;

private:
    // FGridToUnit from the bounding box and FYUp.
    void PlaceUnitSquare(const char* context);
    void SetView(const TMatrix3& view, const char* context);
};
