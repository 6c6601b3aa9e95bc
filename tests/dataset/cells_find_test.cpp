#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "dataset/cells.h"
#include "cell_fixtures.h"

namespace {

// What Find must give: the walk's cell, or Locate's when the walk is Lost.
TCellWalk WalkedOrLocated(const TGridCells& cells, TPoint from, TVector2 p) {
    const TCellWalk walk = cells.Walk(from, p);
    return walk.Outcome == TWalkOutcome::Lost ? cells.Locate(p) : walk;
}

bool SameBits(TVector2 a, TVector2 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TGridData TurnedGrid() { return CellFieldGrid(TFieldKind::DoubleGyre, 65, 33, 30, false); }
TGridData AxisAligned() { return CellFieldGrid(TFieldKind::DoubleGyre, 41, 21, 0, false); }
TGridData BentGyre() { return CellFieldGrid(TFieldKind::DoubleGyre, 41, 21, 30); }
TGridData Annulus() { return CellFieldGrid(TFieldKind::Annulus, 41, 9); }
TGridData Channel() { return CellFieldGrid(TFieldKind::Channel, 161, 21); }
// The turned grid with one inner grid point pushed across its neighbour:
// the cells around it fold over each other.
TGridData FoldedTurnedGrid() {
    const TGridData grid = TurnedGrid();
    std::vector<TVector3> points(*grid.Points);
    const std::size_t inner = 20 + 10 * 65, next = inner + 1;
    points[inner].x += 1.6f * (points[next].x - points[inner].x);
    points[inner].y += 1.6f * (points[next].y - points[inner].y);
    return MakeGrid(65, 33, points);
}
TGridData TurnedGridWithoutOnePoint() {
    const TGridData grid = TurnedGrid();
    std::vector<TVector3> points(*grid.Points);
    points[30 + 12 * 65].y = std::numeric_limits<float>::quiet_NaN();
    return MakeGrid(65, 33, points);
}

// Rows sheared so far that every cell and the outline have corners of a
// tenth of a degree.
TGridData StronglySheared() {
    constexpr int32_t kDimX = 21, kDimY = 11;
    std::vector<TVector3> points;
    for (int32_t j = 0; j < kDimY; ++j)
        for (int32_t i = 0; i < kDimX; ++i)
            points.push_back({static_cast<float>(i) + 10.0f * static_cast<float>(j), 0.02f * static_cast<float>(j), 0.0f});
    return MakeGrid(kDimX, kDimY, points);
}

struct TFindCase {
    const char* name;
    std::function<TGridData()> grid;
    bool tiles;  // TilesConvexRegion
};

void PrintTo(const TFindCase& row, std::ostream* out) { *out << row.name; }

class FindCell : public ::testing::TestWithParam<TFindCase> {};

TEST_P(FindCell, TellsWhetherItsCellsTileAConvexRegion) {
    const TGridCells cells(GetParam().grid());
    EXPECT_EQ(cells.TilesConvexRegion(), GetParam().tiles);
}

// Positions on corners and edges (held by two or four cells), just inside
// and outside edges, inside the cell, and beyond the grid, each found from
// cells near and far: the same outcome, cell and bits of cell coordinates
// as the walk.
TEST_P(FindCell, FindsWhatTheWalkFinds) {
    const TGridCells cells(GetParam().grid());
    const TVector2 locals[] = {{0.3f, 0.6f}, {0, 0}, {0.5f, 0}, {1, 0.5f}, {1, 1}, {0.5f, 0.5f},
                               {0.9999999f, 0.5f}, {1e-7f, 0.25f}, {-0.01f, 0.5f}, {0.5f, 1.02f}};
    const int32_t offsets[] = {0, 1, -1, 2, -3, 6, -9, 15, -17};
    int64_t compared = 0, farApart = 0;
    for (int32_t j = 0; j < cells.CellsJ(); j += 3)
        for (int32_t i = 0; i < cells.CellsI(); i += 4)
            for (const TVector2 local : locals) {
                const TVector2 p = QuadPoint(cells.Quad({i, j}), local);
                for (const int32_t di : offsets)
                    for (const int32_t dj : offsets) {
                        const TPoint from{i + di, j + dj};
                        if (!cells.IsCell(from)) continue;
                        const TCellWalk expected = WalkedOrLocated(cells, from, p);
                        const TCellWalk found = cells.Find(from, p);
                        ASSERT_EQ(found.Outcome, expected.Outcome) << i << " " << j << " from " << from.x << " " << from.y;
                        ++compared;
                        if (expected.Outcome != TWalkOutcome::Inside) continue;
                        ASSERT_EQ(found.Cell, expected.Cell) << i << " " << j << " from " << from.x << " " << from.y;
                        ASSERT_TRUE(SameBits(found.Local, expected.Local));
                        farApart += std::abs(found.Cell.x - from.x) + std::abs(found.Cell.y - from.y) > 4;
                    }
            }
    EXPECT_GT(farApart, compared / 4);
}

TEST_P(FindCell, FindsTheGridPointsThemselvesAsTheWalkDoes) {
    const TGridCells cells(GetParam().grid());
    for (int32_t j = 0; j <= cells.CellsJ(); ++j)
        for (int32_t i = 0; i <= cells.CellsI(); ++i)
            for (const TPoint from : {TPoint{i - 3, j + 2}, TPoint{i + 2, j - 1}, TPoint{i - 1, j - 1}}) {
                if (!cells.IsCell(from)) continue;
                const TVector2 p = cells.Point(i, j);
                const TCellWalk expected = WalkedOrLocated(cells, from, p);
                const TCellWalk found = cells.Find(from, p);
                ASSERT_EQ(found.Outcome, expected.Outcome);
                if (expected.Outcome != TWalkOutcome::Inside) continue;
                ASSERT_EQ(found.Cell, expected.Cell) << i << " " << j;
                ASSERT_TRUE(SameBits(found.Local, expected.Local));
            }
}

INSTANTIATE_TEST_SUITE_P(Grids, FindCell,
                         ::testing::Values(TFindCase{"TurnedGrid", TurnedGrid, true},
                                           TFindCase{"AxisAligned", AxisAligned, true},
                                           TFindCase{"GentlyBent", BentGyre, true},
                                           TFindCase{"AnnulusSeam", Annulus, false},
                                           TFindCase{"ChannelBump", Channel, false},
                                           TFindCase{"Folded", FoldedTurnedGrid, false},
                                           TFindCase{"StronglySheared", StronglySheared, false},
                                           TFindCase{"WithoutOnePoint", TurnedGridWithoutOnePoint, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindCell, PositionsThatAreNoNumberLieInNoCell) {
    const TGridCells cells(TurnedGrid());
    for (const TVector2 p : {TVector2{std::numeric_limits<float>::quiet_NaN(), 0.5f},
                             TVector2{0.5f, std::numeric_limits<float>::infinity()}})
        EXPECT_EQ(cells.Find({10, 10}, p).Outcome, TWalkOutcome::LeftGrid);
}

}  // namespace
