#include "view/framerequest.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "geometry/floatops.h"

void TDataRanges::Update(const TGridData& grid, const TDataSet& data) {
    const int32_t stride = RecordStride(grid);
    // Reset before the early return, so an empty timestep leaves zero ranges rather than those of
    // the previous one.
    std::fill(std::begin(FMaxValue), std::end(FMaxValue), 0.0f);
    std::fill(std::begin(FMinValue), std::end(FMinValue), 0.0f);
    if (stride < 2 || data.Empty()) return;
    const std::size_t records = data.Length() / static_cast<std::size_t>(stride);
    const int32_t components = std::min(kRangeComponents, stride);
    const float* values = data.Values();
    for (std::size_t r = 0; r < records; ++r) {
        const float* record = values + r * static_cast<std::size_t>(stride);
        // A value that is no finite number marks a point without data (land,
        // a wall, a missing measurement) and takes no part in any range.
        for (int32_t c = 0; c < components; ++c) {
            const float v = record[c];
            if (!std::isfinite(v)) continue;
            if (v > FMaxValue[c]) FMaxValue[c] = v;
            if (v < FMinValue[c]) FMinValue[c] = v;
        }
        // A point with one finite velocity component has already counted in that component's
        // range, but it has no magnitude to measure.
        if (!std::isfinite(record[0]) || !std::isfinite(record[1])) continue;
        const float magnitude = StoreFloat(VecLength(Vector2(record[0], record[1])),
                                           "while measuring the largest velocity");
        if (magnitude > FMaxMagnitude) FMaxMagnitude = magnitude;
    }
}

const TGridCells& TGridSurvey::Cells() const {
    // Threads that arrive during the build wait for it to finish; if the build throws, the next
    // call tries again.
    std::call_once(FCellsBuilt, [this] { FCells = std::make_unique<const TGridCells>(FGrid); });
    return *FCells;
}

std::shared_ptr<const TCellRaster> TGridSurvey::Raster(const TMatrix3& GridToFrame, int32_t width,
                                                       int32_t height, bool WithLocal) const {
    {
        const std::lock_guard<std::mutex> lock(FKeptLock);
        // A raster kept with Local also serves requests without it, but not the other way round.
        if (FKept && FKept->Width == width && FKept->Height == height && FKeptTransform == GridToFrame &&
            (!WithLocal || !FKept->Local.empty()))
            return FKept;
    }
    // Built outside the lock: frames of other views need not wait for it.
    auto raster = std::make_shared<TCellRaster>();
    RasteriseCells(Cells(), GridToFrame, width, height, WithLocal, *raster);
    // Two threads may have built rasters at once: the last to get here is kept, and each caller
    // still returns its own. Frames holding the replaced raster keep it alive through their
    // pointer.
    const std::lock_guard<std::mutex> lock(FKeptLock);
    FKept = raster;
    FKeptTransform = GridToFrame;
    return raster;
}

namespace {

std::string FormatPeriod(float period) { return std::to_string(static_cast<int>(period)); }

}  // namespace

std::string TGridSurvey::SeamsText() const {
    const std::string cells = ::SeamsText(AxisAligned ? TSeams{} : Cells().Seams(), FGrid.DimX, FGrid.DimY);
    if (PeriodX == 0) return cells;
    const std::string wrap = "x with x + " + FormatPeriod(PeriodX) + " (longitudes around the globe)";
    return cells == "none" ? wrap : cells + ", " + wrap;
}

std::shared_ptr<const TGridSurvey> SurveyGrid(const TGridData& grid) {
    return std::make_shared<const TGridSurvey>(grid);
}

std::shared_ptr<const TGridCells> EngineCells(const std::shared_ptr<const TGridSurvey>& survey) {
    if (!survey || survey->AxisAligned) return nullptr;
    // This shared_ptr points at the cells but shares ownership of the survey that holds them, so
    // the survey lives as long as an engine uses its cells.
    return {survey, &survey->Cells()};
}

TEngineShares EngineShares(const std::shared_ptr<const TGridSurvey>& survey,
                           std::shared_ptr<TPlacementMemoryPool> memory) {
    TEngineShares shares;
    shares.Cells = EngineCells(survey);
    if (survey && !shares.Cells) shares.Axes = survey->Axes;
    if (survey) shares.PeriodX = survey->PeriodX;
    shares.Memory = std::move(memory);
    return shares;
}
