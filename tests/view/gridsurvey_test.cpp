// The survey of a grid's shape, shared by every frame drawn from it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/matrix.h"
#include "view/gridsurvey.h"

namespace {

// The survey keeps the raster of the latest frame for the next frame of the
// same view and size, and makes a new one for anything else.
TEST(GridSurvey, KeepsTheRasterOfTheLatestView) {
    std::vector<TVector3> points;
    for (int32_t j = 0; j < 4; ++j)
        for (int32_t i = 0; i < 5; ++i) points.push_back({i + 0.5f * j, static_cast<float>(j), 0.0f});
    TGridData grid;
    static_cast<TGridHeader&>(grid) = TGridHeader{5, 4, 1, 1, 1, 1.0f};
    grid.Points = std::make_shared<const std::vector<TVector3>>(std::move(points));
    const std::shared_ptr<const TGridSurvey> survey = SurveyGrid(grid);
    EXPECT_FALSE(survey->AxisAligned);
    const TMatrix3 view = MatScale(Vector2(10.0f, 10.0f));
    const auto first = survey->Raster(view, 80, 50, false);
    EXPECT_EQ(survey->Raster(view, 80, 50, false), first);
    EXPECT_NE(survey->Raster(view, 81, 50, false), first);
    const auto panned = survey->Raster(MatScale(Vector2(10.0f, 11.0f)), 81, 50, false);
    EXPECT_EQ(panned->BasePoints.size(), 81u * 50u);
    // Asked for cell coordinates, a raster without them is not enough.
    const auto local = survey->Raster(MatScale(Vector2(10.0f, 11.0f)), 81, 50, true);
    EXPECT_NE(local, panned);
    EXPECT_EQ(local->Local.size(), 81u * 50u);
    EXPECT_EQ(survey->Raster(MatScale(Vector2(10.0f, 11.0f)), 81, 50, false), local);
}

}  // namespace
