#include "render/framerenderer.h"

#include <QColor>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <future>
#include <memory>

#include "dataset/geographic.h"
#include "geometry/floatops.h"
#include "geometry/parallel.h"
#include "render/backgroundpaint.h"
#include "render/frame.h"
#include "render/frameoverlays.h"
#include "render/streamlinedisplay.h"
#include "streamlines/emptyregions.h"
#include "view/gridmaps.h"
#include "view/streamlineexport.h"

namespace {

constexpr float kFixedArrowFraction = 0.8f;
constexpr double kVariableArrowSpan = 0.85;
constexpr double kVariableArrowMinimum = 0.15;
constexpr int kArrowPenDivisor = 10;
// The ring that marks a seed of pathlines and streaklines, in window pixels,
// and the farthest frame coordinate one is drawn at.
constexpr int kSeedMarkRadius = 3;
constexpr float kLargestMarkCoordinate = 1e6f;
// Fewest frame rows of the background worth a thread of their own.
constexpr std::size_t kRowsPerBackgroundBand = 256;

}  // namespace

namespace {

// The arrow's share of the area edge, growing with the speed from 0.15 to 1.
float VariableArrowFraction(TVector2 v, float maxMagnitude) {
    constexpr const char* kContext = "in the variable arrow length";
    if (maxMagnitude == 0.0f) DivideChecked(VecLength(v), 0.0, kContext);  // raises
    return StoreFloat(VecLength(v) / maxMagnitude * kVariableArrowSpan + kVariableArrowMinimum,
                      kContext);
}

// The column and row maps of a frame through the request's view.
struct TFrameMaps {
    std::vector<int32_t> Columns;
    std::vector<int32_t> Rows;
};

TFrameMaps MapFrame(const TFrameRequest& request, const QImage& bitmap) {
    TFrameMaps maps{std::vector<int32_t>(static_cast<std::size_t>(bitmap.width())),
                    std::vector<int32_t>(static_cast<std::size_t>(bitmap.height()))};
    MapScreenToGrid(request.Grid, request.View.FrameToGrid(), maps.Columns, maps.Rows);
    return maps;
}

// The grid point whose arrow the area centred on a frame pixel shows:
// through the index maps, or the base point of the pixel's cell (none where
// no cell lies).
struct TArrowPoints {
    const TCellRaster* Raster;  // null: through Maps
    const TFrameMaps* Maps;

    std::optional<TPoint> At(TPoint centre) const {
        if (Raster == nullptr)
            return MakePoint(Maps->Columns[static_cast<std::size_t>(centre.x)],
                             Maps->Rows[static_cast<std::size_t>(centre.y)]);
        const int32_t base = Raster->BasePoint(centre.x, centre.y);
        if (base == kNoCellPixel) return std::nullopt;
        return Raster->CellOf(base);
    }
};

std::unique_ptr<TIntegrator> MakeEngine(uint8_t Kind, const TFrameRequest& request,
                                        TPoint IndexMin, TPoint IndexMax, TEngineShares shares) {
    const TFrameSettings& s = request.Settings;
    if (Kind == kEulerKind)
        return std::make_unique<TEulerIntegrator>(request.Grid, request.Data, IndexMin, IndexMax,
                                                  s.Dt, s.DSep, s.DTest, std::move(shares));
    return std::make_unique<TRungeKutta2Integrator>(request.Grid, request.Data, IndexMin, IndexMax,
                                                    s.Dt, s.DSep, s.DTest, std::move(shares));
}

// The result of work, done while background (the frame's background,
// coloured on another thread) is drawn; the background's own error goes
// first, as when it was drawn first.
template <class TWork>
auto AlongsideBackground(std::future<void> background, TWork work) {
    decltype(work()) result;
    try {
        result = work();
    } catch (...) {
        background.get();
        throw;
    }
    background.get();
    return result;
}

}  // namespace

