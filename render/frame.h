#pragma once
// Frame bitmaps: QImage::Format_BGR888, 24 bits per pixel stored as blue,
// green, red in each row, row 0 at the top. Per-pixel layers write the bytes
// straight into the rows.

#include <QImage>
#include <QSize>

#include <cstdint>

inline constexpr int kFrameBytesPerPixel = 3;
inline constexpr uint8_t kNoDataGrey = 150;

// An image of the given size, uninitialised. Raises "Not enough memory for
// a W × H frame" when it cannot be had.
QImage AllocateImage(QSize size, QImage::Format format);

// A white frame of the given size.
QImage NewFrame(QSize size);

// Halves a frame in both directions: every output byte is the mean of the
// matching bytes of a 2 x 2 block, rounded half up. Odd trailing rows or
// columns are dropped.
QImage ReduceFrame2x2(const QImage& frame);

// Writes the pixel whose bytes, from the lowest, are blue, green and red of
// bgr (the layout ColorToBGR produces) into a frame row.
inline void PutPixel(uchar* row, int x, uint32_t bgr) {
    uchar* pixel = row + x * kFrameBytesPerPixel;
    pixel[0] = static_cast<uchar>(bgr & 0xFF);
    pixel[1] = static_cast<uchar>((bgr >> 8) & 0xFF);
    pixel[2] = static_cast<uchar>((bgr >> 16) & 0xFF);
}
