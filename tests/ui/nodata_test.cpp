// Grid points without data: a data set that marks land or missing values
// with NaN opens, and such points stay out of the ranges, show grey, carry
// no arrow and no streamline, and read "no data".

#include <gtest/gtest.h>

#include <QImage>
#include <QSlider>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/ui/shell_fixture.h"
#include "tests/ui/visform_fixture.h"
#include "render/frameoverlays.h"
#include "render/framerenderer.h"
#include "ui/statusprobe.h"
#include "render/streamlinedisplay.h"
#include "ui/visform.h"

using namespace visform_test;

namespace {

// The probe at window pixel at of form.
std::optional<TProbe> ProbeAt(TQuorvelForm& form, QPoint at) { return ProbeAt(form.Model(), at.x(), at.y()); }

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A 9 x 9 grid over [0, 8] x [0, 8] in a 512 x 512 window: one cell is
// 64 x 64 pixels.
constexpr QSize kSquareWindow(512, 512);
constexpr int kCell = 64;
constexpr int kPatchFirst = 3;  // grid points 3 ... 5 along i and j have no data
constexpr int kPatchLast = 5;

TGridData PatchGrid() { return RectilinearGrid(9, 9, 0.0f, 1.0f, 0.0f, 1.0f, 1); }

bool InPatch(int32_t i, int32_t j) {
    return i >= kPatchFirst && i <= kPatchLast && j >= kPatchFirst && j <= kPatchLast;
}

// A steady flow (1, 0.5) with field 1 = i + j; the patch holds NaN in every
// value; grid point (1, 1) has a velocity but no field value.
TDataSet PatchData(const TGridData& grid) {
    return MakeData(grid, [](int32_t i, int32_t j) {
        if (InPatch(i, j)) return std::vector<float>{kNaN, kNaN, kNaN, kNaN};
        if (i == 1 && j == 1) return std::vector<float>{1.0f, 0.5f, 0.0f, kNaN};
        return std::vector<float>{1.0f, 0.5f, 0.0f, static_cast<float>(i + j)};
    });
}

// The pixel in the middle of the cell whose base grid point is (i, j).
QPoint CellCentre(int i, int j) { return QPoint(i * kCell + kCell / 2, j * kCell + kCell / 2); }

// Dark pixels in the square of frame pixels from first to last along both axes.
int DarkPixelsIn(const QImage& frame, int first, int last) {
    int count = 0;
    for (int y = first; y <= last; ++y)
        for (int x = first; x <= last; ++x) count += IsDark(frame, x, y) ? 1 : 0;
    return count;
}

std::unique_ptr<TQuorvelForm> PatchForm() {
    auto form = MakeForm(kSquareWindow);
    const TGridData grid = PatchGrid();
    form->SetGrid(grid);
    form->UpdateDataSet(PatchData(grid));
    return form;
}

// The pixels of the patch's cells, less a margin for the arrows and the
// last step of a trace that ends on reaching it.
constexpr int kPatchInsideFirst = kPatchFirst * kCell + 16;
constexpr int kPatchInsideLast = (kPatchLast + 1) * kCell - 16;

TEST(NoData, RangesLeaveThePatchOut) {
    const auto form = PatchForm();
    EXPECT_EQ(form->Model().Ranges().FMaxValue[3], 16.0f);  // at (8, 8)
    EXPECT_EQ(form->Model().Ranges().FMinValue[3], 0.0f);
    EXPECT_FLOAT_EQ(form->Model().Ranges().FMaxMagnitude, std::hypot(1.0f, 0.5f));
    EXPECT_EQ(form->Model().BackgroundScale(), (TValueRange{0, 16}));
    form->HoldScale1Click();
    EXPECT_EQ(form->Model().BackgroundScale(), (TValueRange{0, 16}));
}

TEST(NoData, BackgroundIsGreyWhereThereIsNoData) {
    const auto form = PatchForm();
    form->Enable1Click();
    form->ArrowPlot1Click();
    QImage frame = form->ComposeRawFrame();
    form->DrawBackground(frame);
    for (int i = kPatchFirst; i <= kPatchLast; ++i) {
        const QPoint at = CellCentre(i, i);
        EXPECT_EQ(PixelAt(frame, at.x(), at.y()), kGrey) << i;
    }
    // A velocity without the field shown is no data for the background too.
    EXPECT_EQ(PixelAt(frame, CellCentre(1, 1).x(), CellCentre(1, 1).y()), kGrey);
    // Beside the patch the field is coloured: 7 of 16 towards the high colour.
    const TRgb beside = PixelAt(frame, CellCentre(6, 1).x(), CellCentre(6, 1).y());
    EXPECT_NE(beside, kGrey);
    EXPECT_NE(beside, kWhite);
}

TEST(NoData, NoArrowIsDrawnWhereThereIsNoVelocity) {
    const auto form = PatchForm();
    form->ArrowPlot1Click();
    const QImage frame = form->ComposeRawFrame();
    EXPECT_EQ(DarkPixelsIn(frame, kPatchInsideFirst, kPatchInsideLast), 0);
    // Without background colour, points with data are white and the patch grey.
    EXPECT_EQ(PixelAt(frame, CellCentre(4, 4).x() + 5, CellCentre(4, 4).y() + 5), kGrey);
    // Arrows everywhere else, the point without a field value included.
    EXPECT_GT(DarkPixelsIn(frame, kCell, 2 * kCell - 1), 0);
    EXPECT_GT(DarkPixelsIn(frame, 6 * kCell, 8 * kCell - 1), 0);
}

class NoDataStreamlines : public ::testing::TestWithParam<bool> {};

TEST_P(NoDataStreamlines, EndOnReachingThePatch) {
    const auto form = PatchForm();
    if (GetParam()) form->RungeKuttaIntegration1Click();
    else form->EulerIntegration1Click();
    const QImage frame = form->ComposeRawFrame();
    EXPECT_EQ(DarkPixelsIn(frame, kPatchInsideFirst, kPatchInsideLast), 0);
    EXPECT_GT(CountPixels(frame, [](TRgb c) { return c == kBlack; }), 0);
    // The cells beside the patch read its corners: a trace stops within a
    // step of its edge, as where the flow vanishes, and none passes through.
    const std::shared_ptr<const TIntegrator> placed = form->Model().PlacedStreamlines();
    ASSERT_NE(placed, nullptr);
    const float margin = 2 * form->Model().Settings().Dt;
    int stopped = 0;
    for (std::size_t n = 0; n < placed->StreamlineCount(); ++n) {
        const auto line = placed->Streamline(n);
        for (const TStreamSample& sample : line) {
            const bool inside = sample.Pos.x > kPatchFirst + margin && sample.Pos.x < kPatchLast + 1 - margin &&
                                sample.Pos.y > kPatchFirst + margin && sample.Pos.y < kPatchLast + 1 - margin;
            EXPECT_FALSE(inside) << sample.Pos.x << ", " << sample.Pos.y;
        }
        for (const TStreamSample& end : {line.front(), line.back()})
            if (end.Status == tsZeroVelocity) ++stopped;
    }
    EXPECT_GT(stopped, 0);
}

INSTANTIATE_TEST_SUITE_P(Integrators, NoDataStreamlines, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "RungeKutta" : "Euler"); });

