// Frames of every display mode compared pixel for pixel with reference
// images kept in tests/ui/golden/. The references were made from the viewer's
// own frames; a change of drawing that is meant to change pixels makes new
// ones with
//   QUORVEL_UPDATE_GOLDEN=1 build/release/tests/ui_tests --gtest_filter='GoldenFrames*'
// and the changed images are reviewed before they are committed.

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "tools/fields.h"
#include "ui/commandline.h"
#include "render/framerenderer.h"
#include "view/framerequest.h"

namespace {

// A small copy of the demo data set: a double gyre on a 20 x 10 domain.
constexpr int32_t kGoldenDimX = 64;
constexpr int32_t kGoldenDimY = 32;
constexpr float kDemoScale = 10.0f;
constexpr QSize kWideWindow(200, 150);
constexpr QSize kTallWindow(120, 160);

enum class TGoldenGrid { Rectilinear, Curvilinear };

// Both fields are loaded on the first call, whichever kind is asked for, and live until the
// program ends. The reference therefore stays valid and the rows share the data.
const TFieldData& GoldenField(TGoldenGrid kind) {
    auto load = [](bool curved) {
        TFieldOptions options;
        options.DimX = kGoldenDimX;
        options.DimY = kGoldenDimY;
        options.Timesteps = 1;
        options.AdditionalFields = 2;
        options.Scale = kDemoScale;
        options.Curvilinear = curved;
        return LoadField(options, 0);
    };
    static const TFieldData rectilinear = load(false);
    static const TFieldData curvilinear = load(true);
    return kind == TGoldenGrid::Rectilinear ? rectilinear : curvilinear;
}

struct TGoldenRow {
    const char* Name;
    TGoldenGrid Grid;
    TViewOptions View;
    std::optional<QRect> Zoom;  // a rubber band, left/top/right/bottom
    int PansRight = 0;          // releases of the Right arrow key after the zoom
};

// Supplies the defaults for zoom and pan, so a row without them needs three arguments only.
TGoldenRow Row(const char* name, TGoldenGrid grid, TViewOptions view,
               std::optional<QRect> zoom = std::nullopt, int pansRight = 0) {
    return TGoldenRow{name, grid, std::move(view), zoom, pansRight};
}

// GoogleTest calls this when it prints a parameter; it would otherwise dump the row's bytes.
inline void PrintTo(const TGoldenRow& row, std::ostream* out) { *out << row.Name; }

TViewOptions View(TDisplayMode mode, QSize size = kWideWindow) {
    TViewOptions view;
    view.Mode = mode;
    view.Size = size;
    return view;
}

// Works on its own copy and returns it, so a table row can state its few changed options inside
// the expression.
TViewOptions With(TViewOptions view, const std::function<void(TViewOptions&)>& change) {
    change(view);
    return view;
}

// The renderer's frame for the row's settings, as a window of that size shows it.
QImage GoldenFrame(const TGoldenRow& row) {
    const TFieldData& field = GoldenField(row.Grid);
    TFrameRequest request = ViewRequest(field.Grid, row.View);
    request.Data = field.Data;
    request.Ranges.Update(field.Grid, field.Data);
    if (row.Zoom)
        request.View.ZoomToRect(
            {row.Zoom->left(), row.Zoom->top(), row.Zoom->right(), row.Zoom->bottom()});
    for (int n = 0; n < row.PansRight; ++n) request.View.PanStep(TPanDirection::Right);
    return TFrameRenderer(request).Compose();
}

// QUORVEL_GOLDEN_DIR must be a string literal, because it is joined to the pattern at compile
// time. The row's name is the file's name, so renaming a row means renaming its image.
QString GoldenPath(const char* name) {
    return QStringLiteral(QUORVEL_GOLDEN_DIR "/%1.png").arg(QString::fromLatin1(name));
}

class GoldenFrames : public ::testing::TestWithParam<TGoldenRow> {};

TEST_P(GoldenFrames, MatchTheReferencePixelForPixel) {
    const TGoldenRow& row = GetParam();
    // The frame and the reference are both brought to RGB888, so that neither the alpha channel
    // nor the format the PNG was loaded in can count as a difference.
    const QImage frame = GoldenFrame(row).convertToFormat(QImage::Format_RGB888);
    const QString path = GoldenPath(row.Name);
    // Only the variable's presence counts: setting it to 0 or to nothing also overwrites the
    // images. Such a run compares nothing and passes whenever the file can be saved.
    if (qEnvironmentVariableIsSet("QUORVEL_UPDATE_GOLDEN")) {
        ASSERT_TRUE(frame.save(path)) << path.toStdString();
        return;
    }
    // A file that is missing or cannot be read gives a null image, which the next line reports
    // with its path.
    const QImage golden(path);
    ASSERT_FALSE(golden.isNull()) << "no reference image " << path.toStdString();
    const QImage expected = golden.convertToFormat(QImage::Format_RGB888);
    // Must hold before the loop, which reads both images at the same coordinates.
    ASSERT_EQ(frame.size(), expected.size());
    // Differences are counted and reported once, as a 200 x 150 frame could otherwise fail 30,000
    // times. The count is still 0 only at the first one found, so first keeps the topmost, and
    // leftmost in its row.
    int differing = 0;
    QPoint first;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixel(x, y) != expected.pixel(x, y) && differing++ == 0) first = QPoint(x, y);
    EXPECT_EQ(differing, 0) << "first difference at (" << first.x() << ", " << first.y() << ")";
}

