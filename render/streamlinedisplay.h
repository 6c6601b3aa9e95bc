#pragma once
// Pieces of the streamline layer that stand apart from the window: choosing
// the seed grid point, the working region, and drawing placed streamlines as
// polylines or glyph chains onto a frame.

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "dataset/cellraster.h"
#include "dataset/vis.h"
#include "streamlines/ess.h"
#include "view/framerandom.h"
#include "view/visibleregion.h"

// Most random pixels tried for a seed with non-zero velocity in one pass.
inline constexpr int32_t kMaxSeedAttempts = 100001;

// The grid point under frame pixel (X, Y) of the maps, with its coordinates.
// A pixel outside the maps is taken at the nearest edge entry.
TSeedPoint SeedAtPixel(const TGridData& Grid, const std::vector<int32_t>& Columns,
                       const std::vector<int32_t>& Rows, int64_t X, int64_t Y);

// A random visible grid point whose velocity is finite and not zero, tried at most
// kMaxSeedAttempts times; the last candidate when none was found. The pixels
// are drawn from Random.
TSeedPoint RandomSeed(const TGridData& Grid, const TDataSet& Data,
                      const std::vector<int32_t>& Columns, const std::vector<int32_t>& Rows,
                      TFrameRandom& Random);


// The same three through a cell raster, for grids that are not axis-aligned
// rectilinear: the base grid point of the cell under the pixel. A pixel in
// no cell gives a seed that lies in no cell (a position that is no number),
// so nothing is traced from it; the random seed skips such pixels.
TSeedPoint SeedAtCellPixel(const TGridData& Grid, const TCellRaster& Raster, int64_t X, int64_t Y);
TSeedPoint RandomSeedInCells(const TGridData& Grid, const TDataSet& Data, const TCellRaster& Raster,
                             TFrameRandom& Random);

// Draws one streamline through GridToFrame with the painter's pen (and, for
// glyphs, its brush). Glyphs: one right triangle per segment after the first,
// GlyphSize times the segment long, on the left of the direction of travel.
void DrawStreamline(QPainter& Canvas, const TMatrix3& GridToFrame,
                    std::span<const TStreamSample> Samples, bool Glyphs, float GlyphSize);

// Draws streamlines Streamline(0) ... Streamline(Count - 1) as DrawStreamline
// does, looking at Stopped before each: glyphs fill a triangle per step, and
// many streamlines of them take long enough to be worth stopping. Returns
// false when Stopped ended the drawing.
bool DrawStreamlinesUntilStopped(QPainter& Canvas, const TMatrix3& GridToFrame, std::size_t Count,
                                 const std::function<std::span<const TStreamSample>(std::size_t)>& Streamline,
                                 bool Glyphs, float GlyphSize, const std::function<bool()>& Stopped);

// Draws one streamline as DrawStreamline does, each segment (or glyph) in
// the colour colourOf gives its first sample, with the painter's pen.
void DrawColouredStreamline(QPainter& Canvas, const TMatrix3& GridToFrame,
                            std::span<const TStreamSample> Samples, bool Glyphs, float GlyphSize,
                            const std::function<QColor(const TStreamSample&)>& colourOf);

// Pen width of streamlines on a supersampled frame, in frame pixels.
inline constexpr int kWidePenWidth = 2;

// Draws one streamline as QPainter::drawPolyline does with a solid pen
// kWidePenWidth wide with round caps and round joins, straight into a
// Format_BGR888 frame: every pixel whose centre lies closer than half the pen
// width to the polyline through the rounded frame points takes the colour
// BGR (ColorToBGR's layout). A polyline of one point, or of one point
// repeated, draws nothing.
//
// QPainter rasterises the pen's outline on a fixed-point grid, so its edge
// strays from the exact one by about 1/64 pixel. The direct drawing is used
// only where no pixel centre can come that close to the edge: segments of
// at most kLargestDirectSegment pixels along either axis, in directions that
// keep every pixel centre clear of the edge by kEdgeClearance, and frame
// points within kDirectMargin pixels of the frame. For any other polyline it
// answers false and draws nothing; the caller draws it with QPainter.
bool DrawWideStreamline(QImage& Frame, const TMatrix3& GridToFrame,
                        std::span<const TStreamSample> Samples, uint32_t BGR);

// The glyph of the segment from A to B.
void DrawGlyph(QPainter& Canvas, const TMatrix3& GridToFrame, const TStreamSample& A,
               const TStreamSample& B, float GlyphSize);
