// Frame bitmaps: a size that cannot be allocated is a failure with its size.

#include <gtest/gtest.h>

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

}  // namespace
