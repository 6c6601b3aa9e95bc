#include "view/visualisationmodel.h"

#include <algorithm>
#include <cstddef>

#include "dataset/recordranges.h"
#include "streamlines/parameters.h"
#include "view/coherentseeds.h"
#include "view/gridmaps.h"
#include "view/suitedparameters.h"

TVisualisationModel::TVisualisationModel(uint32_t windowStream, TNewWindowChoices choices)
    : FWindowStream(windowStream) {
    FView.SetYUp(choices.YAxisUp);
    FSettings.FillEmptyRegions = choices.FillEmptyRegions;
    FSettings.SmoothBackground = choices.SmoothBackground;
}

void TVisualisationModel::Changed() const {
    for (const TObserver& observer : FObservers) observer();
}

// The grid and its timesteps.

TVisualisationModel::TGridState TVisualisationModel::GridState() const {
    TFrameSettings parameters;
    parameters.Dt = FSettings.Dt;
    parameters.DSep = FSettings.DSep;
    parameters.DTest = FSettings.DTest;
    parameters.GlyphSize = FSettings.GlyphSize;
    return {FGrid, FGridSurvey, FGridSet, FView, parameters, FSettings.BackgroundField};
}

void TVisualisationModel::RestoreGridState(const TGridState& state) {
    FGrid = state.Grid;
    FGridSurvey = state.Survey;
    FGridSet = state.GridSet;
    FView = state.View;
    SetStreamlineParameters(state.Parameters);
    FSettings.BackgroundField = state.BackgroundField;
    Changed();
}

void TVisualisationModel::SetStreamlineParameters(const TFrameSettings& settings) {
    FSettings.Dt = settings.Dt;
    FSettings.DSep = settings.DSep;
    FSettings.DTest = settings.DTest;
    FSettings.GlyphSize = settings.GlyphSize;
}

void TVisualisationModel::SetGrid(const TGridData& grid) {
    const TGridState earlier = GridState();
    // Both raise before anything of the model changes.
    TViewState placed = FView;
    // Geographic data is shown north up, whichever way the file stores it.
    if (grid.Geographic) placed.FYUp = true;
    placed.PlaceGrid(grid);
    TFrameSettings suited;
    SuitParametersToView(suited, placed.Bounds(), FExtent.Width, FExtent.Height);
    FView = placed;
    FGrid = grid;
    FGridSurvey = SurveyGrid(grid);
    FGridSet = true;
    SetStreamlineParameters(suited);
    FSettings.BackgroundField = DefaultBackgroundField(grid);
    FHeldScale.reset();
    try {
        FView.Fit(FExtent.Width, FExtent.Height, SuperSampleFactor());
    } catch (...) {
        RestoreGridState(earlier);
        throw;
    }
    Changed();
}

bool TVisualisationModel::LoadTimestep(int index, bool reverse, bool hurricane) {
    if (FFileList == nullptr || index < 0 || static_cast<std::size_t>(index) >= FFileList->size()) return false;
    TDataSet data = LoadDataSet((*FFileList)[static_cast<std::size_t>(index)], FGrid, reverse, hurricane);
    FData = WithRanges(std::move(data), RecordStride(FGrid));
    FTimestep = index;
    UpdateDataRanges();
    return true;
}

bool TVisualisationModel::FitsGrid(const TDataSet& data) const {
    const std::size_t expected = static_cast<std::size_t>(std::max(FGrid.DimX, 0)) *
                                 static_cast<std::size_t>(std::max(FGrid.DimY, 0)) *
                                 static_cast<std::size_t>(std::max(FGrid.DimZ, 0)) *
                                 static_cast<std::size_t>(std::max(RecordStride(FGrid), 0));
    return data.Length() == expected;
}

bool TVisualisationModel::ShowTimestep(const TDataSet& data, int32_t timestep) {
    if (!FitsGrid(data)) return false;
    FData = data;
    FTimestep = timestep;
    UpdateDataRanges();
    return true;
}

void TVisualisationModel::UpdateDataRanges() {
    FRanges.Update(FGrid, FData);
    if (FHoldScale) FHeldScale = HoldRange(FHeldScale, ShownScale());
    Changed();
}

void TVisualisationModel::SetLabels(TFieldLabels labels) {
    FLabels = std::move(labels);
    Changed();
}

// The view.

