// The status bar probe: what lies under the pointer, read at the base grid
// point of the pixel, and shown by the main window.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStatusBar>

#include <limits>
#include <string>

#include "tests/ui/shell_fixture.h"
#include "tests/ui/visform_fixture.h"
#include "ui/statusprobe.h"
#include "ui/visform.h"

namespace {

// The probe at window pixel at of form.
std::optional<TProbe> ProbeAt(TQuorvelForm& form, QPoint at) { return ProbeAt(form.Model(), at.x(), at.y()); }

using visform_test::MakeForm;
using visform_test::RectilinearGrid;

// The window pixel where grid point (x, y) is drawn.
QPoint PixelOf(const TQuorvelForm& form, float x, float y) {
    const TVector3 pixel = MatTransform(MatInverse(form.Model().WindowToGrid()), Vector3(x, y, 1.0f));
    return {static_cast<int>(pixel.x), static_cast<int>(pixel.y)};
}

TEST(StatusProbe, TextShowsEveryValueReadably) {
    TProbe probe;
    probe.I = 3;
    probe.J = 2;
    probe.Position = Vector3(106.0f, 0.0f, 0.0f);
    probe.HasData = true;
    probe.U = 3.5f;
    probe.V = -2.0f;
    probe.Speed = 4.0311289f;
    probe.Fields = {32.0f, -123456.0f};
    // Significant digits, not a fixed count of decimals: small values keep theirs.
    EXPECT_EQ(ProbeText(probe),
              "i, j = 3, 2   x, y = 106, 0   u, v = 3.5, -2   |v| = 4.0311   "
              "Field 1 = 32   Field 2 = -1.2346e+05");
    probe.U = 0.00012345f;
    probe.V = -0.0f;
    probe.Speed = 0.00012345f;
    probe.Fields = {14.25f, std::numeric_limits<float>::quiet_NaN()};
    probe.Labels = {{{"temperature", "degC"}, {"depth", ""}}, "m s-1"};
    EXPECT_EQ(ProbeText(probe).toStdString(),
              "i, j = 3, 2   x, y = 106, 0   u, v = 0.00012345, 0 m s\u207B\u00B9   |v| = 0.00012345 m s\u207B\u00B9   "
              "temperature = 14.25 \u00B0C   depth = no data");
    probe.Time = "2020-01-01_06:00:00";
    EXPECT_TRUE(ProbeText(probe).endsWith("depth = no data   t = 2020-01-01_06:00:00"));
}

TEST(StatusProbe, OffTheGridSaysSoInsteadOfReadingZeros) {
    const TGridData grid = RectilinearGrid(4, 3, 0.0f, 1.0f, 0.0f, 1.0f);
    auto form = MakeForm();
    form->SetGrid(grid);
    form->UpdateDataSet(visform_test::UniformData(grid, {1.0f, 2.0f, 0.0f, 7.5f}));
    // The 3 x 2 grid fitted into 614 x 518 leaves a strip below it.
    for (const QPoint outside : {PixelOf(*form, 1.0f, 2.2f), PixelOf(*form, 2.5f, 2.4f)}) {
        const std::optional<TProbe> probe = ProbeAt(*form, outside);
        ASSERT_TRUE(probe);
        EXPECT_FALSE(probe->Inside);
        EXPECT_EQ(ProbeText(*probe), "outside the grid");
    }
    const std::optional<TProbe> inside = ProbeAt(*form, PixelOf(*form, 2.5f, 1.5f));
    ASSERT_TRUE(inside);
    EXPECT_EQ(ProbeText(*inside).toStdString(), "i, j = 2, 1   x, y = 2, 1   u, v = 1, 2   |v| = 2.2361   Field 1 = 7.5");
}

TEST(StatusProbe, TextEndsWithTheDateOfTheTimestep) {
    TProbe probe;
    probe.HasData = true;
    probe.U = 1.0f;
    probe.Speed = 1.0f;
    probe.Fields = {2.0f};
    probe.Time = "2020-01-01T12:00:00";
    EXPECT_EQ(ProbeText(probe), "i, j = 0, 0   x, y = 0, 0   u, v = 1, 0   |v| = 1   "
                                "Field 1 = 2   t = 2020-01-01T12:00:00");
}

TEST(StatusProbe, WithoutATimestepOnlyThePositionIsShown) {
    const TGridData grid = RectilinearGrid(4, 3, 0.0f, 1.0f, 0.0f, 1.0f);
    auto form = MakeForm();
    EXPECT_FALSE(ProbeAt(*form, QPoint(5, 5)));  // no grid yet
    form->SetGrid(grid);
    const std::optional<TProbe> probe = ProbeAt(*form, PixelOf(*form, 0.25f, 0.25f));
    ASSERT_TRUE(probe);
    EXPECT_FALSE(probe->HasData);
    EXPECT_EQ(ProbeText(*probe), "i, j = 0, 0   x, y = 0, 0   no timestep loaded");
}

using ProbeShellTest = shell_test::ShellTest;

TEST_F(ProbeShellTest, PointerOverAViewShowsItsProbeInTheStatusBar) {
    Open(WriteSet("gyre", shell_test::SmallField(2)));
    TQuorvelForm* form = FForm.ChildForms().at(0);
    const TVector3 first = form->Model().Grid().PointData()[0];
    const TVector3 diagonal = form->Model().Grid().PointData()[form->Model().Grid().DimX + 1];
    const QPoint at = PixelOf(*form, 0.75f * first.x + 0.25f * diagonal.x,
                              0.75f * first.y + 0.25f * diagonal.y);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), form->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &move);
    EXPECT_TRUE(FForm.statusBar()->currentMessage().startsWith("i, j = 0, 0   x, y = "))
        << FForm.statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(FForm.statusBar()->currentMessage().contains("Field 1 = "));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(form, &leave);
    EXPECT_TRUE(FForm.statusBar()->currentMessage().isEmpty());
}

}  // namespace
