// The checks of the entered parameters: what each refuses, with which
// words, and that the region check says what the separation grid would.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "streamlines/sepgrid.h"
#include "streamlines/parameters.h"

namespace {

struct TCheckRow {
    const char* Name;
    // A callable, so that the check runs inside the test body and not while the rows are being
    // registered.
    std::function<std::optional<std::string>()> Check;
    const char* Message;  // nullptr: accepted
};

class ParameterCheckTest : public ::testing::TestWithParam<TCheckRow> {};

TEST_P(ParameterCheckTest, RefusesWithItsMessage) {
    const std::optional<std::string> message = GetParam().Check();
    // The failure text dereferences the optional, which is sound because gtest evaluates it only
    // when the expectation fails, that is, when a message exists. In the other branch a value
    // accepted by mistake shows up as "accepted".
    if (GetParam().Message == nullptr)
        EXPECT_FALSE(message.has_value()) << *message;
    else
        EXPECT_EQ(message.value_or("accepted"), GetParam().Message);
}

// The texts are spelled out here, so a change of wording in the checks fails these tests.
constexpr const char* kDt = "dt must not be 0.";
constexpr const char* kDSep = "dSep must be greater than 0.";
constexpr const char* kDTest = "dTest must not be negative.";
constexpr const char* kArea = "The arrow area size must be at least 1 pixel.";

// Several rows sit on a boundary. Negative zero compares equal to zero and is refused; an area of
// 0.5 rounds to the even 0, while 0.51 rounds to 1. For the oversized region, 1000 / 1e-6 and 1 /
// 1e-6 each gain one cell. An empty region passes even with a tiny dSep. A dt of 0.05 is exactly
// twice 0.05 * 0.5 and gives no warning, whereas 0.1 is 40 times 0.0025 and does.
INSTANTIATE_TEST_SUITE_P(
    Rows, ParameterCheckTest,
    ::testing::Values(
        TCheckRow{"DtZero", [] { return CheckDt(0.0f); }, kDt},
        TCheckRow{"DtNegativeZero", [] { return CheckDt(-0.0f); }, kDt},
        TCheckRow{"DtBackwards", [] { return CheckDt(-0.1f); }, nullptr},
        TCheckRow{"DtTiny", [] { return CheckDt(1e-30f); }, nullptr},
        TCheckRow{"DSepZero", [] { return CheckDSep(0.0f); }, kDSep},
        TCheckRow{"DSepNegative", [] { return CheckDSep(-1.0f); }, kDSep},
        TCheckRow{"DSepPositive", [] { return CheckDSep(0.01f); }, nullptr},
        TCheckRow{"DTestNegative", [] { return CheckDTest(-1.0f); }, kDTest},
        TCheckRow{"DTestZero", [] { return CheckDTest(0.0f); }, nullptr},
        TCheckRow{"AreaHalfRoundsToZero", [] { return CheckArrowAreaSize(0.5f); }, kArea},
        TCheckRow{"AreaRoundsToOne", [] { return CheckArrowAreaSize(0.51f); }, nullptr},
        TCheckRow{"RegionFits",
                  [] { return CheckDSepForRegion(0.01f, {0, 0}, {10, 10}); }, nullptr},
        TCheckRow{"RegionNeedsTooManyCells",
                  [] { return CheckDSepForRegion(1e-6f, {0, 0}, {1000, 1}); },
                  "dSep 1e-06 is too small for the visible region: it would need "
                  "1000000001 x 1000001 separation cells, more than 8388608"},
        TCheckRow{"RegionWithNegativeDSep",
                  [] { return CheckDSepForRegion(-1.0f, {0, 0}, {1, 1}); }, kDSep},
        TCheckRow{"EmptyRegion", [] { return CheckDSepForRegion(1e-9f, {1, 1}, {0, 0}); }, nullptr},
        TCheckRow{"StepWithinTwiceTheTestDistance",
                  [] { return DtWarning(0.05f, 0.05f, 0.5f); }, nullptr},
        TCheckRow{"NoTestDistance", [] { return DtWarning(10.0f, 0.05f, 0.0f); }, nullptr},
        TCheckRow{"StepFarBeyondTheTestDistance",
                  [] { return DtWarning(-0.1f, 0.005f, 0.5f); },
                  "dt -0.1 is much larger than dSep × dTest = 0.0025, the distance at which a "
                  "streamline stops beside another: streamlines step across one another and the "
                  "picture breaks up into very many short lines. A dt of 0.0025 or less in size "
                  "keeps the streamlines evenly spaced."}),
    [](const auto& info) { return std::string(info.param.Name); });

// The region check and the separation grid agree on both sides of the limit:
// a square region well inside it and one just beyond.
struct TRegionRow {
    const char* Name;
    float Side;
};

class RegionAgreementTest : public ::testing::TestWithParam<TRegionRow> {};

TEST_P(RegionAgreementTest, SaysWhatTheSeparationGridDoes) {
    // Hides the message constant of the same name within this test.
    constexpr float kDSep = 0.001f;
    const float side = GetParam().Side;
    std::string engine;
    try {
        // Constructed only to see whether it raises; its corners describe the same square that the
        // check is given below.
        TDSepGrid grid({0, 0, 0}, kDSep, 0.5f, {side, side, 0});
    } catch (const EQuorvelError& error) {
        engine = error.what();
    }
    // Compares the full text, so the check has to refuse the same regions as the grid and in the
    // same words.
    EXPECT_EQ(CheckDSepForRegion(kDSep, {0, 0}, {side, side}).value_or(""), engine);
}

// With dSep 0.001 a side of 1 needs 1001 x 1001 cells, about 1.0 million. A side of 2.9 needs 2901
// x 2901, about 8.42 million, just over the limit of 8388608.
INSTANTIATE_TEST_SUITE_P(Rows, RegionAgreementTest,
                         ::testing::Values(TRegionRow{"Inside", 1.0f}, TRegionRow{"Beyond", 2.9f}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
