#include "render/keptbackground.h"

#include <cstring>
#include <utility>

bool TKeptBackground::TKey::SameAs(const TKey& other) const {
    return Grid.Points == other.Grid.Points && Grid.DimX == other.Grid.DimX && Grid.DimY == other.Grid.DimY &&
           Grid.AdditionalFields == other.Grid.AdditionalFields && Data.Values() == other.Data.Values() &&
           Data.Length() == other.Data.Length() && GridToFrame == other.GridToFrame && Width == other.Width &&
           Height == other.Height && Low == other.Low && Medium == other.Medium && High == other.High &&
           Field == other.Field && Coloured == other.Coloured && Smooth == other.Smooth &&
           Scale.Min == other.Scale.Min && Scale.Max == other.Scale.Max && Map == other.Map && Fixed == other.Fixed;
}

bool TKeptBackground::CopyTo(const TKey& Key, QImage& Bitmap) const {
    const std::lock_guard<std::mutex> lock(FLock);
    if (!FKey || !FKey->SameAs(Key) || FLayer.size() != Bitmap.size() || FLayer.format() != Bitmap.format())
        return false;
    const auto rowBytes = static_cast<std::size_t>(FLayer.bytesPerLine());
    for (int row = 0; row < FLayer.height(); ++row)
        std::memcpy(Bitmap.scanLine(row), FLayer.constScanLine(row), rowBytes);
    return true;
}

void TKeptBackground::Keep(TKey Key, const QImage& Bitmap) {
    // A deep copy: the frame goes on to be drawn over.
    QImage layer = Bitmap.copy();
    const std::lock_guard<std::mutex> lock(FLock);
    FKey = std::move(Key);
    FLayer = std::move(layer);
}
