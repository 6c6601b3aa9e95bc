#include "render/backgroundpaint.h"

#include <cstring>
#include <limits>
#include <optional>

#include "dataset/cells.h"

namespace {

constexpr int kNoColumn = std::numeric_limits<int32_t>::min();

// The colour of a pixel at cell coordinates local of cell: the record's
// leading values blended from the cell's four corners. Grey where a corner
// has no record or a value that is not finite. blended holds Records.Needed values.
uint32_t SmoothColour(const TBackgroundPaint& paint, TPoint cell, TVector2 local, std::vector<float>& blended) {
    const TRecordTable& records = paint.Records;
    const float* v00 = records.At(cell.x, cell.y);
    const float* v10 = records.At(cell.x + 1, cell.y);
    const float* v11 = records.At(cell.x + 1, cell.y + 1);
    const float* v01 = records.At(cell.x, cell.y + 1);
    if (!v00 || !v10 || !v11 || !v01) return kGreyBGR;
    for (std::size_t k = 0; k < records.Needed; ++k) {
        const std::optional<float> value = BlendCorners(v00[k], v10[k], v11[k], v01[k], local);
        if (!value) return kGreyBGR;
        blended[k] = *value;
    }
    return paint.Scale.ColourOf(blended.data());
}

}  // namespace

// Neighbouring columns mostly share a grid column, so a colour is worked out
// once per change of the column entry.
void PaintBackgroundRow(uchar* line, const std::vector<int32_t>& columns, int32_t j,
                        const TRecordTable& records, const TBackgroundScale& scale) {
    int32_t lastColumn = kNoColumn;
    uint32_t colour = kGreyBGR;
    const int width = static_cast<int>(columns.size());
    for (int c = 0; c < width; ++c) {
        const int32_t i = columns[static_cast<std::size_t>(c)];
        if (i != lastColumn) {
            lastColumn = i;
            const float* record = records.At(i, j);
            colour = record != nullptr ? scale.ColourOf(record) : kGreyBGR;
        }
        PutPixel(line, c, colour);
    }
}

TBackgroundPaint PaintOf(const TFrameRequest& request, int32_t field, bool coloured, TValueRange range) {
    const TGridData& grid = request.Grid;
    const TFrameSettings& settings = request.Settings;
    // Without the chosen field there is nothing to colour: the inside stays white.
    const TBackgroundScale scale{ColorToBGR(settings.LowColor),
                                 ColorToBGR(settings.MediumColor),
                                 ColorToBGR(settings.HighColor),
                                 coloured,
                                 range.Min,
                                 range.Max,
                                 field,
                                 settings.ColourMap,
                                 settings.FixedRange.has_value()};
    const TRecordTable records{request.Data.Values(), request.Data.Length(),
                               static_cast<std::size_t>(RecordStride(grid)), grid.DimX,
                               grid.DimY,
                               scale.Coloured ? ValuesNeededFor(field) : 2u};
    return {scale, records};
}

TBackgroundPaint BackgroundPaintOf(const TFrameRequest& request, bool coloured, TValueRange range) {
    return PaintOf(request, request.Settings.BackgroundField, coloured, range);
}

// Neighbouring pixels mostly share a cell, with the pixel before or with the
// one above: a blocky colour is worked out once per cell.
void PaintCellRow(QImage& Bitmap, int r, const TCellRaster& raster, const TBackgroundPaint& paint, bool smooth,
                  std::vector<float>& blended) {
    const int width = Bitmap.width();
    const std::size_t rowStart = static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
    const int32_t* bases = raster.BasePoints.data() + rowStart;
    uchar* line = Bitmap.scanLine(r);
    const bool copyAbove = r > 0 && !smooth;
    const uchar* lineAbove = copyAbove ? Bitmap.constScanLine(r - 1) : nullptr;
    const int32_t* basesAbove = copyAbove ? bases - width : nullptr;
    int32_t lastBase = kNoCellPixel;
    uint32_t colour = kGreyBGR;
    for (int c = 0; c < width; ++c) {
        const int32_t base = bases[c];
        if (base == kNoCellPixel) {
            PutPixel(line, c, kGreyBGR);
            continue;
        }
        if (lineAbove != nullptr && base != lastBase && basesAbove[c] == base) {
            std::memcpy(line + static_cast<std::size_t>(c) * kFrameBytesPerPixel,
                        lineAbove + static_cast<std::size_t>(c) * kFrameBytesPerPixel, kFrameBytesPerPixel);
            continue;
        }
        if (smooth) {
            const std::size_t n = rowStart + static_cast<std::size_t>(c);
            PutPixel(line, c, SmoothColour(paint, raster.CellOf(base), raster.Local[n], blended));
            continue;
        }
        if (base != lastBase) {
            lastBase = base;
            const TPoint cell = raster.CellOf(base);
            const float* record = paint.Records.At(cell.x, cell.y);
            colour = record != nullptr ? paint.Scale.ColourOf(record) : kGreyBGR;
        }
        PutPixel(line, c, colour);
    }
}
