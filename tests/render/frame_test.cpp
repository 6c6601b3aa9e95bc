// Frame bitmaps: a size that cannot be allocated is a failure with its size;
// the 2 x 2 reduction gives every byte the rounded mean of its block.

#include <gtest/gtest.h>

#include <QImage>

#include <ostream>
#include <random>
#include <string>

#include "geometry/error.h"
#include "render/frame.h"

namespace {

TEST(Frame, SizeBeyondMemoryIsNamed) {
    // Rows of 2.4 GB: more than any image can hold.
    try {
        NewFrame(QSize(800000000, 2));
        FAIL() << "allocated";
    } catch (const EQuorvelError& error) {
        EXPECT_STREQ(error.what(), "Not enough memory for a 800000000 \u00d7 2 frame");
    }
}

TEST(Frame, NewFrameIsWhite) {
    const QImage frame = NewFrame(QSize(3, 2));
    ASSERT_EQ(frame.size(), QSize(3, 2));
    EXPECT_EQ(frame.pixel(2, 1), qRgb(255, 255, 255));
}

// Byte b of reduced pixel (x, y), worked out on its own from the four
// source bytes.
uchar ReferenceByte(const QImage& raw, int x, int y, int b) {
    unsigned sum = 0;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) sum += raw.constScanLine(2 * y + dy)[(2 * x + dx) * kFrameBytesPerPixel + b];
    return static_cast<uchar>((sum + 2) / 4);
}

struct TReductionCase {
    const char* Name;
    QSize Raw;
};

inline void PrintTo(const TReductionCase& row, std::ostream* out) { *out << row.Name; }

class FrameReduction : public ::testing::TestWithParam<TReductionCase> {};

TEST_P(FrameReduction, EveryByteIsItsBlocksMeanRoundedHalfUp) {
    const QSize size = GetParam().Raw;
    QImage raw = NewFrame(size);
    std::mt19937 random(77);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int y = 0; y < size.height(); ++y)
        for (int k = 0; k < size.width() * kFrameBytesPerPixel; ++k)
            raw.scanLine(y)[k] = static_cast<uchar>(byte(random));
    const QImage reduced = ReduceFrame2x2(raw);
    ASSERT_EQ(reduced.size(), QSize(size.width() / 2, size.height() / 2));
    ASSERT_EQ(reduced.format(), QImage::Format_BGR888);
    for (int y = 0; y < reduced.height(); ++y)
        for (int x = 0; x < reduced.width(); ++x)
            for (int b = 0; b < kFrameBytesPerPixel; ++b)
                ASSERT_EQ(reduced.constScanLine(y)[x * kFrameBytesPerPixel + b], ReferenceByte(raw, x, y, b))
                    << "pixel " << x << ", " << y << " byte " << b;
}

INSTANTIATE_TEST_SUITE_P(Sizes, FrameReduction,
                         ::testing::Values(TReductionCase{"Even", QSize(64, 40)},
                                           TReductionCase{"OddWidth", QSize(37, 8)},
                                           TReductionCase{"OddHeight", QSize(10, 9)},
                                           TReductionCase{"Window", QSize(1228, 1036)},
                                           TReductionCase{"OneBlockAndOddEdges", QSize(3, 3)}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
