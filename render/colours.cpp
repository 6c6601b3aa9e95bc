#include "render/colours.h"

namespace {

constexpr int kGreenShift = 8;
constexpr int kThirdByteShift = 16;
constexpr uint32_t kByte = 0xFF;

int ByteAt(uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & kByte); }

}  // namespace

uint32_t ColorToBGR(TColor Color) {
    return ((Color >> kThirdByteShift) & kByte) | (((Color >> kGreenShift) & kByte) << kGreenShift) |
           ((Color & kByte) << kThirdByteShift);
}

QColor ColorToQColor(TColor Color) {
    return QColor(ByteAt(Color, 0), ByteAt(Color, kGreenShift), ByteAt(Color, kThirdByteShift));
}

TColor QColorToColor(const QColor& Color) {
    const QColor rgb = Color.toRgb();
    return static_cast<TColor>(rgb.red()) | (static_cast<TColor>(rgb.green()) << kGreenShift) |
           (static_cast<TColor>(rgb.blue()) << kThirdByteShift);
}

// A frame pixel's bytes are a QRgb's without its alpha.
QColor BGRToQColor(uint32_t BGR) { return QColor::fromRgb(BGR); }
