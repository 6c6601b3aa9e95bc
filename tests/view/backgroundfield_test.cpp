// Background fields, their ranges, held ranges and the numbers of the scale.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/error.h"
#include "view/backgroundfield.h"

namespace {

// Three points with two additional fields each: velocity, w, field 1, field 2.
TGridData ThreePointGrid() {
    TGridData grid;
    grid.DimX = 3;
    grid.DimY = 1;
    grid.DimZ = 1;
    // Makes each record five values long, so the data sets for this grid hold 3 * 5 = 15 values.
    grid.AdditionalFields = 2;
    grid.Points = std::make_shared<std::vector<TVector3>>(
        std::vector<TVector3>{Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0)});
    return grid;
}

TDataSet Records(std::vector<float> values) {
    // The array form of shared_ptr releases with delete[], as memory from new[] requires.
    std::shared_ptr<float[]> array(new float[values.size()]);
    for (std::size_t n = 0; n < values.size(); ++n) array[n] = values[n];
    return TDataSet(std::move(array), values.size());
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(BackgroundField, RangesOfEachFieldAndOfTheSpeedStartFromZero) {
    const TGridData grid = ThreePointGrid();
    const TDataSet data = Records({3, 4, 0, 2, -7,  //
                                   0, 1, 0, 5, kNaN,  //
                                   1, 0, 0, 3, -2});
    // Field 1 is the fourth value of each record: 2, 5 and 3. The range starts from 0, so its low
    // end is 0 and not 2.
    EXPECT_EQ(BackgroundRange(grid, data, 1), (TValueRange{0, 5}));
    // The values are -7, NaN and -2. The NaN is left out and the high end stays at 0.
    EXPECT_EQ(BackgroundRange(grid, data, 2), (TValueRange{-7, 0}));
    // The speeds are 5, 1 and 1, the first from (3, 4).
    EXPECT_EQ(BackgroundRange(grid, data, kSpeedField), (TValueRange{0, 5}));
    // A field the records do not hold has no range.
    EXPECT_EQ(BackgroundRange(grid, data, 3), (TValueRange{0, 0}));
    // Additional fields count from 1, so 2 is the last one this grid has. The speed needs no
    // additional field.
    EXPECT_TRUE(HasBackgroundField(grid, 2));
    EXPECT_FALSE(HasBackgroundField(grid, 3));
    EXPECT_TRUE(HasBackgroundField(grid, kSpeedField));
}

TEST(BackgroundField, ASpeedBeyondFloatRangeIsLeftOutOfItsRange) {
    const TGridData grid = ThreePointGrid();
    const float largest = std::numeric_limits<float>::max();
    const TDataSet data = Records({3, 4, 0, 2, -7,  //
                                   largest, largest, 0, 1, 1,  //
                                   1, 0, 0, 3, -2});
    EXPECT_EQ(BackgroundRange(grid, data, kSpeedField), (TValueRange{0, 5}));
    EXPECT_EQ(BackgroundRange(grid, data, 1), (TValueRange{0, 3}));
}

TEST(BackgroundField, RangesLeaveOutPointsWithoutData) {
    const TGridData grid = ThreePointGrid();
    const float infinity = std::numeric_limits<float>::infinity();
    // The second point has no velocity; the third an infinite second field.
    const TDataSet data = Records({3, 4, 0, 2, -7,  //
                                   kNaN, 9, 0, 50, -70,  //
                                   1, -1, 0, -3, -infinity});
    // The second point's 50 is a valid number but does not count, because its velocity is missing.
    // That leaves 2 and -3.
    EXPECT_EQ(BackgroundRange(grid, data, 1), (TValueRange{-3, 2}));
    // Both -70, at the point without velocity, and the infinite value are dropped, leaving -7.
    EXPECT_EQ(BackgroundRange(grid, data, 2), (TValueRange{-7, 0}));
    EXPECT_EQ(BackgroundRange(grid, data, kSpeedField), (TValueRange{0, 5}));
    // Without any data there is nothing to span.
    const TDataSet none = Records(std::vector<float>(15, kNaN));
    EXPECT_EQ(BackgroundRange(grid, none, 1), (TValueRange{0, 0}));
    EXPECT_EQ(BackgroundRange(grid, none, kSpeedField), (TValueRange{0, 0}));
}

TEST(BackgroundField, AHeldRangeKeepsTheWidestSeen) {
    std::optional<TValueRange> held;
    // Nothing is held yet, so the first range is taken as it is.
    held = HoldRange(held, {-3, 2});
    held = HoldRange(held, {-1, 5});
    held = HoldRange(held, {-2, 1});
    // Each end widens on its own: -3 comes from the first range and 5 from the second, and the
    // narrower third changes neither.
    EXPECT_EQ(*held, (TValueRange{-3, 5}));
}

struct TNumberRow {
    float Value;
    const char* Text;
};

// Most texts have three significant digits with trailing zeros kept, as in 1.00, but 2500 is
// written in full and both zeros become a plain 0. A leading minus is the character U+2212, while
// the exponent keeps the ASCII hyphen.
class ScaleNumbers : public ::testing::TestWithParam<TNumberRow> {};

TEST_P(ScaleNumbers, ReadAtAGlance) {
    EXPECT_EQ(ScaleNumberText(GetParam().Value), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ScaleNumbers,
    ::testing::Values(TNumberRow{-14.43f, "\u221214.4"}, TNumberRow{16.1f, "16.1"},
                      TNumberRow{0.0f, "0"}, TNumberRow{-0.0f, "0"}, TNumberRow{1.0f, "1.00"},
                      TNumberRow{0.012345f, "0.0123"}, TNumberRow{2500.0f, "2500"},
                      TNumberRow{123456.0f, "1.23e+05"}, TNumberRow{0.0001234f, "1.23e-04"}));

}  // namespace

namespace {

struct TRangeTextRow {
    const char* Name;
    const char* Text;
    std::optional<TValueRange> Range;  // nullopt: refused
};

class RangeText : public ::testing::TestWithParam<TRangeTextRow> {};

TEST_P(RangeText, IsReadOrRefusedWithTheText) {
    const TRangeTextRow& row = GetParam();
    if (row.Range) {
        EXPECT_EQ(RangeFromText(row.Text), *row.Range);
        return;
    }
    try {
        (void)RangeFromText(row.Text);
        ADD_FAILURE() << "accepted " << row.Text;
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(std::string(error.what()),
                  std::string("A range needs MIN,MAX, two numbers with MIN below MAX, not \"") + row.Text + "\"");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RangeText,
    ::testing::Values(TRangeTextRow{"Plain", "12,20", TValueRange{12, 20}},
                      TRangeTextRow{"BlanksAndSigns", " -1.5 , 2e1 ", TValueRange{-1.5f, 20}},
                      TRangeTextRow{"Reversed", "20,12", std::nullopt},
                      TRangeTextRow{"NoWidth", "3,3", std::nullopt},
                      TRangeTextRow{"OneNumber", "12", std::nullopt},
                      TRangeTextRow{"ThreeNumbers", "1,2,3", std::nullopt},
                      TRangeTextRow{"Words", "low,high", std::nullopt},
                      TRangeTextRow{"Trailing", "1,2x", std::nullopt},
                      TRangeTextRow{"Empty", ",", std::nullopt},
                      TRangeTextRow{"Infinite", "1,inf", std::nullopt},
                      TRangeTextRow{"NotANumber", "nan,1", std::nullopt},
                      TRangeTextRow{"BeyondFloat", "1,1e39", std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(BackgroundField, ExtentIsTheSmallestAndLargestValueWithData) {
    const TGridData grid = ThreePointGrid();
    // The point without a velocity holds a field value below every other.
    const TDataSet data = Records({3, 4, 0, 12, -20,  //
                                   kNaN, 1, 0, 3, -30,  //
                                   1, 1, 0, 20, -14});
    EXPECT_EQ(FieldExtent(grid, data, 1), (TValueRange{12, 20}));
    EXPECT_EQ(FieldExtent(grid, data, 2), (TValueRange{-20, -14}));
    EXPECT_EQ(FieldExtent(grid, data, kSpeedField), (TValueRange{std::sqrt(2.0f), 5}));
    EXPECT_EQ(BackgroundRange(grid, data, 1), (TValueRange{0, 20}));
    EXPECT_EQ(FieldExtent(grid, TDataSet(), 1), (TValueRange{0, 0}));
}

}  // namespace

namespace {

struct TUnitsRow {
    const char* Name;
    const char* Units;
    const char* Readable;
};

class ReadableUnitsTest : public ::testing::TestWithParam<TUnitsRow> {};

TEST_P(ReadableUnitsTest, RaisesExponentsAndNamesCelsius) {
    EXPECT_EQ(ReadableUnits(GetParam().Units), GetParam().Readable);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReadableUnitsTest,
    ::testing::Values(TUnitsRow{"PerSecond", "m s-1", "m s\u207B\u00B9"},
                      TUnitsRow{"Squared", "m2 s-2", "m\u00B2 s\u207B\u00B2"},
                      TUnitsRow{"Celsius", "degC", "\u00B0C"},
                      TUnitsRow{"CelsiusSpelledOut", "degree_Celsius", "\u00B0C"},
                      TUnitsRow{"Kelvin", "K", "K"},
                      TUnitsRow{"Slash", "m/s", "m/s"},
                      TUnitsRow{"ExtraBlanks", " kg  m-3 ", "kg m\u207B\u00B3"},
                      TUnitsRow{"Number", "1", "1"},
                      TUnitsRow{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(BackgroundTitle, NamesTheFieldWithItsUnits) {
    const TFieldLabels labels{{{"Sea surface temperature", "degC"}, {"depth", ""}, {"", "m"}}, "m s-1"};
    EXPECT_EQ(BackgroundTitle(1, labels), "Sea surface temperature (\u00B0C)");
    EXPECT_EQ(BackgroundTitle(2, labels), "depth");
    EXPECT_EQ(BackgroundTitle(3, labels), "Field 3 (m)");
    EXPECT_EQ(BackgroundTitle(kSpeedField, labels), "Speed (m s\u207B\u00B9)");
    // Our own files name nothing beyond the menu's captions: no title.
    const TFieldLabels files{{{"Field 1", ""}, {"Field 2", ""}}, ""};
    EXPECT_EQ(BackgroundTitle(1, files), "");
    EXPECT_EQ(BackgroundTitle(kSpeedField, files), "");
    EXPECT_EQ(BackgroundTitle(4, files), "");
}

}  // namespace