void TVisualisationModel::LayOutView() {
    if (!FGridSet) return;
    FView.Fit(FExtent.Width, FExtent.Height, SuperSampleFactor());
    Changed();
}

void TVisualisationModel::FitToPage() {
    // The frame is laid over W x H; the window shows its visible part.
    if (FExtent.ShowsAll)
        FView.FitToPage(FExtent.Width, FExtent.Height);
    else
        FView.FitToPage(std::min(FExtent.VisibleWidth, FExtent.Width), std::min(FExtent.VisibleHeight, FExtent.Height));
    Changed();
}

TViewState& TVisualisationModel::SizedView() {
    FView.FWidth = FExtent.Width;
    FView.FHeight = FExtent.Height;
    return FView;
}

bool TVisualisationModel::ZoomToRect(TPixelRect rect) {
    if (!FGridSet) return false;  // no view to change yet
    if (!SizedView().ZoomToRect(rect)) return false;
    Changed();
    return true;
}

TPixelRect TVisualisationModel::KeyZoomRect(bool zoomIn) { return SizedView().KeyZoomRect(zoomIn); }

TPixelRect TVisualisationModel::WheelZoomRect(int wheelDelta) { return SizedView().WheelZoomRect(wheelDelta); }

void TVisualisationModel::PanByPixels(int32_t dx, int32_t dy) {
    SizedView().PanByPixels(dx, dy);
    Changed();
}

void TVisualisationModel::PanStep(TPanDirection direction) {
    SizedView().PanStep(direction);
    Changed();
}

TPointedGridPoint TVisualisationModel::PointedGridPoint(int32_t x, int32_t y) const {
    // Outside W x H the nearest pixel stands in.
    const int32_t column = std::clamp(x, 0, std::max(FExtent.Width - 1, 0));
    const int32_t row = std::clamp(y, 0, std::max(FExtent.Height - 1, 0));
    if (FGridSurvey && !FGridSurvey->AxisAligned) {
        const TVector2 p = FView.WindowPixelToGrid(static_cast<float>(column), static_cast<float>(row));
        const TCellWalk found = FGridSurvey->Cells().Locate(p);
        if (found.Outcome != TWalkOutcome::Inside) return {MakePoint(-1, -1), std::nullopt};
        return {found.Cell, found.Local};
    }
    std::vector<int32_t> columns(static_cast<std::size_t>(std::max(FExtent.Width, 1)));
    std::vector<int32_t> rows(static_cast<std::size_t>(std::max(FExtent.Height, 1)));
    MapScreenToGrid(FGrid, WindowToGrid(), columns, rows);
    return {MakePoint(columns[static_cast<std::size_t>(column)], rows[static_cast<std::size_t>(row)]), std::nullopt};
}

TIndexRegion TVisualisationModel::VisibleRegion() const {
    const int32_t factor = SuperSampleFactor();
    return ::VisibleRegion(FGrid, *FGridSurvey, GridToFrame(), FExtent.Width * factor, FExtent.Height * factor);
}

// How it draws.

void TVisualisationModel::SelectMode(TDisplayMode mode) {
    FSettings.Mode = mode;
    Changed();
}

bool TVisualisationModel::Toggle(TViewToggle toggle) const {
    switch (toggle) {
    case TViewToggle::Background: return FSettings.Background;
    case TViewToggle::VariableArrowLength: return FSettings.VariableArrowLength;
    case TViewToggle::GlyphMapping: return FSettings.GlyphMapping;
    case TViewToggle::AntialiasLines: return FSettings.AntialiasLines;
    case TViewToggle::Axes: return FSettings.Axes;
    case TViewToggle::FillEmptyRegions: return FSettings.FillEmptyRegions;
    case TViewToggle::SmoothBackground: return FSettings.SmoothBackground;
    case TViewToggle::YAxisUp: return FView.FYUp;
    case TViewToggle::HoldScale: return FHoldScale;
    case TViewToggle::SuperSampling: return FSuperSampling;
    case TViewToggle::ForceRepaint: return FForceRepaint;
    case TViewToggle::CoherentAnimation: return FCoherentAnimation;
    }
    return false;
}

