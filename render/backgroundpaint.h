#pragma once
// The colours of the background layer: the colour scale a field's values
// are coloured by, the records of a timestep found by grid index, and the
// rows of frame pixels painted from them, through the index maps of an
// axis-aligned grid or through the cell raster of any grid.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dataset/cellraster.h"
#include "dataset/vis.h"
#include "geometry/floatops.h"
#include "render/colours.h"
#include "render/frame.h"
#include "view/backgroundfield.h"
#include "view/framerequest.h"

// The colour of a pixel without data (or outside the grid), and of one
// inside it without a field to colour.
inline constexpr uint32_t kGreyBGR = kNoDataGrey | (kNoDataGrey << 8) | (kNoDataGrey << 16);
inline constexpr uint32_t kWhiteBGR = 0xFFFFFF;

// The background's colour scale. In the blend, the span's minimum shows the
// low colour, 0 the medium colour and the maximum the high colour; a table
// map runs from its first colour at the minimum to its last at the maximum.
struct TBackgroundScale {
    uint32_t Low, Medium, High;
    bool Coloured;  // Enable checked and a field to colour
    float MinValue, MaxValue;
    int32_t Field;
    TColourMap Map;
    // The span is a range the user fixed: values beyond it take the colours
    // of its ends. Any other span holds every value it colours.
    bool Fixed;

    // The colour of the pixels whose base grid point holds record. A point
    // without data (a velocity component, or the value shown, that is no
    // finite number) is grey like the outside of the grid; a component that
    // is exactly zero is data like any other (a uniform flow along x, a
    // symmetry line, a no-slip wall).
    uint32_t ColourOf(const float* record) const {
        if (!HasVelocity(record)) return kGreyBGR;
        if (!Coloured) return kWhiteBGR;
        const float v = BackgroundValue(record, Field);
        if (!std::isfinite(v)) return kGreyBGR;
        return ColourOfValue(v);
    }

    // The colour of a finite value.
    uint32_t ColourOfValue(float v) const {
        if (Map != TColourMap::Blend) return ColourMapBGR(Map, SpanFraction({MinValue, MaxValue}, v));
        if (Fixed) v = std::clamp(v, MinValue, MaxValue);
        return BlendedColour(v);
    }

    uint32_t BlendedColour(float v) const {
        constexpr const char* kContext = "in the background scale";
        if (v >= 0.0f) {
            // A field that is nowhere positive shows its zeros in the medium colour.
            if (MaxValue == 0.0f && v == 0.0f) return Medium;
            return BlendBGR(Medium, High, DivideChecked(v, MaxValue, kContext));
        }
        return BlendBGR(Low, Medium,
                     DivideChecked(static_cast<double>(v) - MinValue, 0.0 - MinValue, kContext));
    }
};

// The records of the first layer of a timestep, found by grid index.
struct TRecordTable {
    const float* Values;
    std::size_t Length;
    std::size_t Stride;
    int32_t DimX, DimY;
    std::size_t Needed;  // leading values of a record that must be present

    // The record of grid point (i, j), or nullptr outside the grid or the array.
    const float* At(int32_t i, int32_t j) const {
        if (i < 0 || i >= DimX || j < 0 || j >= DimY) return nullptr;
        const std::size_t first = (static_cast<std::size_t>(i) +
                                   static_cast<std::size_t>(j) * static_cast<std::size_t>(DimX)) *
                                  Stride;
        return first + Needed <= Length ? Values + first : nullptr;
    }
};

// What the background's colours are made of.
struct TBackgroundPaint {
    TBackgroundScale Scale;
    TRecordTable Records;
};

// What the colours of field are made of, over range.
TBackgroundPaint PaintOf(const TFrameRequest& request, int32_t field, bool coloured, TValueRange range);
// The same of the background's own field.
TBackgroundPaint BackgroundPaintOf(const TFrameRequest& request, bool coloured, TValueRange range);

// One frame row of grid row j through the column map of an axis-aligned grid.
void PaintBackgroundRow(uchar* line, const std::vector<int32_t>& columns, int32_t j,
                        const TRecordTable& records, const TBackgroundScale& scale);

// Frame row r of the background through the cell raster, smooth or blocky;
// blended holds paint.Records.Needed values.
void PaintCellRow(QImage& Bitmap, int r, const TCellRaster& raster, const TBackgroundPaint& paint, bool smooth,
                  std::vector<float>& blended);
