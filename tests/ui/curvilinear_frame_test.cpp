// Frames of grids that are not axis-aligned rectilinear: the background, the
// arrows and the streamlines lie where the grid's cells are and nowhere
// else, and a turned grid shows the same field at corresponding points.

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>

#include "tools/fields.h"
#include "ui/commandline.h"
#include "render/frame.h"
#include "render/framerenderer.h"

namespace {

// Renders small generated fields into images and checks single pixels against the geometry behind
// them. Field makes the data, Request puts it into a view, and Compose draws one layer; the tests
// then take pixels back to grid coordinates with FrameToGrid, or take grid points to pixels with
// GridToFramePixel. The pixel's colour carries the verdict: grey where there is no cell to show,
// black for arrows and streamlines, white for paper that was not painted.
constexpr QRgb kGrey = 0xFF969696;  // blue, green and red 150
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr double kDegree = std::numbers::pi / 180.0;

// Curvilinear is off, so the grid's shape comes from kind and rotate alone. Timesteps is 1, which
// makes 0 the one index LoadField can be asked for here.
TFieldData Field(TFieldKind kind, int32_t dimX, int32_t dimY, float rotate = 0.0f) {
    TFieldOptions options;
    options.Kind = kind;
    options.DimX = dimX;
    options.DimY = dimY;
    options.Timesteps = 1;
    options.AdditionalFields = 1;
    options.Curvilinear = false;
    options.RotateDegrees = rotate;
    return LoadField(options, 0);
}

TFrameRequest Request(const TFieldData& field, TDisplayMode mode, bool smooth, QSize size = QSize(320, 240)) {
    TViewOptions view;
    view.Mode = mode;
    view.Size = size;
    view.Background = true;
    view.Smooth = smooth;
    TFrameRequest request = ViewRequest(field.Grid, view);
    request.Data = field.Data;
    request.Ranges.Update(field.Grid, field.Data);
    return request;
}

// The layer of the request's mode alone, without the colour bar over it.
QImage Compose(const TFrameRequest& request) {
    QImage frame = NewFrame(QSize(request.View.FWidth, request.View.FHeight));
    const TFrameRenderer renderer(request);
    switch (request.Settings.Mode) {
    case TDisplayMode::ArrowPlot:
        renderer.DrawArrowPlot(frame, static_cast<int32_t>(request.Settings.ArrowAreaSize));
        break;
    case TDisplayMode::Euler:
        renderer.DrawStreamlines(frame, kEulerKind, false);
        break;
    case TDisplayMode::RungeKutta:
        renderer.DrawStreamlines(frame, kRungeKuttaKind, false);
        break;
    case TDisplayMode::Pathlines:
    case TDisplayMode::Streaklines:
        renderer.DrawParticleLines(frame, request.Settings.Mode);
        break;
    case TDisplayMode::DataGrid:
        renderer.DrawBackground(frame);
        break;
    }
    return frame.convertToFormat(QImage::Format_RGB32);
}

// Positive degrees turn from the x axis towards the y axis: (5, 0.5) turned by 90 about (4, 0.5)
// has x = 1, y = 0 from the centre and lands on (4, 1.5). The sums are done in double and rounded
// to float once, at the end.
TVector2 Turn(TVector2 p, TVector2 centre, double degrees) {
    const double c = std::cos(degrees * kDegree), s = std::sin(degrees * kDegree);
    const double x = p.x - centre.x, y = p.y - centre.y;
    return {static_cast<float>(centre.x + c * x - s * y), static_cast<float>(centre.y + s * x + c * y)};
}

// Where a point of the field's own (unturned) coordinates lies.
enum class TPlace { Solid, Fluid, Edge };
using TClassifier = std::function<TPlace(TVector2 own)>;

// A margin of a few pixels around every boundary, in grid units.
constexpr double kMargin = 0.06;

// The channel runs from x = 0 to 8, between ChannelWall below and y = 1 above. Being past one side
// by more than the margin is enough for Solid, while Fluid needs that distance from all four. At x
// = 4, y = 1.1 is Solid, but y = 1.03 is neither beyond 1.06 nor below 0.94 and so is Edge.
TPlace ChannelPlace(TVector2 p) {
    const double wall = ChannelWall(p.x);
    if (p.x < -kMargin || p.x > 8 + kMargin || p.y > 1 + kMargin || p.y < wall - kMargin) return TPlace::Solid;
    if (p.x > kMargin && p.x < 8 - kMargin && p.y < 1 - kMargin && p.y > wall + kMargin) return TPlace::Fluid;
    return TPlace::Edge;
}

// The angle plays no part, so the ring has to be closed: a grey gap at any angle would count as
// Fluid and fail the test.
TPlace AnnulusPlace(TVector2 p) {
    const double r = std::hypot(p.x, p.y);
    if (r < kAnnulusInnerRadius - kMargin || r > 1 + kMargin) return TPlace::Solid;
    if (r > kAnnulusInnerRadius + kMargin && r < 1 - kMargin) return TPlace::Fluid;
    return TPlace::Edge;
}

// Place judges unturned coordinates, so a turned row can share its classifier with the straight
// ones. Centre and Rotate must agree with what the generator did, or the turn back misses.
struct TShapeRow {
    const char* Name;
    TFieldKind Kind;
    int32_t DimX, DimY;
    float Rotate;
    TVector2 Centre;  // the centre the generator turns about
    TDisplayMode Mode;
    bool Smooth;
    TClassifier Place;
};

// GoogleTest finds this by the argument's namespace and prints the row's name; without it a
// parameter is shown as raw bytes.
inline void PrintTo(const TShapeRow& row, std::ostream* out) { *out << row.Name; }

class CurvilinearFrame : public ::testing::TestWithParam<TShapeRow> {};

TEST_P(CurvilinearFrame, DrawsWhereTheCellsAreAndNowhereElse) {
    const TShapeRow& row = GetParam();
    const TFieldData field = Field(row.Kind, row.DimX, row.DimY, row.Rotate);
    const TFrameRequest request = Request(field, row.Mode, row.Smooth);
    const QImage frame = Compose(request);
    const TMatrix3 toGrid = request.View.FrameToGrid();
    int solid = 0, fluid = 0, streamline = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            // The third component is 1 so that the shift in the matrix takes effect as well as the
            // scale.
            const TVector3 g = MatTransform(toGrid, Vector3(static_cast<float>(x), static_cast<float>(y), 1.0f));
            // The negative angle undoes the generator's turn. This must follow the step to grid
            // coordinates, because Centre is given in grid units and not in pixels.
            const TVector2 own = Turn(Vector2(g.x, g.y), row.Centre, -row.Rotate);
            const QRgb pixel = frame.pixel(x, y);
            switch (row.Place(own)) {
            case TPlace::Solid:
                ++solid;
                // An arrow drawn in a cell may reach beyond it; nothing else may.
                if (row.Mode == TDisplayMode::ArrowPlot && pixel == kBlack) break;
                // ASSERT stops at the first wrong pixel; with EXPECT a bad frame of 320 x 240
                // could report up to 76,800 failures.
                ASSERT_EQ(pixel, kGrey) << "no cell at pixel " << x << ", " << y;
                break;
            case TPlace::Fluid:
                ++fluid;
                // Adds 1 for a black pixel. Arrows are counted too in an arrow plot, but the sum
                // is read only for the streamline modes.
                streamline += pixel == kBlack;
                ASSERT_NE(pixel, kGrey) << "a cell at pixel " << x << ", " << y;
                ASSERT_NE(pixel, kWhite) << "a cell at pixel " << x << ", " << y;
                break;
            // Within the margin either colour can be right, so these pixels are neither checked
            // nor counted.
            case TPlace::Edge:
                break;
            }
        }
    // These minimums keep the test from passing with nothing checked, as it would if the
    // classifier answered Edge for the whole frame.
    EXPECT_GT(solid, 500);
    EXPECT_GT(fluid, 5000);
    if (IsStreamlineMode(row.Mode)) {
        EXPECT_GT(streamline, 200) << "streamlines are drawn in the fluid";
    }
}