QImage TFrameRenderer::ComposeRaw() const {
    const int factor = FRequest.SuperSampleFactor;
    const TViewState& view = FRequest.View;
    QImage frame = NewFrame(QSize(std::max(view.FWidth, 0) * factor,
                                  std::max(view.FHeight, 0) * factor));
    // Without a grid the transforms are not set up: the frame stays white.
    if (!FRequest.GridSet || frame.isNull()) return frame;
    const TDisplayMode mode = FRequest.Settings.Mode;
    // A frame without streamlines leaves no placement behind.
    if (FCaches.Placed && !IsStreamlineMode(mode)) FCaches.Placed->Keep(nullptr);
    DrawLayer(frame);
    if (FRequest.Settings.Axes && !Cancelled()) DrawAxes(frame, FRequest);
    // The background's scale belongs to every frame that shows the background.
    if (mode != TDisplayMode::DataGrid && BackgroundColoured()) {
        DrawColourBar(frame, FRequest, BackgroundScale());
    } else if (LinesColoured() && !Cancelled()) {
        // Without a background the bar is the streamlines' own.
        TFrameRequest lines = FRequest;
        lines.Settings.BackgroundField = FRequest.Settings.LineColourField;
        lines.ScaleTitle = FRequest.LineScaleTitle;
        DrawColourBar(frame, lines, LineScale());
    }
    if (!FRequest.Stamp.empty()) DrawStamp(frame, FRequest);
    return frame;
}

void TFrameRenderer::DrawLayer(QImage& frame) const {
    const TDisplayMode mode = FRequest.Settings.Mode;
    if (FRequest.ClickSeed) {
        if (mode == TDisplayMode::Euler) DrawStreamlines(frame, kEulerKind, true);
        if (mode == TDisplayMode::RungeKutta) DrawStreamlines(frame, kRungeKuttaKind, true);
        return;
    }
    switch (mode) {
    case TDisplayMode::DataGrid:
        DrawDataGrid(frame);
        break;
    case TDisplayMode::ArrowPlot:
        DrawArrowPlot(frame, RoundToInt(FRequest.Settings.ArrowAreaSize));
        break;
    case TDisplayMode::Euler:
        DrawStreamlines(frame, kEulerKind, false);
        break;
    case TDisplayMode::RungeKutta:
        DrawStreamlines(frame, kRungeKuttaKind, false);
        break;
    case TDisplayMode::Pathlines:
    case TDisplayMode::Streaklines:
        DrawParticleLines(frame, mode);
        break;
    }
}

bool TFrameRenderer::Cancelled() const {
    return FControl != nullptr && FControl->IsCancelled();
}

bool TFrameRenderer::BackgroundColoured() const {
    return FRequest.Settings.Background &&
           HasBackgroundField(FRequest.Grid, FRequest.Settings.BackgroundField);
}

TValueRange TFrameRenderer::BackgroundScale() const {
    const TFrameSettings& settings = FRequest.Settings;
    const TValueRange range = settings.FixedRange    ? *settings.FixedRange
                              : FRequest.BackgroundScale ? *FRequest.BackgroundScale
                                                         : FieldExtent(FRequest.Grid, FRequest.Data,
                                                                       settings.BackgroundField);
    return ColourSpan(settings.ColourMap, range);
}

void TFrameRenderer::BuildSharedRaster() const {
    const int factor = FRequest.SuperSampleFactor;
    const QSize size(std::max(FRequest.View.FWidth, 0) * factor, std::max(FRequest.View.FHeight, 0) * factor);
    const bool smooth = FRequest.Settings.SmoothBackground;
    if (!FRequest.GridSet || !FRequest.Survey || size.isEmpty() || !(ThroughCells() || smooth)) return;
    (void)FRequest.Survey->Raster(FRequest.View.GridToFrame(), size.width(), size.height(), smooth);
}

void TFrameRenderer::BuildSharedIndex() const {
    const TDisplayMode mode = FRequest.Settings.Mode;
    const bool traced = IsStreamlineMode(mode) || IsParticleMode(mode);
    if (!FRequest.GridSet || !FRequest.Survey || !traced || !ThroughCells()) return;
    const TGridCells& cells = FRequest.Survey->Cells();
    // The first Locate builds the index.
    if (cells.CellsI() > 0 && cells.CellsJ() > 0) (void)cells.Locate(cells.Point(0, 0));
}

QImage TFrameRenderer::Compose() const {
    QImage raw = ComposeRaw();
    if (FRequest.SuperSampleFactor == 2 && !Cancelled()) return ReduceFrame2x2(raw);
    return raw;
}

