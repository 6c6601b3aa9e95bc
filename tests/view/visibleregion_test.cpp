// The region of grid indices a frame shows, through the index maps and
// through the cells, and the box the separation check measures.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/view/grid_fixture.h"
#include "view/framerequest.h"
#include "view/visibleregion.h"

namespace {

using view_test::RectilinearGrid;

// Rows shifted right by half a unit each: not axis-aligned, shown through cells.
TGridData ShearedGrid() {
    TGridData grid = RectilinearGrid(6, 5, 0, 1, 0, 1);
    auto points = std::make_shared<std::vector<TVector3>>();
    for (int32_t j = 0; j < 5; ++j)
        for (int32_t i = 0; i < 6; ++i) points->push_back(Vector3(0.5f * j + i, static_cast<float>(j), 0.0f));
    grid.Points = points;
    return grid;
}

// The view of grid fitted into W x H, zoomed by zoom about the unit square's origin.
TViewState FittedView(const TGridData& grid, int32_t width, int32_t height, float zoom = 1.0f) {
    TViewState view;
    view.PlaceGrid(grid);
    view.Fit(width, height, 1);
    view.FView = MatScale(Vector2(zoom, zoom));
    return view;
}

TEST(VisibleRegion, IndexMapsAreClampedToTheGrid) {
    const TGridData grid = RectilinearGrid(5, 4, 0, 1, 0, 1);
    TPoint low, high;
    VisibleIndexRange(grid, {-1, -1, 0, 2, 5}, {-1, 1, 4}, low, high);
    EXPECT_EQ(low, MakePoint(0, 0));
    EXPECT_EQ(high, MakePoint(4, 3));
    VisibleIndexRange(grid, {1, 2}, {2, 2}, low, high);
    EXPECT_EQ(low, MakePoint(1, 2));
    EXPECT_EQ(high, MakePoint(2, 2));
}

TEST(VisibleRegion, AxisAlignedGridShowsTheIndicesInViewAndMeasuresTheirCorners) {
    const TGridData grid = RectilinearGrid(11, 11, 0, 1, 0, 1);
    const std::shared_ptr<const TGridSurvey> survey = SurveyGrid(grid);
    const TViewState whole = FittedView(grid, 200, 200);
    const TIndexRegion all = VisibleRegion(grid, *survey, whole.GridToFrame(), 200, 200);
    EXPECT_EQ(all.Min, MakePoint(0, 0));
    // Each pixel maps to the base point of its cell: the last cells start at 9.
    EXPECT_EQ(all.Max, MakePoint(9, 9));
    // Zoomed in twice: the quarter at the origin, its last pixel in the cells at 4.
    const TViewState zoomed = FittedView(grid, 200, 200, 2.0f);
    const TIndexRegion quarter = VisibleRegion(grid, *survey, zoomed.GridToFrame(), 200, 200);
    EXPECT_EQ(quarter.Min, MakePoint(0, 0));
    EXPECT_EQ(quarter.Max, MakePoint(4, 4));
    const TRegionBox box = RegionBox(grid, *survey, quarter);
    EXPECT_EQ(box.Low.x, 0.0f);
    EXPECT_EQ(box.Low.y, 0.0f);
    EXPECT_EQ(box.High.x, 4.0f);
    EXPECT_EQ(box.High.y, 4.0f);
}

TEST(VisibleRegion, AnyOtherGridShowsTheGridPointsOfEveryCellInView) {
    const TGridData grid = ShearedGrid();
    const std::shared_ptr<const TGridSurvey> survey = SurveyGrid(grid);
    ASSERT_FALSE(survey->AxisAligned);
    const TViewState view = FittedView(grid, 300, 300);
    const TIndexRegion region = VisibleRegion(grid, *survey, view.GridToFrame(), 300, 300);
    EXPECT_EQ(region.Min, MakePoint(0, 0));
    EXPECT_EQ(region.Max, MakePoint(5, 4));
    // The box of every point, not of the corners: the last row reaches 2 further right.
    const TRegionBox box = RegionBox(grid, *survey, region);
    EXPECT_EQ(box.Low.x, 0.0f);
    EXPECT_EQ(box.High.x, 7.0f);
    EXPECT_EQ(box.High.y, 4.0f);
    // A raster made already gives the same region.
    const std::shared_ptr<const TCellRaster> raster = survey->Raster(view.GridToFrame(), 300, 300, false);
    const TIndexRegion again = VisibleRegion(grid, *survey, view.GridToFrame(), 300, 300, raster.get());
    EXPECT_EQ(again.Min, region.Min);
    EXPECT_EQ(again.Max, region.Max);
}

TEST(VisibleRegion, AViewBesideTheGridShowsNothing) {
    const TGridData grid = ShearedGrid();
    const std::shared_ptr<const TGridSurvey> survey = SurveyGrid(grid);
    TViewState view = FittedView(grid, 100, 100);
    view.FView = MatTranslate(Vector2(5.0f, 5.0f));  // the grid far below and right of the window
    const TIndexRegion region = VisibleRegion(grid, *survey, view.GridToFrame(), 100, 100);
    EXPECT_LT(region.Max.x, region.Min.x);
}

}  // namespace
