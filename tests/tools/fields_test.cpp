#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

#include "../dataset/cell_fixtures.h"
#include "geometry/error.h"
#include "tests/dataset/test_files.h"
#include "tools/fields.h"

namespace {

TEST(ChannelField, BodyFittedOverTheBumpWithTheFlowAlongTheWalls) {
    const TFieldOptions options = CellFieldOptions(TFieldKind::Channel, 161, 21);
    double highestWall = 0;
    for (int32_t i = 0; i < options.DimX; ++i) {
        const TVector3 wall = FieldPoint(options, i, 0);
        const TVector3 top = FieldPoint(options, i, options.DimY - 1);
        EXPECT_NEAR(wall.y, ChannelWall(wall.x), 1e-6);
        EXPECT_NEAR(top.y, 1.0, 1e-6);
        EXPECT_FLOAT_EQ(top.x, wall.x);
        highestWall = std::max(highestWall, static_cast<double>(wall.y));
        // No grid point lies in the solid below the wall.
        for (int32_t j = 0; j < options.DimY; ++j) EXPECT_GE(FieldPoint(options, i, j).y, wall.y);
        // The flow runs along the wall (slope by central difference) and
        // along the top, and no velocity component below the top row is
        // exactly zero (which the background would show as no data).
        if (i == 0 || i == options.DimX - 1) continue;
        const TVector3 before = FieldPoint(options, i - 1, 0), after = FieldPoint(options, i + 1, 0);
        const std::vector<float> atWall = FieldRecord(options, i, 0, 0);
        // The ratio of the velocity components is the slope of the flow. The difference quotient
        // only approximates the slope of a curved wall, so the tolerance is wider here than for
        // the positions.
        EXPECT_NEAR(atWall[1] / atWall[0], (after.y - before.y) / (after.x - before.x), 2e-3);
        EXPECT_NEAR(FieldRecord(options, i, options.DimY - 1, 0)[1], 0.0f, 1e-6f);
        for (int32_t j = 0; j + 1 < options.DimY; ++j) {
            const std::vector<float> record = FieldRecord(options, i, j, 0);
            EXPECT_NE(record[0], 0.0f);
            EXPECT_NE(record[1], 0.0f);
        }
    }
    // The columns merely sample the wall and may miss the very crest, hence the loose tolerance.
    EXPECT_NEAR(highestWall, 0.3, 1e-3);
    // Pressure falls over the bump; the second field is the stream function.
    EXPECT_GT(FieldRecord(options, 0, 10, 0)[3], 0.0f);
    EXPECT_LT(FieldRecord(options, 63, 10, 0)[3], 0.0f);
    // A stream function is constant along a streamline: 1 along the top and 0 along the wall make
    // both of them boundaries that the flow does not cross.
    EXPECT_FLOAT_EQ(FieldRecord(options, 40, options.DimY - 1, 0)[4], 1.0f);
    EXPECT_NEAR(FieldRecord(options, 40, 0, 0)[4], 0.0f, 1e-6f);
}

TEST(AnnulusField, ClosesOnItselfAroundAHoleWithACircularFlow) {
    const TFieldOptions options = CellFieldOptions(TFieldKind::Annulus, 33, 9);
    for (int32_t j = 0; j < options.DimY; ++j) {
        EXPECT_EQ(FieldPoint(options, 0, j), FieldPoint(options, options.DimX - 1, j));
        // Rows are evenly spaced in radius: j = 0 lies on the hole and j = 8 on the unit circle.
        const double radius = kAnnulusInnerRadius + (1 - kAnnulusInnerRadius) * j / (options.DimY - 1.0);
        for (int32_t i = 0; i < options.DimX; ++i) {
            const TVector3 p = FieldPoint(options, i, j);
            EXPECT_NEAR(std::hypot(p.x, p.y), radius, 1e-6);
            const std::vector<float> v = FieldRecord(options, i, j, 0);
            EXPECT_NEAR(v[0] * p.x + v[1] * p.y, 0.0f, 1e-6f);  // tangent to the circle
            // An ideal circular flow has a zero component where it crosses an axis; the field must
            // avoid an exact zero even there.
            EXPECT_NE(v[0], 0.0f);
            EXPECT_NE(v[1], 0.0f);
        }
    }
    // x is not monotone in i: it falls over the first half turn.
    EXPECT_GT(FieldPoint(options, 1, 0).x, FieldPoint(options, 10, 0).x);
}

TEST(RotatedField, TurnsGridAndVelocitiesAboutTheDomainCentre) {
    TFieldOptions straight = CellFieldOptions(TFieldKind::DoubleGyre, 17, 9);
    TFieldOptions turned = straight;
    turned.RotateDegrees = 90;
    for (int32_t j = 0; j < 9; ++j)
        for (int32_t i = 0; i < 17; ++i) {
            const TVector3 p = FieldPoint(straight, i, j), q = FieldPoint(turned, i, j);
            // A quarter turn about (1, 0.5).
            EXPECT_NEAR(q.x, 1 - (p.y - 0.5f), 1e-6f);
            // With the line above, the corner (0, 0) goes to (1.5, -0.5), and the centre (1, 0.5)
            // stays in place.
            EXPECT_NEAR(q.y, 0.5f + (p.x - 1), 1e-6f);
            const std::vector<float> v = FieldRecord(straight, i, j, 0), w = FieldRecord(turned, i, j, 0);
            // Velocities are directions, so they turn without the shift to the centre: (u, v)
            // becomes (-v, u). The scalar at index 3 does not change.
            EXPECT_NEAR(w[0], -v[1], 1e-6f);
            EXPECT_NEAR(w[1], v[0], 1e-6f);
            EXPECT_EQ(w[3], v[3]);
        }
    // A rotation by zero must not even disturb the last bits, so the files are compared exactly.
    turned.RotateDegrees = 0;
    EXPECT_EQ(GridFileBytes(turned), GridFileBytes(straight));
    EXPECT_EQ(TimestepFileBytes(turned, 0), TimestepFileBytes(straight, 0));
}

TEST(NaNPatch, EmptiesEveryValueOfItsPointsAndNoOther) {
    TFieldOptions plain = CellFieldOptions(TFieldKind::DoubleGyre, 12, 8);
    plain.AdditionalFields = 2;
    TFieldOptions patched = plain;
    // The patch reads as first i, first j, last i, last j, both ends included: columns 3 to 5 and
    // rows 2 to 4, nine points.
    patched.NaNPatch = {3, 2, 5, 4};
    for (int32_t j = 0; j < 8; ++j)
        for (int32_t i = 0; i < 12; ++i) {
            const std::vector<float> record = FieldRecord(patched, i, j, 1);
            ASSERT_EQ(record.size(), 5u);
            const bool inside = i >= 3 && i <= 5 && j >= 2 && j <= 4;
            EXPECT_EQ(InNaNPatch(patched, i, j), inside);
            for (std::size_t k = 0; k < record.size(); ++k) {
                // NaN compares unequal even to itself, so the inside needs isnan where the outside
                // can use equality.
                if (inside) EXPECT_TRUE(std::isnan(record[k])) << i << ", " << j;
                else EXPECT_EQ(record[k], FieldRecord(plain, i, j, 1)[k]) << i << ", " << j;
            }
        }
    // The patch empties values, not positions: the grid keeps its coordinates there.
    EXPECT_EQ(GridFileBytes(patched), GridFileBytes(plain));
}

// The generator says so when its files do not reach the disk: the last
// bytes of a file are written only as it closes.
TEST(WriteDataSet, AFullDiskIsAnError) {
    TScratchFolder folder;
    std::filesystem::create_symlink("/dev/full", folder.File("flow.gri"));
    TFieldOptions options;
    options.DimX = 4;
    options.DimY = 3;
    options.Timesteps = 1;
    try {
        WriteDataSet(options, folder.File("flow"));
        FAIL() << "written";
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot write file \"" + folder.File("flow.gri") + "\"");
    }
}

}  // namespace