TKeptBackground::TKey TFrameRenderer::BackgroundKey(const QImage& Bitmap) const {
    const TFrameSettings& settings = FRequest.Settings;
    return {FRequest.Grid,
            FRequest.Data,
            FRequest.View.GridToFrame(),
            Bitmap.width(),
            Bitmap.height(),
            ColorToBGR(settings.LowColor),
            ColorToBGR(settings.MediumColor),
            ColorToBGR(settings.HighColor),
            settings.BackgroundField,
            BackgroundColoured(),
            settings.SmoothBackground,
            BackgroundScale(),
            settings.ColourMap,
            settings.FixedRange.has_value()};
}

void TFrameRenderer::DrawBackground(QImage& Bitmap) const {
    if (!FCaches.KeptBackground) {
        PaintBackground(Bitmap);
        return;
    }
    TKeptBackground::TKey key = BackgroundKey(Bitmap);
    if (FCaches.KeptBackground->CopyTo(key, Bitmap)) return;
    PaintBackground(Bitmap);
    // A layer cut short by a stop is not kept.
    if (!Cancelled()) FCaches.KeptBackground->Keep(std::move(key), Bitmap);
}

void TFrameRenderer::PaintBackground(QImage& Bitmap) const {
    if (ThroughCells() || FRequest.Settings.SmoothBackground) {
        DrawCellBackground(Bitmap);
        return;
    }
    const int width = Bitmap.width();
    const int height = Bitmap.height();
    const TFrameMaps maps = MapFrame(FRequest, Bitmap);
    const TBackgroundPaint paint = BackgroundPaintOf(FRequest, BackgroundColoured(), BackgroundScale());
    const TBackgroundScale& scale = paint.Scale;
    const TRecordTable& records = paint.Records;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kFrameBytesPerPixel;
    uchar* const bits = Bitmap.bits();
    const qsizetype bytesPerLine = Bitmap.bytesPerLine();
    // On a timestep's first frame the layer takes about as long as the
    // placement beside it: bands of rows are painted on threads of their
    // own. A band paints its first row rather than copy the row above,
    // which another band writes; the pixels are the same either way.
    ForEachBand(static_cast<std::size_t>(height), kRowsPerBackgroundBand,
                [&](std::size_t, std::size_t begin, std::size_t end) {
                    for (std::size_t r = begin; r < end; ++r) {
                        uchar* line = bits + static_cast<qsizetype>(r) * bytesPerLine;
                        if (r > begin && maps.Rows[r] == maps.Rows[r - 1])
                            std::memcpy(line, line - bytesPerLine, rowBytes);  // same grid row
                        else
                            PaintBackgroundRow(line, maps.Columns, maps.Rows[r], records, scale);
                    }
                });
}

const std::shared_ptr<const TGridSurvey>& TFrameRenderer::Survey() const {
    if (!FSurvey) FSurvey = FRequest.Survey ? FRequest.Survey : SurveyGrid(FRequest.Grid);
    return FSurvey;
}

bool TFrameRenderer::ThroughCells() const {
    if (!FThroughCells)
        FThroughCells = FRequest.Survey ? !FRequest.Survey->AxisAligned : !IsAxisAlignedRectilinear(FRequest.Grid);
    return *FThroughCells;
}

const TCellRaster& TFrameRenderer::Raster(const QImage& Bitmap, bool WithLocal) const {
    const bool kept = FRaster && FRaster->Width == Bitmap.width() && FRaster->Height == Bitmap.height() &&
                      (!WithLocal || !FRaster->Local.empty());
    if (!kept) FRaster = Survey()->Raster(FRequest.View.GridToFrame(), Bitmap.width(), Bitmap.height(), WithLocal);
    return *FRaster;
}

void TFrameRenderer::DrawCellBackground(QImage& Bitmap) const {
    const bool smooth = FRequest.Settings.SmoothBackground;
    const TCellRaster& raster = Raster(Bitmap, smooth);
    const TBackgroundPaint paint = BackgroundPaintOf(FRequest, BackgroundColoured(), BackgroundScale());
    std::vector<float> blended(paint.Records.Needed);
    for (int r = 0; r < Bitmap.height(); ++r) PaintCellRow(Bitmap, r, raster, paint, smooth, blended);
}

