#pragma once
// Pieces of the streamline layer that stand apart from the window: choosing
// the seed grid point, the working region, and drawing placed streamlines as
// polylines or glyph chains onto a frame.

#include <QPainter>

#include <cstdint>
#include <span>
#include <vector>

#include "dataset/vis.h"
#include "streamlines/ess.h"

// Most random pixels tried for a seed with non-zero velocity in one pass.
inline constexpr int32_t kMaxSeedAttempts = 100001;

// The grid point under frame pixel (X, Y) of the maps, with its coordinates.
// A pixel outside the maps is taken at the nearest edge entry.
TSeedPoint SeedAtPixel(const TGridData& Grid, const std::vector<int32_t>& Columns,
                       const std::vector<int32_t>& Rows, int64_t X, int64_t Y);

// A random visible grid point whose velocity is not zero, tried at most
// kMaxSeedAttempts times; the last candidate when none was found.
TSeedPoint RandomSeed(const TGridData& Grid, const TDataSet& Data,
                      const std::vector<int32_t>& Columns, const std::vector<int32_t>& Rows);

// The index rectangle the maps show, clamped to the grid (may be empty).
void VisibleIndexRange(const TGridData& Grid, const std::vector<int32_t>& Columns,
                       const std::vector<int32_t>& Rows, TPoint& IndexMin, TPoint& IndexMax);

// Draws one streamline through GridToFrame with the painter's pen (and, for
// glyphs, its brush). Glyphs: one right triangle per segment after the first,
// GlyphSize times the segment long, on the left of the direction of travel.
void DrawStreamline(QPainter& Canvas, const TMatrix3& GridToFrame,
                    std::span<const TStreamSample> Samples, bool Glyphs, float GlyphSize);

// The glyph of the segment from A to B.
void DrawGlyph(QPainter& Canvas, const TMatrix3& GridToFrame, const TStreamSample& A,
               const TStreamSample& B, float GlyphSize);