void TVisualisationModel::SetToggle(TViewToggle toggle, bool on) {
    switch (toggle) {
    case TViewToggle::Background: FSettings.Background = on; break;
    case TViewToggle::VariableArrowLength: FSettings.VariableArrowLength = on; break;
    case TViewToggle::GlyphMapping: FSettings.GlyphMapping = on; break;
    case TViewToggle::AntialiasLines: FSettings.AntialiasLines = on; break;
    case TViewToggle::Axes: FSettings.Axes = on; break;
    case TViewToggle::FillEmptyRegions: FSettings.FillEmptyRegions = on; break;
    case TViewToggle::SmoothBackground: FSettings.SmoothBackground = on; break;
    case TViewToggle::YAxisUp:
        // The mirrored picture starts whole, as after Fit To Page.
        FView.SetYUp(on);
        break;
    case TViewToggle::HoldScale:
        FHoldScale = on;
        FHeldScale.reset();  // holding starts from the timestep shown
        UpdateDataRanges();
        break;
    case TViewToggle::SuperSampling:
        FSuperSampling = on;
        LayOutView();
        break;
    case TViewToggle::ForceRepaint: FForceRepaint = on; break;
    case TViewToggle::CoherentAnimation: FCoherentAnimation = on; break;
    }
    Changed();
}

void TVisualisationModel::SetColour(TColourSlot slot, TColor colour) {
    switch (slot) {
    case TColourSlot::Low: FSettings.LowColor = colour; break;
    case TColourSlot::Medium: FSettings.MediumColor = colour; break;
    case TColourSlot::High: FSettings.HighColor = colour; break;
    case TColourSlot::Arrow: FSettings.ArrowColor = colour; break;
    case TColourSlot::Streamline: FSettings.StreamlineColor = colour; break;
    }
    Changed();
}

TColor TVisualisationModel::Colour(TColourSlot slot) const {
    switch (slot) {
    case TColourSlot::Low: return FSettings.LowColor;
    case TColourSlot::Medium: return FSettings.MediumColor;
    case TColourSlot::High: return FSettings.HighColor;
    case TColourSlot::Arrow: return FSettings.ArrowColor;
    case TColourSlot::Streamline: return FSettings.StreamlineColor;
    }
    return 0;
}

std::optional<std::string> TVisualisationModel::SetArrowAreaSize(float size) {
    if (auto refused = CheckArrowAreaSize(size)) return refused;
    FSettings.ArrowAreaSize = size;
    Changed();
    return std::nullopt;
}

std::optional<std::string> TVisualisationModel::SetLineWidth(float width) {
    if (auto refused = CheckLineWidth(width)) return refused;
    FSettings.LineWidth = width;
    Changed();
    return std::nullopt;
}

TParameterOutcome TVisualisationModel::AcceptParameter(float& field, float value,
                                                       std::optional<std::string> refused) {
    if (refused) return {std::move(refused), std::nullopt};
    const bool changed = field != value;
    field = value;
    Changed();
    if (!changed) return {};
    return {std::nullopt, DtWarning(FSettings.Dt, FSettings.DSep, FSettings.DTest)};
}

TParameterOutcome TVisualisationModel::SetDt(float dt) { return AcceptParameter(FSettings.Dt, dt, CheckDt(dt)); }

TParameterOutcome TVisualisationModel::SetDSep(float dSep) {
    return AcceptParameter(FSettings.DSep, dSep, CheckDSepForView(dSep));
}

TParameterOutcome TVisualisationModel::SetDTest(float dTest) {
    return AcceptParameter(FSettings.DTest, dTest, CheckDTest(dTest));
}

TParameterOutcome TVisualisationModel::SetGlyphSize(float size) {
    return AcceptParameter(FSettings.GlyphSize, size, CheckGlyphSize(size));
}

std::optional<std::string> TVisualisationModel::CheckDSepForView(float dSep) const {
    if (const auto refused = CheckDSep(dSep)) return refused;
    if (!FGridSet) return std::nullopt;
    const TRegionBox box = RegionBox(FGrid, *FGridSurvey, VisibleRegion());
    return CheckDSepForRegion(dSep, box.Low, box.High);
}

void TVisualisationModel::TakeDrawing(const TFrameSettings& settings) {
    FSettings.Mode = settings.Mode;
    FSettings.Background = settings.Background;
    FSettings.VariableArrowLength = settings.VariableArrowLength;
    FSettings.GlyphMapping = settings.GlyphMapping;
    FSettings.AntialiasLines = settings.AntialiasLines;
    FSettings.Axes = settings.Axes;
    FSettings.FillEmptyRegions = settings.FillEmptyRegions;
    FSettings.LineWidth = settings.LineWidth;
    SetStreamlineParameters(settings);
    Changed();
}

