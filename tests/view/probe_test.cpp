// The probe: what the pointer reads at the base grid point of its pixel, or
// inside the cell under it on a grid that is not axis-aligned.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tests/view/grid_fixture.h"
#include "view/probe.h"
#include "view/visualisationmodel.h"

namespace {

using view_test::MakeData;
using view_test::PointGrid;
using view_test::RectilinearGrid;

// u = i + 0.5, v = -j, field 1 = 10 i + j, field 2 = -i j.
TDataSet KnownValues(const TGridData& grid) {
    return MakeData(grid, [](int32_t i, int32_t j) {
        return std::vector<float>{i + 0.5f, -static_cast<float>(j), 0.0f, 10.0f * i + j, -static_cast<float>(i * j)};
    });
}

// A model of a 614 x 518 window showing grid at its first timestep.
struct TProbedView {
    explicit TProbedView(const TGridData& grid) {
        Model.SetExtent({614, 518});
        Model.SetGrid(grid);
        Model.ShowTimestep(KnownValues(grid), 0);
    }
    // The probe where grid position (x, y) is drawn.
    std::optional<TProbe> At(float x, float y) const {
        const TVector3 pixel = MatTransform(MatInverse(Model.WindowToGrid()), Vector3(x, y, 1.0f));
        return ProbeAt(Model, static_cast<int32_t>(pixel.x), static_cast<int32_t>(pixel.y));
    }
    TVisualisationModel Model;
};

struct TProbeRow {
    const char* Name;
    int32_t I;
    int32_t J;
};

class Probe : public ::testing::TestWithParam<TProbeRow> {};

TEST_P(Probe, ReadsTheGridPointUnderThePixel) {
    const TProbeRow& row = GetParam();
    // 2 units apart in x and in y.
    const TProbedView view(RectilinearGrid(11, 6, 100.0f, 2.0f, -1.0f, 2.0f, 2));
    // A quarter into the cell whose base point is (i, j).
    const std::optional<TProbe> probe = view.At(100.0f + 2.0f * (row.I + 0.25f), -1.0f + 2.0f * (row.J + 0.25f));
    ASSERT_TRUE(probe);
    EXPECT_TRUE(probe->Inside);
    EXPECT_EQ(probe->I, row.I);
    EXPECT_EQ(probe->J, row.J);
    EXPECT_FLOAT_EQ(probe->Position.x, 100.0f + 2.0f * row.I);
    EXPECT_FLOAT_EQ(probe->Position.y, -1.0f + 2.0f * row.J);
    EXPECT_FLOAT_EQ(probe->U, row.I + 0.5f);
    EXPECT_FLOAT_EQ(probe->V, -static_cast<float>(row.J));
    EXPECT_FLOAT_EQ(probe->Speed, std::hypot(row.I + 0.5f, static_cast<float>(row.J)));
    ASSERT_EQ(probe->Fields.size(), 2u);
    EXPECT_FLOAT_EQ(probe->Fields[0], 10.0f * row.I + row.J);
    EXPECT_FLOAT_EQ(probe->Fields[1], -static_cast<float>(row.I * row.J));
}

// A grid sheared along x: x = 2 i + j, y = 2 j. Its cells are
// parallelograms, so the index maps would name wrong cells.
TGridData ShearedGrid() {
    std::vector<TVector3> points;
    for (int32_t j = 0; j < 6; ++j)
        for (int32_t i = 0; i < 11; ++i) points.push_back(Vector3(2.0f * i + j, 2.0f * j, 0.0f));
    return PointGrid(11, 6, std::move(points), 2);
}

TEST_P(Probe, NamesTheCellUnderThePointerOfAShearedGrid) {
    const TProbeRow& row = GetParam();
    const TProbedView view(ShearedGrid());
    // A quarter into cell (i, j) along both of its sides.
    const float s = row.I + 0.25f, t = row.J + 0.25f;
    const std::optional<TProbe> probe = view.At(2.0f * s + t, 2.0f * t);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->I, row.I);
    EXPECT_EQ(probe->J, row.J);
    EXPECT_FLOAT_EQ(probe->Position.x, 2.0f * row.I + row.J);
    EXPECT_FLOAT_EQ(probe->Position.y, 2.0f * row.J);
    // The values at the pointer, interpolated inside the cell (a pixel away
    // from the exact point at most: a twentieth of a cell).
    constexpr float kPixel = 0.05f;
    EXPECT_NEAR(probe->U, s + 0.5f, kPixel);
    EXPECT_NEAR(probe->V, -t, kPixel);
    ASSERT_EQ(probe->Fields.size(), 2u);
    EXPECT_NEAR(probe->Fields[0], 10.0f * s + t, 11 * kPixel);
}

INSTANTIATE_TEST_SUITE_P(Rows, Probe,
                         ::testing::Values(TProbeRow{"Origin", 0, 0}, TProbeRow{"Inside", 3, 2},
                                           TProbeRow{"LastCellColumn", 9, 1}, TProbeRow{"LastCellRow", 4, 4}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ProbeOfAShearedGrid, APixelInNoCellNamesNoCell) {
    const TProbedView view(ShearedGrid());
    // Left of the first column's slanted edge, inside the grid's box.
    const std::optional<TProbe> probe = view.At(0.5f, 8.0f);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->I, -1);
    EXPECT_EQ(probe->J, -1);
    EXPECT_FALSE(probe->Inside);
}

TEST(ProbeOfAView, NeedsAGridAndPixels) {
    TVisualisationModel model;
    model.SetExtent({614, 518});
    EXPECT_FALSE(ProbeAt(model, 5, 5));
    model.SetGrid(RectilinearGrid(4, 3, 0, 1, 0, 1));
    EXPECT_TRUE(ProbeAt(model, 5, 5));
    model.SetExtent({0, 518});
    EXPECT_FALSE(ProbeAt(model, 5, 5));
}

}  // namespace
