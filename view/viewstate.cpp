#include "view/viewstate.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry/floatops.h"

namespace {

constexpr long double kZoomInMargin = 0.1L;   // "+": the middle 0.8 of the window
constexpr long double kZoomInSpan = 0.8L;
constexpr long double kZoomOutMargin = -0.1L;  // "-": 1.2 times the window
constexpr long double kZoomOutSpan = 1.2L;
constexpr long double kWheelZoomPerNotch = 1.2L;
constexpr int kWheelNotch = 120;
constexpr float kArrowKeyStep = 0.08f;  // view units per arrow key

int32_t RoundLong(long double value) {
    return RoundToInt(static_cast<double>(std::nearbyintl(value)));
}

}  // namespace

std::size_t UsablePointCount(const TGridData& grid) {
    const std::size_t announced = static_cast<std::size_t>(std::max(grid.DimX, 0)) *
                                  static_cast<std::size_t>(std::max(grid.DimY, 0)) *
                                  static_cast<std::size_t>(std::max(grid.DimZ, 0));
    return std::min(announced, grid.PointCount());
}

TGridBounds GridBoundsOf(const TGridData& grid) {
    TGridBounds bounds;
    const std::size_t count = UsablePointCount(grid);
    if (count == 0) return bounds;
    const TVector3* points = grid.PointData();
    bounds.MinX = bounds.MaxX = points[0].x;
    bounds.MinY = bounds.MaxY = points[0].y;
    for (std::size_t n = 0; n < count; ++n) {
        const TVector3& p = points[n];
        if (p.x < bounds.MinX) bounds.MinX = p.x;
        if (p.x > bounds.MaxX) bounds.MaxX = p.x;
        if (p.y < bounds.MinY) bounds.MinY = p.y;
        if (p.y > bounds.MaxY) bounds.MaxY = p.y;
    }
    return bounds;
}

namespace {

// Refuses a grid with a point whose x or y is infinite or NaN: its bounds
// would leave no usable transform, and every later step would fail.
void RequireFiniteCoordinates(const TGridData& grid) {
    const std::size_t count = UsablePointCount(grid);
    const TVector3* points = grid.PointData();
    for (std::size_t n = 0; n < count; ++n) {
        if (std::isfinite(points[n].x) && std::isfinite(points[n].y)) continue;
        const std::size_t layer = static_cast<std::size_t>(grid.DimX) * grid.DimY;
        const std::size_t inLayer = n % layer;
        throw EQuorvelError(
            "The grid has a coordinate that is not a finite number: point i = " +
            std::to_string(inLayer % grid.DimX) + ", j = " + std::to_string(inLayer / grid.DimX) +
            (n >= layer ? ", layer " + std::to_string(n / layer) : std::string()) + " is (" +
            std::to_string(points[n].x) + ", " + std::to_string(points[n].y) + ")." +
            kByteOrderHint);
    }
}

// One extent of the bounding box; an overflow gets the byte-order hint.
float Extent(float low, float high) {
    try {
        return StoreFloat(static_cast<double>(high) - low, "while measuring the grid's extent");
    } catch (const EQuorvelError& error) {
        throw EQuorvelError(std::string(error.what()) + "." + kByteOrderHint);
    }
}

}  // namespace

void TViewState::PlaceGrid(const TGridData& grid) {
    if (UsablePointCount(grid) == 0) throw EQuorvelError(kNoPointsMessage);
    RequireFiniteCoordinates(grid);
    const TGridBounds bounds = GridBoundsOf(grid);
    const float width = Extent(bounds.MinX, bounds.MaxX);
    const float height = Extent(bounds.MinY, bounds.MaxY);
    if (height == 0.0f) throw EQuorvelError(kNoExtentInYMessage);
    const float size = std::max(width, height);
    DivideChecked(1.0, size, "while scaling the grid to the unit square");  // raises for 0
    FMinX = bounds.MinX;
    FMaxX = bounds.MaxX;
    FMinY = bounds.MinY;
    FMaxY = bounds.MaxY;
    PlaceUnitSquare("while measuring the grid's extent");
    FView = MatIdentity();
}

void TViewState::PlaceUnitSquare(const char* context) {
    const float width = StoreFloat(static_cast<double>(FMaxX) - FMinX, context);
    const float height = StoreFloat(static_cast<double>(FMaxY) - FMinY, context);
    const float unitScale = DivideChecked(1.0, std::max(width, height), context);
    // The translation acts first; with y up, the top edge MaxY goes to 0.
    FGridToUnit = FYUp ? MatMultiply(MatScale(Vector2(unitScale, -unitScale)),
                                     MatTranslate(Vector2(-FMinX, -FMaxY)))
                       : MatMultiply(MatScale(Vector2(unitScale, unitScale)),
                                     MatTranslate(Vector2(-FMinX, -FMinY)));
}

