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
        TTextRow{"CountInfinite", CountText(std::numeric_limits<double>::infinity()), "inf"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