TEST(NoData, ReadoutAndProbeSayNoData) {
    const auto form = PatchForm();
    const QPoint inPatch = CellCentre(4, 4);
    form->FormMouseMove(Qt::NoModifier, inPatch.x(), inPatch.y());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("GridPos: 4.00 : 4.00 / Vector: no data"));
    std::optional<TProbe> probe = ProbeAt(*form, inPatch);
    ASSERT_TRUE(probe);
    EXPECT_EQ(ProbeText(*probe), QStringLiteral("i, j = 4, 4   x, y = 4, 4   u, v: no data"));
    // A velocity without a field value reads as such.
    probe = ProbeAt(*form, CellCentre(1, 1));
    ASSERT_TRUE(probe);
    EXPECT_EQ(ProbeText(*probe), QStringLiteral("i, j = 1, 1   x, y = 1, 1   u, v = 1, 0.5   "
                                                "|v| = 1.118   Field 1 = no data"));
    // Finite data reads as before.
    form->FormMouseMove(Qt::NoModifier, CellCentre(2, 6).x(), CellCentre(2, 6).y());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("GridPos: 2.00 : 6.00 / Vector: 1.00 : 0.50"));
}

TEST(NoData, ADataSetWithoutAnyDataShowsAnEmptyPicture) {
    auto form = MakeForm(kSquareWindow);
    const TGridData grid = PatchGrid();
    form->SetGrid(grid);
    form->UpdateDataSet(UniformData(grid, {kNaN, kNaN, kNaN, kNaN}));
    EXPECT_EQ(form->Model().Ranges().FMaxMagnitude, 0.0f);
    EXPECT_EQ(form->Model().Ranges().FMaxValue[3], 0.0f);
    EXPECT_EQ(form->Model().Ranges().FMinValue[3], 0.0f);
    EXPECT_EQ(form->Model().BackgroundScale(), (TValueRange{0, 0}));
    form->ArrowPlot1Click();
    EXPECT_EQ(CountPixels(form->ComposeRawFrame(), [](TRgb c) { return c != kGrey; }), 0);
    // A streamline frame says why it is empty, on a panel of its own.
    for (auto select : {&TQuorvelForm::EulerIntegration1Click, &TQuorvelForm::RungeKuttaIntegration1Click}) {
        (form.get()->*select)();
        const QImage frame = form->ComposeRawFrame();
        const QRect notice = NoticeRect(form->FrameRequest(), QString::fromLatin1(kNoStreamlineHereText));
        int outside = 0, dark = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                if (!notice.contains(x, y)) outside += PixelAt(frame, x, y) != kGrey;
                else dark += IsDark(frame, x, y);
            }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(dark, 100);  // the border and the text
    }
}