void TFrameRenderer::DrawDataGrid(QImage& Bitmap) const {
    const TMatrix3 toFrame = FRequest.View.GridToFrame();
    const int width = Bitmap.width();
    const int height = Bitmap.height();
    const std::size_t count = UsablePointCount(FRequest.Grid);
    const TVector3* points = FRequest.Grid.PointData();
    constexpr uint32_t kBlackBGR = 0;
    for (std::size_t n = 0; n < count; ++n) {
        const TVector3 q = MatTransform(toFrame, Vector3(points[n].x, points[n].y, 1.0f));
        const int32_t x = RoundToInt(q.x);
        const int32_t y = RoundToInt(q.y);
        if (y >= 0 && y < height && x >= 0 && x < width) PutPixel(Bitmap.scanLine(y), x, kBlackBGR);
    }
}

void TFrameRenderer::DrawArrowPlot(QImage& Bitmap, int32_t AreaSize) const {
    DrawBackground(Bitmap);
    const int64_t side = static_cast<int64_t>(FRequest.View.SuperSampleFactor()) *
                         static_cast<int64_t>(AreaSize);
    if (side < 1) return;  // no tiling without a positive area edge
    const int width = Bitmap.width();
    const int height = Bitmap.height();
    const bool throughCells = ThroughCells();
    const TFrameMaps maps = throughCells ? TFrameMaps{} : MapFrame(FRequest, Bitmap);
    const TArrowPoints points{throughCells ? &Raster(Bitmap, false) : nullptr, &maps};

    QPainter canvas(&Bitmap);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    // With y up the frame mirrors the grid's y, and the arrows with it.
    const float ySign = FRequest.View.GridToFrame().m[1][1] < 0.0f ? -1.0f : 1.0f;
    for (int64_t top = 0; top < height; top += side) {
        const int64_t y = top + side / 2;
        // An area whose centre falls below the frame would be drawn outside it.
        if (y >= height) break;
        for (int64_t left = 0; left < width; left += side) {
            const int64_t x = left + side / 2;
            if (x >= width) break;
            const TPoint centre = MakePoint(static_cast<int32_t>(x), static_cast<int32_t>(y));
            if (const std::optional<TPoint> point = points.At(centre))
                DrawAreaArrow(canvas, centre, *point, side, ySign);
        }
    }
}

void TFrameRenderer::DrawAreaArrow(QPainter& Canvas, TPoint Centre, TPoint Point, int64_t Side, float YSign) const {
    const TGridData& grid = FRequest.Grid;
    const TDataSet& data = FRequest.Data;
    const int32_t i = Point.x, j = Point.y;
    const TVector2 v = Vector2(DataValue(grid, data, i, j, 0), DataValue(grid, data, i, j, 1));
    // No arrow without data, nor where the vector has no direction.
    if (IsZeroVector(v) || !IsFiniteVector(v)) return;
    const float fraction = FRequest.Settings.VariableArrowLength
                               ? VariableArrowFraction(v, FRequest.Ranges.FMaxMagnitude)
                               : kFixedArrowFraction;
    // The arrow points along the plane, its length tells the speed.
    const TVector2 along = grid.Geographic ? Geographic::PlaneVelocity(v, GridPoint(grid, i, j).y) : v;
    DrawArrow(Canvas, Centre, Vector2(along.x, YSign * along.y),
              StoreFloat(static_cast<double>(Side) * fraction, "in the arrow length"), FRequest.Settings.ArrowColor);
}