void TVisualisationModel::SuitParameters() {
    TFrameSettings suited;  // without a grid, a new window's numbers
    if (FGridSet) SuitParametersToView(suited, FView.Bounds(), FExtent.Width, FExtent.Height);
    SetStreamlineParameters(suited);
    Changed();
}

// The background's field, colours and range.

void TVisualisationModel::SelectBackgroundField(int32_t field) {
    FSettings.BackgroundField = field;
    FHeldScale.reset();  // a held range belongs to the field it was seen in
    UpdateDataRanges();
}

void TVisualisationModel::SelectLineColour(int32_t field) {
    FSettings.LineColourField = field;
    Changed();
}

void TVisualisationModel::SelectColourMap(TColourMap map) {
    FSettings.ColourMap = map;
    Changed();
}

void TVisualisationModel::SetFixedRange(std::optional<TValueRange> range) {
    FSettings.FixedRange = range;
    Changed();
}

TValueRange TVisualisationModel::RangeInForce() const {
    if (FSettings.FixedRange) return *FSettings.FixedRange;
    if (FHoldScale && FHeldScale) return *FHeldScale;
    return ShownScale();
}

TValueRange TVisualisationModel::ShownScale() const {
    const int32_t stride = RecordStride(FGrid);
    const int32_t field = FSettings.BackgroundField;
    const bool kept = FShownScale && FShownScale->Data.Values() == FData.Values() &&
                      FShownScale->Data.Length() == FData.Length() && FShownScale->Field == field &&
                      FShownScale->Stride == stride;
    if (!kept) FShownScale = TShownScale{FData, field, stride, FieldExtent(FGrid, FData, field)};
    return FShownScale->Range;
}

// Seeds.

bool TVisualisationModel::AddParticleSeed(int32_t x, int32_t y) {
    if (!FGridSet) return false;
    const TVector3 grid = MatTransform(WindowToGrid(), Vector3(static_cast<float>(x), static_cast<float>(y), 1.0f));
    FParticleSeeds.push_back(Vector2(grid.x, grid.y));
    Changed();
    return true;
}

void TVisualisationModel::SetParticleSeeds(std::vector<TVector2> seeds, int32_t releaseTimestep) {
    FParticleSeeds = std::move(seeds);
    FReleaseTimestep = releaseTimestep;
    Changed();
}

void TVisualisationModel::ClearParticleSeeds() {
    FParticleSeeds.clear();
    Changed();
}

// Frames.

TFrameRequest TVisualisationModel::FrameRequest(bool useClickSeed) const {
    TFrameRequest request;
    request.Grid = FGrid;
    request.Data = FData;
    request.GridSet = FGridSet;
    request.Survey = FGridSurvey;
    request.View = FView;
    request.View.FWidth = FExtent.Width;
    request.View.FHeight = FExtent.Height;
    request.SuperSampleFactor = SuperSampleFactor();
    request.Ranges = FRanges;
    request.Settings = FSettings;
    request.BackgroundScale = BackgroundScale();
    request.ScaleTitle = BackgroundTitle(FSettings.BackgroundField, FLabels);
    request.LineScaleTitle = BackgroundTitle(FSettings.LineColourField, FLabels);
    request.Geographic = FLabels.Geographic;
    if (!FExtent.ShowsAll) {
        request.VisibleWidth = FExtent.VisibleWidth;
        request.VisibleHeight = FExtent.VisibleHeight;
    }
    if (useClickSeed) request.ClickSeed = FClickSeed;
    request.RandomStream = FrameRandomSeed(FWindowStream, FTimestep);
    request.Series = FSeries;
    request.Timestep = FTimestep;
    request.ReleaseTimestep = FReleaseTimestep;
    request.ParticleSeeds = FParticleSeeds;
    if (FCoherentAnimation)
        if (const std::shared_ptr<const TIntegrator> last = FPlaced->Last())
            request.CoherentSeeds = std::make_shared<const std::vector<TSeedPoint>>(CoherentSeedsOf(*last));
    return request;
}
