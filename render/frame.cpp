#include "render/frame.h"

#include <Qt>

#include <string>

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

QImage ReduceFrame2x2(const QImage& frame) {
    const int width = frame.width() / 2;
    const int height = frame.height() / 2;
    QImage reduced = AllocateImage(QSize(width, height), QImage::Format_BGR888);
    const int rowBytes = width * kFrameBytesPerPixel;
    for (int y = 0; y < height; ++y) {
        const uchar* upper = frame.constScanLine(2 * y);
        const uchar* lower = frame.constScanLine(2 * y + 1);
        uchar* out = reduced.scanLine(y);
        // Output byte b of pixel x sums bytes b of pixels 2x and 2x + 1 of both rows.
        for (int offset = 0; offset < rowBytes; offset += kFrameBytesPerPixel) {
            const int source = 2 * offset;
            for (int b = 0; b < kFrameBytesPerPixel; ++b) {
                const unsigned sum = upper[source + b] + upper[source + kFrameBytesPerPixel + b] +
                                     lower[source + b] + lower[source + kFrameBytesPerPixel + b];
                out[offset + b] = static_cast<uchar>((sum + 2) >> 2);
            }
        }
    }
    return reduced;
}