void DrawArrow(QPainter& Canvas, TPoint Position, TVector2 V, float Length, TColor Colour) {
    const float length = static_cast<float>(RoundToInt(Length));
    const TVector2 half = VecScale(VecNormalize(V), length / 2.0f);
    const QColor colour = ColorToQColor(Colour);
    const double px = Position.x;
    const double py = Position.y;

    // Width 0 is Qt's thinnest (cosmetic) line. Flat caps end the shaft at its end points.
    QPen shaftPen(colour, RoundToInt(length / static_cast<double>(kArrowPenDivisor)),
                  Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    Canvas.setPen(shaftPen);
    Canvas.setBrush(colour);
    Canvas.drawLine(QPoint(RoundToInt(px - half.x), RoundToInt(py - half.y)),
                    QPoint(RoundToInt(px + half.x), RoundToInt(py + half.y)));

    QPen outline(colour, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    Canvas.setPen(outline);
    const TVector2 q = VecScale(VecNormalize(half), length / 4.0f);
    const TVector2 base = VecSub(half, q);
    const TVector2 tip = VecAdd(base, q);
    const TVector2 corner1 = VecAdd(base, Vector2(-q.y, q.x));
    const TVector2 corner2 = VecAdd(base, Vector2(q.y, -q.x));
    // The offsets are rounded before the centre is added.
    auto at = [&](TVector2 offset) {
        return QPoint(RoundToInt(offset.x) + Position.x, RoundToInt(offset.y) + Position.y);
    };
    const QPoint head[3] = {at(tip), at(corner1), at(corner2)};
    Canvas.drawPolygon(head, 3);
}

namespace {

// Further random seeds tried after a first streamline too short to seed any
// other (a seed where the flow leaves the grid both ways, on land, in a hole).
constexpr int kMaxFallbackSeeds = 16;

// True when a placement holds no streamline beyond its first: that one
// proposed no free seed, or had too few samples to propose any.
bool NeedsAnotherSeed(const TIntegrator& engine) { return engine.StreamlineCount() <= 1; }

// True when some streamline of the placement has a segment to draw.
bool DrawsSomething(const TIntegrator& engine) {
    for (std::size_t n = 0; n < engine.StreamlineCount(); ++n)
        if (engine.Streamline(n).size() >= 2) return true;
    return false;
}

// What the frame of a placement says over its streamlines: why it has none,
// or that the clicked seed started none; nothing otherwise.
std::string PlacementNotice(const TIntegrator& engine, bool clickFailed) {
    if (!DrawsSomething(engine)) return kNoStreamlineHereText;
    if (clickFailed) return kNoStreamlineAtClickText;
    return {};
}

}  // namespace

TSeedPoint TFrameRenderer::SeedFor(const QImage& Bitmap, bool UseClickSeed, TFrameRandom& random) const {
    const TGridData& grid = FRequest.Grid;
    const int factor = FRequest.SuperSampleFactor;
    const TPoint click = FRequest.ClickSeed.value_or(MakePoint(0, 0));
    const int64_t clickX = static_cast<int64_t>(factor) * click.x;
    const int64_t clickY = static_cast<int64_t>(factor) * click.y;
    if (ThroughCells()) {
        const TCellRaster& raster = Raster(Bitmap, false);
        return UseClickSeed ? SeedAtCellPixel(grid, raster, clickX, clickY)
                            : RandomSeedInCells(grid, FRequest.Data, raster, random);
    }
    const TFrameMaps maps = MapFrame(FRequest, Bitmap);
    return UseClickSeed ? SeedAtPixel(grid, maps.Columns, maps.Rows, clickX, clickY)
                        : RandomSeed(grid, FRequest.Data, maps.Columns, maps.Rows, random);
}

TFrameRenderer::TPlacement TFrameRenderer::PlaceStreamlines(const QImage& Bitmap, uint8_t Kind,
                                                            bool UseClickSeed) const {
    const TIndexRegion region = VisibleRegion(FRequest.Grid, *Survey(), FRequest.View.GridToFrame(), Bitmap.width(),
                                              Bitmap.height(), ThroughCells() ? &Raster(Bitmap, false) : nullptr);
    const TPoint indexMin = region.Min, indexMax = region.Max;
    TFrameRandom random(FRequest.RandomStream);
    const TSeedPoint seed = SeedFor(Bitmap, UseClickSeed, random);
    const TEngineSetup setup{Kind, indexMin, indexMax};
    std::shared_ptr<TIntegrator> engine = NewEngine(setup);
    if (!UseClickSeed && !PlaceCoherentSeeds(engine, setup)) return {};
    if (engine->StreamlineCount() == 0 && !engine->ComputeStreamlines(seed, FControl)) return {};
    const bool clickFailed = UseClickSeed && !DrawsSomething(*engine);
    if (!PlaceFallbackSeeds(*engine, Bitmap, random)) return {};
    if (FRequest.Settings.FillEmptyRegions) FillEmptyRegions(*engine, FControl);
    return {engine, PlacementNotice(*engine, clickFailed)};
}

std::shared_ptr<TIntegrator> TFrameRenderer::NewEngine(const TEngineSetup& Setup) const {
    return MakeEngine(Setup.Kind, FRequest, Setup.IndexMin, Setup.IndexMax,
                      EngineShares(Survey(), FCaches.PlacementMemory));
}

bool TFrameRenderer::PlaceCoherentSeeds(std::shared_ptr<TIntegrator>& Engine, const TEngineSetup& Setup) const {
    if (!FRequest.CoherentSeeds || FRequest.CoherentSeeds->empty()) return true;
    if (!Engine->ComputeStreamlinesFrom(*FRequest.CoherentSeeds, FControl)) return false;
    // None of them free any more (the view moved): a fresh start.
    if (Engine->StreamlineCount() == 0) Engine = NewEngine(Setup);
    return true;
}

bool TFrameRenderer::PlaceFallbackSeeds(TIntegrator& Engine, const QImage& Bitmap, TFrameRandom& Random) const {
    for (int tries = 0; tries < kMaxFallbackSeeds && NeedsAnotherSeed(Engine); ++tries)
        if (!Engine.PlaceFurther(SeedFor(Bitmap, false, Random), FControl)) return false;
    return true;
}

// The background and the placement need nothing of each other: the
// background is coloured on a thread of its own while the streamlines are
// placed, and on a timestep's first frame the two take about as long each.
// What both read and the renderer works out when first asked (the survey,
// the cell raster) is worked out before the thread starts, and a frame that
// shares its pixels with another image gets its own copy here: the placement
// reads no more than the frame's size while the other thread writes pixels.
std::future<void> TFrameRenderer::StartBackground(QImage& Bitmap) const {
    (void)Survey();
    const bool smooth = FRequest.Settings.SmoothBackground;
    if (ThroughCells() || smooth) (void)Raster(Bitmap, smooth);
    (void)Bitmap.bits();  // detaches a shared frame here, not on the other thread
    return std::async(std::launch::async, [this, &Bitmap] { DrawBackground(Bitmap); });
}

void TFrameRenderer::DrawStreamlines(QImage& Bitmap, uint8_t Kind, bool UseClickSeed) const {
    const TPlacement placement =
        AlongsideBackground(StartBackground(Bitmap), [&] { return PlaceStreamlines(Bitmap, Kind, UseClickSeed); });
    // A stopped placement leaves an incomplete frame that nobody shows: the
    // rest of the drawing is not worth its time.
    const std::shared_ptr<TIntegrator>& engine = placement.Engine;
    if (!engine || Cancelled()) return;
    // Only a complete placement gets here (one cut short draws no frame
    // anyone keeps): its streamlines are handed on.
    if (FCaches.Placed) FCaches.Placed->Keep(engine, placement.Notice);
    if (StyledLines(FRequest.Settings))
        DrawStyledStreamlines(Bitmap, *engine);
    else
        PaintLines(Bitmap, StreamlinesOf(*engine));
    // Over the streamlines: why the frame has none, or not the clicked one.
    if (!placement.Notice.empty() && !Cancelled())
        DrawNotice(Bitmap, FRequest, QString::fromUtf8(placement.Notice));
}

void TFrameRenderer::PaintLines(QImage& Bitmap, const TStreamlineList& lines) const {
    const TMatrix3 toFrame = FRequest.View.GridToFrame();
    const int factor = FRequest.SuperSampleFactor;

    // Wide polylines are drawn straight into the frame where that gives
    // QPainter's very pixels, which is far cheaper than QPainter's stroker;
    // the others, and glyphs, go through QPainter.
    const TFrameSettings& settings = FRequest.Settings;
    const bool glyphs = settings.GlyphMapping;
    const uint32_t bgr = ColorToBGR(settings.StreamlineColor);
    std::vector<std::size_t> painted;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (glyphs || factor != kWidePenWidth || !DrawWideStreamline(Bitmap, toFrame, lines[n], bgr))
            painted.push_back(n);
    }
    if (painted.empty()) return;
    QPainter canvas(&Bitmap);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    const QColor colour = ColorToQColor(settings.StreamlineColor);
    // Lines of k frame pixels keep about one window pixel after the reduction.
    canvas.setPen(QPen(colour, factor, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    canvas.setBrush(colour);
    DrawStreamlinesUntilStopped(
        canvas, toFrame, painted.size(), [&](std::size_t k) { return lines[painted[k]]; }, glyphs,
        settings.GlyphSize, [this] { return Cancelled(); });
}

bool TFrameRenderer::LinesColoured() const {
    const int32_t field = FRequest.Settings.LineColourField;
    return IsStreamlineMode(FRequest.Settings.Mode) && field != kPlainLines &&
           HasBackgroundField(FRequest.Grid, field);
}

TValueRange TFrameRenderer::LineScale() const {
    const TFrameSettings& settings = FRequest.Settings;
    const int32_t field = settings.LineColourField;
    if (field == settings.BackgroundField) return BackgroundScale();
    return ColourSpan(settings.ColourMap, FieldExtent(FRequest.Grid, FRequest.Data, field));
}

bool StyledLines(const TFrameSettings& settings) {
    return settings.LineColourField != kPlainLines || settings.AntialiasLines || settings.LineWidth != 1.0f;
}

void TFrameRenderer::DrawStyledStreamlines(QImage& Bitmap, const TIntegrator& engine) const {
    const TFrameSettings& settings = FRequest.Settings;
    const TMatrix3 toFrame = FRequest.View.GridToFrame();
    QPainter canvas(&Bitmap);
    canvas.setRenderHint(QPainter::Antialiasing, settings.AntialiasLines);
    const QColor plain = ColorToQColor(settings.StreamlineColor);
    canvas.setPen(QPen(plain, static_cast<double>(settings.LineWidth) * FRequest.SuperSampleFactor, Qt::SolidLine,
                       Qt::RoundCap, Qt::RoundJoin));
    canvas.setBrush(plain);
    const int32_t field = settings.LineColourField;
    if (field == kPlainLines || !HasBackgroundField(FRequest.Grid, field)) {
        for (std::size_t n = 0; n < engine.StreamlineCount(); ++n)
            DrawStreamline(canvas, toFrame, engine.Streamline(n), settings.GlyphMapping, settings.GlyphSize);
        return;
    }
    const TBackgroundPaint paint = PaintOf(FRequest, field, true, LineScale());
    // A sample takes the colour of its cell's base grid point, as the blocky background does.
    const auto colourOf = [&](const TStreamSample& sample) {
        const float* record = paint.Records.At(sample.I, sample.J);
        const float value = record != nullptr ? BackgroundValue(record, field) : NAN;
        return std::isfinite(value) ? BGRToQColor(paint.Scale.ColourOfValue(value)) : plain;
    };
    for (std::size_t n = 0; n < engine.StreamlineCount(); ++n)
        DrawColouredStreamline(canvas, toFrame, engine.Streamline(n), settings.GlyphMapping, settings.GlyphSize,
                               colourOf);
}

void TFrameRenderer::DrawParticleLines(QImage& Bitmap, TDisplayMode Mode) const {
    const std::shared_ptr<const TTimedLines> traced =
        AlongsideBackground(StartBackground(Bitmap), [&] { return TraceParticles(Mode); });
    if (Cancelled()) return;
    if (FCaches.Placed) FCaches.Placed->KeepTimed(traced);
    PaintLines(Bitmap, LinesOf(*traced));
    PaintSeedMarks(Bitmap);
}

void TFrameRenderer::PaintSeedMarks(QImage& Bitmap) const {
    if (FRequest.ParticleSeeds.empty()) return;
    const TMatrix3 toFrame = FRequest.View.GridToFrame();
    const int factor = FRequest.SuperSampleFactor;
    QPainter canvas(&Bitmap);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(ColorToQColor(FRequest.Settings.StreamlineColor), factor));
    canvas.setBrush(Qt::NoBrush);
    const int radius = kSeedMarkRadius * factor;
    for (const TVector2 seed : FRequest.ParticleSeeds) {
        const TVector3 p = MatTransform(toFrame, Vector3(seed.x, seed.y, 1.0f));
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > kLargestMarkCoordinate ||
            std::fabs(p.y) > kLargestMarkCoordinate)
            continue;
        canvas.drawEllipse(QPoint(RoundToInt(p.x), RoundToInt(p.y)), radius, radius);
    }
}

std::shared_ptr<const TTimedLines> TFrameRenderer::TraceParticles(TDisplayMode Mode) const {
    const auto none = std::make_shared<const TTimedLines>();
    const TFrameRequest& r = FRequest;
    if (!r.Series || r.ParticleSeeds.empty() || r.Timestep < r.ReleaseTimestep || r.ReleaseTimestep < 0)
        return none;
    const TGridCells& cells = Survey()->Cells();
    const auto release = static_cast<std::size_t>(r.ReleaseTimestep);
    const auto until = static_cast<std::size_t>(r.Timestep);
    return std::make_shared<const TTimedLines>(
        Mode == TDisplayMode::Pathlines ? TracePathlines(cells, *r.Series, r.ParticleSeeds, release, until, FControl)
                                        : TraceStreaklines(cells, *r.Series, r.ParticleSeeds, release, until, FControl));
}
