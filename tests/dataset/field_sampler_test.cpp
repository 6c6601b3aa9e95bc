// TFieldSampler reads cells inside the grid straight from the arrays; every
// answer must equal that of GridPoint and InterpolateVector, at the border,
// outside the grid and with arrays shorter than the grid asks for.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dataset/vis.h"
#include "tools/fields.h"

namespace {

// 9 x 6 makes 54 grid points, numbered i + j * kDimX. The fixtures below cut or overwrite arrays
// by these numbers, so other dimensions move the places where the short arrays end.
constexpr int32_t kDimX = 9;
constexpr int32_t kDimY = 6;
constexpr int kProbesPerFixture = 20000;

struct TField {
    TGridData Grid;
    TDataSet Data;
};

// Builds grid and data as file bytes and parses them, so the fixtures hold what the parsers
// produce. The grid comes first because ParseDataSet needs it. The other fixtures start from this
// one and change one part.
TField CurvedGyre() {
    TFieldOptions options;
    options.DimX = kDimX;
    options.DimY = kDimY;
    options.Curvilinear = true;
    TField field;
    field.Grid = ParseGrid(GridFileBytes(options), false, false);
    field.Data = ParseDataSet(TimestepFileBytes(options, 1), field.Grid, false, false, "gyre");
    return field;
}

// The first length values of data. The array goes on beyond them with
// values that a read past the data set's length would notice.
TDataSet Prefix(const TDataSet& data, std::size_t length) {
    constexpr std::size_t kTail = 16;
    constexpr float kBeyondTheEnd = 12345.0f;
    std::shared_ptr<float[]> values(new float[length + kTail]);
    // data must hold at least length values, since memcpy reads that many without a check.
    std::memcpy(values.get(), data.Values(), length * sizeof(float));
    std::fill(values.get() + length, values.get() + length + kTail, kBeyondTheEnd);
    // Only length is passed on, not length + kTail: reading up to 16 values too far stays inside
    // the allocation and yields 12345 instead of undefined behaviour.
    return TDataSet(values, length);
}

TField ShortData() {
    // The last grid point but one keeps only its velocity's x.
    TField field = CurvedGyre();
    const std::size_t stride = static_cast<std::size_t>(RecordStride(field.Grid));
    // 9 * 6 - 2 = 52 full records and one value more: point 52 (column 7, row 5) has its first
    // value only, point 53 has none.
    field.Data = Prefix(field.Data, (kDimX * kDimY - 2) * stride + 1);
    return field;
}

TField ShortPoints() {
    TField field = CurvedGyre();
    const auto& points = *field.Grid.Points;
    // 54 - 9 - 3 = 42 points stay: rows 0 to 3 whole, and columns 0 to 5 of row 4. The assignment
    // can free the old vector, so points must not be used after it.
    field.Grid.Points =
        std::make_shared<const std::vector<TVector3>>(points.begin(), points.end() - kDimX - 3);
    return field;
}

TField NoPoints() {
    TField field = CurvedGyre();
    field.Grid.Points = nullptr;
    return field;
}

TField CoincidingPoints() {
    // Whole columns and rows collapse onto their neighbours: cells of zero
    // extent raise the invalid-operation error.
    TField field = CurvedGyre();
    std::vector<TVector3> points = *field.Grid.Points;
    // Column 2 takes the points of column 1, then row 3 those of row 2.
    for (int32_t j = 0; j < kDimY; ++j) points[2 + j * kDimX] = points[1 + j * kDimX];
    for (int32_t i = 0; i < kDimX; ++i) points[i + 3 * kDimX] = points[i + 2 * kDimX];
    field.Grid.Points = std::make_shared<const std::vector<TVector3>>(std::move(points));
    return field;
}

struct TSamplerCase {
    const char* Name;
    // A function rather than a finished TField, so each test builds its own fixture when it runs,
    // not while the suite is registered.
    std::function<TField()> Make;
};

class FieldSampler : public ::testing::TestWithParam<TSamplerCase> {};

// Compares bit patterns, because == would call 0.0 and -0.0 equal and a NaN unequal to itself.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_P(FieldSampler, PointsEqualGridPoint) {
    const TField field = GetParam().Make();
    const TFieldSampler sampler(field.Grid, field.Data);
    for (int32_t j = -2; j < kDimY + 2; ++j) {
        for (int32_t i = -2; i < kDimX + 2; ++i) {
            EXPECT_EQ(sampler.Point(i, j), GridPoint(field.Grid, i, j)) << i << ", " << j;
        }
    }
}

TEST_P(FieldSampler, InterpolationEqualsInterpolateVector) {
    const TField field = GetParam().Make();
    const TFieldSampler sampler(field.Grid, field.Data);
    // The fixed seed repeats the same probes on each run with the same build, so a failure can be
    // reproduced.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int32_t> column(-2, kDimX + 1), row(-2, kDimY + 1), side(-1, 1);
    std::uniform_real_distribution<float> offset(-1.5f, 1.5f);
    int raised = 0;
    for (int probe = 0; probe < kProbesPerFixture; ++probe) {
        const int32_t i0 = column(random), j0 = row(random);
        // side gives -1, 0 or 1, so i1 may lie left of i0 or equal it. It runs from -3 to 11,
        // while the grid has columns 0 to 8.
        const int32_t i1 = i0 + side(random), j1 = j0 + side(random);
        // Around the base grid point, often exactly on a grid line.
        const TVector3 base = GridPoint(field.Grid, i0, j0);
        TVector2 p = Vector2(base.x + offset(random) * 0.3f, base.y + offset(random) * 0.2f);
        if (probe % 5 == 0) p.x = GridPoint(field.Grid, i1, j0).x;
        if (probe % 7 == 0) p.y = base.y;
        std::string expectedError, error;
        TVector2 expected, result;
        try {
            expected = InterpolateVector(field.Grid, field.Data, i0, i1, j0, j1, p);
        } catch (const EQuorvelError& e) {
            expectedError = e.what();
        }
        try {
            result = sampler.Interpolate(i0, i1, j0, j1, p);
        } catch (const EQuorvelError& e) {
            error = e.what();
        }
        raised += !expectedError.empty();
        // The texts are compared first: if just one side threw, its message meets an empty string
        // here. ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(error, expectedError) << "cell " << i0 << ".." << i1 << " x " << j0 << ".." << j1;
        ASSERT_TRUE(SameBits(result.x, expected.x) && SameBits(result.y, expected.y))
            << "cell " << i0 << ".." << i1 << " x " << j0 << ".." << j1 << " at " << p.x << ", " << p.y;
    }
    // Without at least one error, the comparison of messages would have proved nothing for this
    // fixture. The case is matched by name, so renaming it in the list below switches the check
    // off.
    if (std::string(GetParam().Name) == "CoincidingPoints") {
        EXPECT_GT(raised, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FieldSampler,
                         ::testing::Values(TSamplerCase{"Complete", CurvedGyre},
                                           TSamplerCase{"ShortData", ShortData},
                                           TSamplerCase{"ShortPoints", ShortPoints},
                                           TSamplerCase{"NoPoints", NoPoints},
                                           TSamplerCase{"CoincidingPoints", CoincidingPoints}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
