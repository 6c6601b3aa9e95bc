#include "ui/frame.h"

#include <Qt>

QImage NewFrame(QSize size) {
    QImage frame(size, QImage::Format_BGR888);
    frame.fill(Qt::white);
    return frame;
}

QImage ReduceFrame2x2(const QImage& frame) {
    const int width = frame.width() / 2;
    const int height = frame.height() / 2;
    QImage reduced(width, height, QImage::Format_BGR888);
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