// The middle of the channel's box, 0 to 8 by 0 to 1. For rows with Rotate 0 the centre cancels out
// in Turn.
const TVector2 kChannelCentre{4.0f, 0.5f};
const TVector2 kAnnulusCentre{0.0f, 0.0f};

// The lambda turns each row's Name into a test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CurvilinearFrame,
    ::testing::Values(
        TShapeRow{"ChannelBackground", TFieldKind::Channel, 121, 21, 0, kChannelCentre, TDisplayMode::ArrowPlot,
                  false, ChannelPlace},
        TShapeRow{"ChannelSmooth", TFieldKind::Channel, 121, 21, 0, kChannelCentre, TDisplayMode::ArrowPlot, true,
                  ChannelPlace},
        TShapeRow{"ChannelStreamlines", TFieldKind::Channel, 121, 21, 0, kChannelCentre, TDisplayMode::RungeKutta,
                  false, ChannelPlace},
        TShapeRow{"ChannelTurned", TFieldKind::Channel, 121, 21, 30, kChannelCentre, TDisplayMode::Euler, true,
                  ChannelPlace},
        TShapeRow{"AnnulusBackground", TFieldKind::Annulus, 65, 13, 0, kAnnulusCentre, TDisplayMode::ArrowPlot,
                  false, AnnulusPlace},
        TShapeRow{"AnnulusStreamlines", TFieldKind::Annulus, 65, 13, 0, kAnnulusCentre, TDisplayMode::RungeKutta,
                  true, AnnulusPlace}),
    [](const auto& info) { return std::string(info.param.Name); });

