// The background layer of an axis-aligned grid on frames tall enough to be
// painted in bands of rows: every pixel has the colour of the grid point
// the index maps give it, at the bands' edges as anywhere else.

#include <gtest/gtest.h>

#include <QImage>

#include <ostream>
#include <string>
#include <vector>

#include "render/backgroundpaint.h"
#include "render/frame.h"
#include "render/framerenderer.h"
#include "tests/render/frame_request_fixture.h"
#include "tools/fields.h"
#include "view/gridmaps.h"

namespace {

struct TTallFrame {
    const char* Name;
    int32_t DimY;  // grid rows: fewer than frame rows repeat rows, more skip some
    int32_t Width, Height;  // twice as wide as high, as the gyre's domain
};
void PrintTo(const TTallFrame& row, std::ostream* out) { *out << row.Name; }

class BackgroundBands : public ::testing::TestWithParam<TTallFrame> {};

TEST_P(BackgroundBands, EveryPixelHasItsGridPointsColour) {
    const TTallFrame& c = GetParam();
    TFieldOptions options;
    options.DimX = 40;
    options.DimY = c.DimY;
    options.Timesteps = 1;
    options.AdditionalFields = 1;
    options.Curvilinear = false;
    const TFieldData field = LoadField(options, 0);
    const TFrameRequest request = FieldFrameRequest(field, TDisplayMode::ArrowPlot, c.Width, c.Height);
    QImage frame = NewFrame(QSize(c.Width, c.Height));
    const TFrameRenderer renderer(request);
    renderer.DrawBackground(frame);

    std::vector<int32_t> columns(static_cast<std::size_t>(c.Width)), rows(static_cast<std::size_t>(c.Height));
    MapScreenToGrid(request.Grid, request.View.FrameToGrid(), columns, rows);
    const TBackgroundPaint paint = BackgroundPaintOf(request, true, renderer.BackgroundScale());
    int32_t coloured = 0;
    for (int y = 0; y < c.Height; ++y) {
        for (int x = 0; x < c.Width; ++x) {
            const float* record =
                paint.Records.At(columns[static_cast<std::size_t>(x)], rows[static_cast<std::size_t>(y)]);
            const uint32_t expected = record != nullptr ? paint.Scale.ColourOf(record) : kGreyBGR;
            const uchar* pixel = frame.constScanLine(y) + x * kFrameBytesPerPixel;
            const uint32_t actual = pixel[0] | (pixel[1] << 8) | (pixel[2] << 16);
            ASSERT_EQ(actual, expected) << "pixel " << x << ", " << y;
            if (expected != kGreyBGR && expected != kWhiteBGR) ++coloured;
        }
    }
    EXPECT_GT(coloured, c.Width * c.Height / 2);
}

INSTANTIATE_TEST_SUITE_P(Frames, BackgroundBands,
                         ::testing::Values(TTallFrame{"RepeatedRows", 300, 2200, 1100},
                                           TTallFrame{"SkippedRows", 1500, 1400, 700},
                                           TTallFrame{"OneRowPerGridRow", 600, 1200, 600}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