void TViewState::SetYUp(bool yUp) {
    FYUp = yUp;
    // Without a grid there is no unit square yet; PlaceGrid reads FYUp.
    if (FMaxX == FMinX && FMaxY == FMinY) return;
    PlaceUnitSquare("while turning the y axis");
    FView = MatIdentity();
}

float TViewState::GridAspect() const {
    if (FMaxY == FMinY) throw EQuorvelError(kNoExtentInYMessage);
    return DivideChecked(static_cast<double>(FMaxX) - FMinX, static_cast<double>(FMaxY) - FMinY,
                         "while taking the grid's aspect ratio");
}

void TViewState::Fit(int32_t width, int32_t height, int32_t factor) {
    FWidth = width;
    FHeight = height;
    const float k = static_cast<float>(factor);
    FSuperSample = MatScale(Vector2(k, k));
    const float gridAspect = GridAspect();
    const float windowAspect =
        DivideChecked(width, height, "while taking the window's aspect ratio");
    constexpr const char* kContext = "while fitting the grid into the window";
    // The unit box is 1 long on the grid's longer side: 1 high for a grid at
    // most as wide as tall, 1 wide and 1 / aspect high for a wider one. The
    // scale is the largest that keeps both sides of the box in W x H.
    float scale = 0;
    if (gridAspect <= 1.0f)
        scale = windowAspect > gridAspect ? static_cast<float>(height)
                                          : DivideChecked(width, gridAspect, kContext);
    else
        scale = windowAspect > gridAspect
                    ? StoreFloat(static_cast<double>(height) * gridAspect, kContext)
                    : static_cast<float>(width);
    FUnitToScreen = MatScale(Vector2(scale, scale));
}

void TViewState::ResetView() { FView = MatIdentity(); }

void TViewState::FitToPage(int32_t visibleWidth, int32_t visibleHeight) {
    if (visibleWidth <= 0 || visibleHeight <= 0) return;
    constexpr const char* kContext = "while fitting the grid to the page";
    // The bounding box in unit-square coordinates: from (0, 0) to (boxW, boxH).
    const TVector3 far = MatTransform(FGridToUnit, Vector3(FMaxX, FYUp ? FMinY : FMaxY, 1.0f));
    const double boxW = far.x, boxH = far.y;
    const double usableW = visibleWidth * (1.0 - 2.0 * kFitMargin);
    const double usableH = visibleHeight * (1.0 - 2.0 * kFitMargin);
    // Window pixels a unit: the larger that keeps both sides inside.
    const double pixels = std::min(DivideChecked(usableW, boxW, kContext), DivideChecked(usableH, boxH, kContext));
    const double zoom = DivideChecked(pixels, FUnitToScreen.m[0][0], kContext);
    // The box's centre goes to the visible part's centre.
    const double shiftX = DivideChecked(visibleWidth / 2.0, FUnitToScreen.m[0][0], kContext) - zoom * boxW / 2.0;
    const double shiftY = DivideChecked(visibleHeight / 2.0, FUnitToScreen.m[1][1], kContext) - zoom * boxH / 2.0;
    SetView(MatMultiply(MatTranslate(Vector2(StoreFloat(shiftX, kContext), StoreFloat(shiftY, kContext))),
                        MatScale(Vector2(StoreFloat(zoom, kContext), StoreFloat(zoom, kContext)))),
            kContext);
}

