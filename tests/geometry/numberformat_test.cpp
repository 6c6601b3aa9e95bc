// The number formatters: what text each gives for values whose text is known.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "geometry/numberformat.h"

namespace {

struct TTextRow {
    const char* Name;
    std::string Text;
    const char* Expected;
};

class NumberTextTest : public ::testing::TestWithParam<TTextRow> {};

TEST_P(NumberTextTest, GivesItsText) { EXPECT_EQ(GetParam().Text, GetParam().Expected); }

INSTANTIATE_TEST_SUITE_P(
    Rows, NumberTextTest,
    ::testing::Values(
        // A float by its own digits, not those of its double (0.1f is 0.100000001490116...).
        TTextRow{"FloatTenth", ShortestText(0.1f), "0.1"},
        TTextRow{"FloatMicro", ShortestText(1e-6f), "1e-06"},
        TTextRow{"FloatNegative", ShortestText(-0.0025f), "-0.0025"},
        TTextRow{"FloatSeventhDigit", ShortestText(1.0f + 1.0f / 8388608.0f), "1.0000001"},
        TTextRow{"FloatWholeWhenShorter", ShortestText(50331648.0f), "50331648"},
        TTextRow{"FloatLarge", ShortestText(2.5e7f), "2.5e+07"},
        TTextRow{"DoubleTenth", ShortestText(0.1), "0.1"},
        TTextRow{"DoubleOfFloatTenth", ShortestText(static_cast<double>(0.1f)), "0.10000000149011612"},
        TTextRow{"FixedShortest", FixedText(2.5e7f), "25000000"},
        TTextRow{"FixedDecimals", FixedText(0.125f, 2), "0.12"},
        TTextRow{"FixedNoDecimals", FixedText(3.5f, 0), "4"},
        TTextRow{"SignificantSix", SignificantText(1234567.0, 6), "1.23457e+06"},
        TTextRow{"SignificantDropsZeros", SignificantText(0.5, 6), "0.5"},
        TTextRow{"SignificantTwo", SignificantText(0.0123456, 2), "0.012"},
        TTextRow{"CountInFull", CountText(1000000001.0), "1000000001"},
        TTextRow{"CountBeyondFull", CountText(2e15), "2e+15"},
        TTextRow{"CountBeyondFullThreeDigits", CountText(1.23456e16, 3), "1.23e+16"},
        TTextRow{"CountInfinite", CountText(std::numeric_limits<double>::infinity()), "inf"},
        // Readouts: two decimals after rounding to five significant digits.
        TTextRow{"ReadoutOneAndAHalf", ReadoutText(1.5f), "1.50"},
        TTextRow{"ReadoutMinusTwo", ReadoutText(-2.0f), "-2.00"},
        TTextRow{"ReadoutQuarter", ReadoutText(0.25f), "0.25"},
        TTextRow{"ReadoutZero", ReadoutText(0.0f), "0.00"},
        TTextRow{"ReadoutNegativeZero", ReadoutText(-0.0f), "0.00"},
        TTextRow{"ReadoutSmall", ReadoutText(0.001f), "0.00"},
        TTextRow{"ReadoutThreeDigits", ReadoutText(123.456f), "123.46"},
        TTextRow{"ReadoutFiveDigitsRoundedToFiveSignificant", ReadoutText(12345.678f), "12346.00"},
        TTextRow{"ReadoutSixDigitsAreScientific", ReadoutText(123456.0f), "1.2346E+05"},
        TTextRow{"ReadoutNegativeSixDigits", ReadoutText(-654321.0f), "-6.5432E+05"},
        TTextRow{"ReadoutDecimalComma", ReadoutText(1.5f, ","), "1,50"},
        TTextRow{"ReadoutInfinite", ReadoutText(-std::numeric_limits<float>::infinity()), "-inf"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