// --- The same gyre, turned ----------------------------------------------------

struct TTurnRow {
    const char* Name;
    bool Smooth;
    int Tolerance;  // per colour channel
};

class TurnedGyreFrame : public ::testing::TestWithParam<TTurnRow> {};

TEST_P(TurnedGyreFrame, ShowsTheSameValueAtCorrespondingPoints) {
    const TTurnRow& row = GetParam();
    // 17 x 9 nodes make 16 x 8 cells.
    constexpr int32_t kDimX = 17, kDimY = 9;
    const TFieldData plain = Field(TFieldKind::DoubleGyre, kDimX, kDimY);
    const TFieldData turned = Field(TFieldKind::DoubleGyre, kDimX, kDimY, 30.0f);
    const TFrameRequest plainRequest = Request(plain, TDisplayMode::ArrowPlot, row.Smooth);
    TFrameRequest turnedRequest = Request(turned, TDisplayMode::ArrowPlot, row.Smooth);
    // No arrows: they point along the turned velocity.
    const QImage a = Compose([&] {
        // A copy, since plainRequest is const.
        TFrameRequest r = plainRequest;
        r.Settings.ArrowAreaSize = 0;
        return r;
    }());
    turnedRequest.Settings.ArrowAreaSize = 0;
    const QImage b = Compose(turnedRequest);
    // The middle of the 2 x 1 domain; it must be the point the generator turns about, or pa and pb
    // show different places.
    const TVector2 centre{1.0f, 0.5f};
    int compared = 0;
    // Points a third and two thirds across every cell.
    for (int32_t j = 0; j + 1 < kDimY; ++j)
        for (int32_t i = 0; i + 1 < kDimX; ++i)
            for (const float f : {1.0f / 3, 2.0f / 3}) {
                // For i = 3, j = 2 and f = 1/3 this gives x = 2 * 3.333 / 16 = 0.417 and y = 2.333
                // / 8 = 0.292. Staying off the cell edges matters because rounding to a pixel
                // there could land in the neighbouring cell.
                const TVector2 p{2.0f * (i + f) / (kDimX - 1), 1.0f * (j + f) / (kDimY - 1)};
                const TVector2 pa = plainRequest.View.GridToFramePixel(p);
                const TVector2 pb = turnedRequest.View.GridToFramePixel(Turn(p, centre, 30.0));
                const QRgb ca = a.pixel(static_cast<int>(std::lround(pa.x)), static_cast<int>(std::lround(pa.y)));
                const QRgb cb = b.pixel(static_cast<int>(std::lround(pb.x)), static_cast<int>(std::lround(pb.y)));
                // A base point whose velocity has a zero component shows grey,
                // and turning the velocity changes its components.
                if (ca == kGrey) continue;
                ASSERT_NEAR(qRed(ca), qRed(cb), row.Tolerance) << "cell " << i << ", " << j;
                ASSERT_NEAR(qGreen(ca), qGreen(cb), row.Tolerance) << "cell " << i << ", " << j;
                ASSERT_NEAR(qBlue(ca), qBlue(cb), row.Tolerance) << "cell " << i << ", " << j;
                ++compared;
            }
    // There are 128 cells with two points each, 256 in all; more than 128 must have been compared,
    // so the grey points skipped above cannot empty the test.
    EXPECT_GT(compared, (kDimX - 1) * (kDimY - 1));
}

// Blocky colours must agree exactly. Smooth colours change within a cell, and rounding to whole
// pixels picks slightly different points in the two frames, hence the 8 levels.
INSTANTIATE_TEST_SUITE_P(Backgrounds, TurnedGyreFrame,
                         ::testing::Values(TTurnRow{"Blocky", false, 0}, TTurnRow{"Smooth", true, 8}),
                         [](const auto& info) { return std::string(info.param.Name); });

// --- Smooth shading on a rectilinear grid --------------------------------------

TEST(SmoothBackground, ShadesInsideTheCellsOfARectilinearGrid) {
    const TFieldData gyre = Field(TFieldKind::DoubleGyre, 9, 5);
    const TFrameRequest request = Request(gyre, TDisplayMode::ArrowPlot, false);
    const QImage blocky = Compose(request);
    const QImage smooth = Compose(Request(gyre, TDisplayMode::ArrowPlot, true));
    // Along a row through the grid's first cell row, away from the arrows' centres.
    const int row = static_cast<int>(request.View.GridToFramePixel(Vector2(0.0f, 0.0f)).y) + 3;
    auto colours = [row](const QImage& frame) {
        QList<QRgb> seen;
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, row);
            if (pixel != kBlack && !seen.contains(pixel)) seen.append(pixel);
        }
        return seen.size();
    };
    EXPECT_LE(colours(blocky), 9);
    EXPECT_GT(colours(smooth), 40);
}

}  // namespace
