#include "render/frame.h"

#include <Qt>

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/error.h"

QImage AllocateImage(QSize size, QImage::Format format) {
    QImage image(size, format);
    // Qt answers a size it cannot allocate with a null image.
    if (image.isNull() && !size.isEmpty())
        throw EQuorvelError("Not enough memory for a " + std::to_string(size.width()) + " \u00d7 " +
                            std::to_string(size.height()) + " frame");
    return image;
}

QImage NewFrame(QSize size) {
    QImage frame = AllocateImage(size, QImage::Format_BGR888);
    frame.fill(Qt::white);
    return frame;
}

namespace {

// Byte k of a row pair's sums: byte k of the upper row plus byte k of the
// lower one. A loop of this shape is vectorised by the compiler.
void SumRows(const uchar* upper, const uchar* lower, uint16_t* sums, int count) {
    for (int k = 0; k < count; ++k) sums[k] = static_cast<uint16_t>(upper[k] + lower[k]);
}

// Output byte b of pixel x: the sums of bytes b of pixels 2x and 2x + 1, a
// quarter of it rounded half up.
void HalveRow(const uint16_t* sums, uchar* out, int width) {
    constexpr int kPair = 2 * kFrameBytesPerPixel;
    for (int x = 0; x < width; ++x) {
        const uint16_t* pair = sums + x * kPair;
        uchar* pixel = out + x * kFrameBytesPerPixel;
        for (int b = 0; b < kFrameBytesPerPixel; ++b)
            pixel[b] = static_cast<uchar>((pair[b] + pair[b + kFrameBytesPerPixel] + 2) >> 2);
    }
}

}  // namespace

// Summing the two rows first, bytes side by side, and then the neighbours
// within the sums, takes about half the time of summing each block of four.
QImage ReduceFrame2x2(const QImage& frame) {
    const int width = frame.width() / 2;
    const int height = frame.height() / 2;
    QImage reduced = AllocateImage(QSize(width, height), QImage::Format_BGR888);
    const int pairBytes = 2 * width * kFrameBytesPerPixel;
    std::vector<uint16_t> sums(static_cast<std::size_t>(pairBytes));
    uchar* bits = reduced.bits();
    const qsizetype bytesPerLine = reduced.bytesPerLine();
    for (int y = 0; y < height; ++y) {
        SumRows(frame.constScanLine(2 * y), frame.constScanLine(2 * y + 1), sums.data(), pairBytes);
        HalveRow(sums.data(), bits + y * bytesPerLine, width);
    }
    return reduced;
}
