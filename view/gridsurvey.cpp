#include "view/gridsurvey.h"

#include <memory>
#include <mutex>
#include <string>

const TGridCells& TGridSurvey::Cells() const {
    std::call_once(FCellsBuilt, [this] { FCells = std::make_unique<const TGridCells>(FGrid); });
    return *FCells;
}

std::shared_ptr<const TCellRaster> TGridSurvey::Raster(const TMatrix3& GridToFrame, int32_t width,
                                                       int32_t height, bool WithLocal) const {
    {
        const std::lock_guard<std::mutex> lock(FKeptLock);
        if (FKept && FKept->Width == width && FKept->Height == height && FKeptTransform == GridToFrame &&
            (!WithLocal || !FKept->Local.empty()))
            return FKept;
    }
    // Built outside the lock: frames of other views need not wait for it.
    auto raster = std::make_shared<TCellRaster>();
    RasteriseCells(Cells(), GridToFrame, width, height, WithLocal, *raster);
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