TEST(NoData, RandomSeedsLieWhereThereIsAVelocity) {
    // Only grid column 6 has a velocity.
    const TGridData grid = PatchGrid();
    const TDataSet data = MakeData(grid, [](int32_t i, int32_t) {
        return i == 6 ? std::vector<float>{1, 1, 0, 0} : std::vector<float>{kNaN, kNaN, 0, 0};
    });
    auto form = MakeForm(kSquareWindow);
    form->SetGrid(grid);
    std::vector<int32_t> columns(512), rows(512);
    form->MapScreenToGrid(form->Model().WindowToGrid(), columns, rows);
    TFrameRandom random(kDefaultFrameSeed);
    for (int n = 0; n < 20; ++n) EXPECT_EQ(RandomSeed(grid, data, columns, rows, random).I, 6);
}

// Opening such data sets used to fail while measuring the largest velocity.
class NoDataShellTest : public shell_test::ShellTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NoDataShellTest, OpensThroughTheMainWindow) {
    TFieldOptions options = shell_test::SmallField(2);
    options.NaNPatch = GetParam() ? decltype(options.NaNPatch){0, 0, 15, 7} : decltype(options.NaNPatch){4, 2, 9, 5};
    shell_test::TMessageLog log;
    Open(WriteSet("patch", options));
    EXPECT_TRUE(log.Messages().isEmpty()) << log.Messages().join('\n').toStdString();
    ASSERT_EQ(FForm.ChildForms().size(), 1);
    TQuorvelForm* form = FForm.ChildForms().front();
    form->RungeKuttaIntegration1Click();
    shell_test::Control<QSlider>(FForm, "Timebar")->setValue(1);
    EXPECT_TRUE(log.Messages().isEmpty()) << log.Messages().join('\n').toStdString();
    EXPECT_EQ(form->Model().Ranges().FMaxMagnitude == 0.0f, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Patches, NoDataShellTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Everywhere" : "Patch"); });

}  // namespace