using M = TDisplayMode;

// Each name serves as test name and as image name, so it must be unique and hold only letters,
// digits and underscores. A new row fails until its reference image has been written.
INSTANTIATE_TEST_SUITE_P(
    Modes, GoldenFrames,
    ::testing::Values(
        Row("GridRectilinear", TGoldenGrid::Rectilinear, View(M::DataGrid)),
        Row("GridCurvilinear", TGoldenGrid::Curvilinear, View(M::DataGrid)),
        Row("GridSupersampled", TGoldenGrid::Curvilinear,
            With(View(M::DataGrid), [](auto& v) { v.SuperSample = true; })),
        Row("GridTallWindow", TGoldenGrid::Rectilinear, View(M::DataGrid, kTallWindow)),
        Row("Arrows", TGoldenGrid::Rectilinear, View(M::ArrowPlot)),
        Row("ArrowsBackground", TGoldenGrid::Rectilinear,
            With(View(M::ArrowPlot), [](auto& v) { v.Background = true; })),
        Row("ArrowsFixedCurvilinear", TGoldenGrid::Curvilinear,
            With(View(M::ArrowPlot), [](auto& v) {
                v.Background = true;
                v.FixedArrows = true;
            })),
        Row("ArrowsSupersampled", TGoldenGrid::Rectilinear,
            With(View(M::ArrowPlot), [](auto& v) {
                v.Background = true;
                v.SuperSample = true;
            })),
        Row("ArrowsZoomedAndPanned", TGoldenGrid::Rectilinear,
            With(View(M::ArrowPlot), [](auto& v) { v.Background = true; }),
            QRect(QPoint(40, 20), QPoint(120, 80)), 2),
        Row("Euler", TGoldenGrid::Rectilinear,
            With(View(M::Euler), [](auto& v) { v.Background = true; })),
        Row("RungeKutta", TGoldenGrid::Rectilinear, View(M::RungeKutta)),
        Row("RungeKuttaCurvilinear", TGoldenGrid::Curvilinear,
            With(View(M::RungeKutta), [](auto& v) { v.Background = true; })),
        Row("RungeKuttaGlyphs", TGoldenGrid::Rectilinear,
            With(View(M::RungeKutta), [](auto& v) {
                v.Background = true;
                v.Glyphs = true;
            })),
        Row("RungeKuttaSupersampled", TGoldenGrid::Rectilinear,
            With(View(M::RungeKutta), [](auto& v) {
                v.Background = true;
                v.SuperSample = true;
            })),
        Row("RungeKuttaGlyphsSupersampled", TGoldenGrid::Curvilinear,
            With(View(M::RungeKutta), [](auto& v) {
                v.Glyphs = true;
                v.SuperSample = true;
            })),
        Row("RungeKuttaZoomed", TGoldenGrid::Rectilinear,
            With(View(M::RungeKutta), [](auto& v) { v.Background = true; }),
            QRect(QPoint(60, 30), QPoint(140, 90))),
        Row("EulerClickSeed", TGoldenGrid::Rectilinear, With(View(M::Euler), [](auto& v) {
                v.Seed = QPoint(60, 30);
                v.DSep = 0.5f;
            })),
        Row("RungeKuttaClickSeedSupersampled", TGoldenGrid::Curvilinear,
            With(View(M::RungeKutta), [](auto& v) {
                v.Seed = QPoint(40, 30);
                v.SuperSample = true;
                v.Background = true;
            }))),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