bool TViewState::ZoomToRect(TPixelRect rect) {
    // Wide integers: a far-out wheel turn asks for rectangles near the int range.
    int64_t left = rect.Left, top = rect.Top, right = rect.Right, bottom = rect.Bottom;
    const int64_t w = right - left;
    const int64_t h = bottom - top;
    if (w == 0 || h == 0) return false;
    constexpr const char* kContext = "while zooming";
    const float rectAspect = DivideChecked(static_cast<double>(w), static_cast<double>(h), kContext);
    const float windowAspect = DivideChecked(FWidth, FHeight, kContext);
    // Widen the rectangle, centred, to the window's proportions.
    if (rectAspect > windowAspect) {
        const int64_t c = RoundToInt((w / static_cast<double>(windowAspect) - h) * 0.5);
        top -= c;
        bottom += c;
    } else {
        const int64_t c = RoundToInt((h * static_cast<double>(windowAspect) - w) * 0.5);
        left -= c;
        right += c;
    }
    const TMatrix3 windowToUnit = MatInverse(MatMultiply(FUnitToScreen, FView));
    const TVector3 u1 = MatTransform(
        windowToUnit, Vector3(static_cast<float>(left), static_cast<float>(top), 1.0f));
    const TVector3 u2 = MatTransform(
        windowToUnit, Vector3(static_cast<float>(right), static_cast<float>(bottom), 1.0f));
    const float ex = StoreFloat(static_cast<double>(u2.x) - u1.x, kContext);
    const float ey = StoreFloat(static_cast<double>(u2.y) - u1.y, kContext);
    const float extent = rectAspect < 1.0f ? std::max(ex, ey) : std::min(ex, ey);
    // The chosen extent is to span the window's shorter side. A view unit spans
    // FUnitToScreen's scale in pixels, which is not that side when the fit
    // fills the window's longer side: without this factor "+" would then
    // shrink the picture.
    const double shorterSide = std::min(FWidth, FHeight);
    const float zoom = DivideChecked(
        shorterSide, static_cast<double>(extent) * FUnitToScreen.m[0][0], kContext);
    SetView(MatMultiply(MatScale(Vector2(zoom, zoom)), MatTranslate(Vector2(-u1.x, -u1.y))),
            kContext);
    return true;
}

TPixelRect TViewState::KeyZoomRect(bool zoomIn) const {
    const long double margin = zoomIn ? kZoomInMargin : kZoomOutMargin;
    const long double span = zoomIn ? kZoomInSpan : kZoomOutSpan;
    const int32_t left = RoundLong(margin * FWidth);
    const int32_t top = RoundLong(margin * FHeight);
    return {left, top, left + RoundLong(span * FWidth), top + RoundLong(span * FHeight)};
}

TPixelRect TViewState::WheelZoomRect(int wheelDelta) const {
    const long double z =
        std::pow(kWheelZoomPerNotch, static_cast<long double>(wheelDelta) / kWheelNotch);
    const double q = static_cast<double>((z - 1.0L) / 2.0L);
    const int32_t left = RoundToInt(-FWidth * q);
    const int32_t top = RoundToInt(-FHeight * q);
    return {left, top, left + RoundToInt((2.0 * q + 1.0) * FWidth),
            top + RoundToInt((2.0 * q + 1.0) * FHeight)};
}

void TViewState::PanByPixels(int32_t dx, int32_t dy) {
    // One view unit spans FUnitToScreen's scale in pixels, so the picture
    // lands where the dragged pixels were shown.
    const double pixelsPerViewUnit = FUnitToScreen.m[0][0];
    constexpr const char* kContext = "while panning";
    const TVector2 d = Vector2(DivideChecked(dx, pixelsPerViewUnit, kContext),
                               DivideChecked(dy, pixelsPerViewUnit, kContext));
    SetView(MatMultiply(MatTranslate(d), FView), kContext);
}

void TViewState::PanStep(TPanDirection direction) {
    TVector2 d;
    switch (direction) {
    case TPanDirection::Left: d = Vector2(kArrowKeyStep, 0.0f); break;
    case TPanDirection::Up: d = Vector2(0.0f, kArrowKeyStep); break;
    case TPanDirection::Right: d = Vector2(-kArrowKeyStep, 0.0f); break;
    case TPanDirection::Down: d = Vector2(0.0f, -kArrowKeyStep); break;
    }
    SetView(MatMultiply(MatTranslate(d), FView), "while panning");
}

void TViewState::SetView(const TMatrix3& view, const char* context) {
    // A zoom or pan far beyond float range must not leave infinities behind.
    for (const auto& row : view.m)
        for (float element : row)
            if (!std::isfinite(element))
                throw EQuorvelError(std::string(kOverflowMessage) + " " + context);
    FView = view;
}

TMatrix3 TViewState::GridToFrame() const {
    return MatMultiply(MatMultiply(MatMultiply(FSuperSample, FUnitToScreen), FView), FGridToUnit);
}

TMatrix3 TViewState::FrameToGrid() const { return MatInverse(GridToFrame()); }

TMatrix3 TViewState::WindowToGrid() const {
    return MatInverse(MatMultiply(MatMultiply(FUnitToScreen, FView), FGridToUnit));
}

TVector2 TViewState::WindowPixelToGrid(float x, float y) const {
    const TVector3 p = MatTransform(WindowToGrid(), Vector3(x, y, 1.0f));
    return Vector2(p.x, p.y);
}

TVector2 TViewState::GridToFramePixel(TVector2 grid) const {
    const TVector3 p = MatTransform(GridToFrame(), Vector3(grid.x, grid.y, 1.0f));
    return Vector2(p.x, p.y);
}

int32_t TViewState::SuperSampleFactor() const { return RoundToInt(FSuperSample.m[0][0]); }
