#include "ui/commandframes.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <utility>

#include "dataset/datasource.h"
#include "geometry/error.h"
#include "ui/datasourcefile.h"
#include "ui/streamlinefile.h"
#include "view/framerandom.h"
#include "view/suitedparameters.h"
#include "view/timestepcaption.h"
#include "view/visualisationmodel.h"

TFrameSettings SettingsOf(const TViewOptions& view, const TGridData& grid, const TGridBounds& bounds) {
    TFrameSettings settings;
    SuitParametersToView(settings, bounds, view.Size.width(), view.Size.height());
    settings.Mode = view.Mode;
    settings.Background = view.Background;
    settings.VariableArrowLength = !view.FixedArrows;
    settings.GlyphMapping = view.Glyphs;
    settings.BackgroundField = view.Field.value_or(DefaultBackgroundField(grid));
    settings.FillEmptyRegions = view.Fill;
    settings.SmoothBackground = view.Smooth;
    settings.ColourMap = view.ColourMap;
    settings.FixedRange = view.Range;
    settings.LineColourField = view.LineColour;
    settings.AntialiasLines = view.Antialias;
    settings.Axes = view.Axes;
    if (view.LineWidth) settings.LineWidth = *view.LineWidth;
    if (view.Dt) settings.Dt = *view.Dt;
    if (view.DSep) settings.DSep = *view.DSep;
    if (view.DTest) settings.DTest = *view.DTest;
    if (view.GlyphSize) settings.GlyphSize = *view.GlyphSize;
    return settings;
}

namespace {

// The main window's time label: a file data set's time is k times its
// timestep delta, other sources name their own times.
std::string StampOf(const TDataSource& source, int timestep) {
    const int count = static_cast<int>(std::min<std::size_t>(source.TimestepCount(), INT_MAX));
    if (FileSourceOf(&source))
        return TimestepCaption(timestep, count, source.Grid().TimestepDelta);
    return TimestepCaption(timestep, count) +
           source.TimestepLabel(static_cast<std::size_t>(timestep));
}

// The options as a window's model takes them from its menu: the frame is
// the one a window of the frame's size shows.
void TakeViewOptions(TVisualisationModel& model, const TGridData& grid, const TViewOptions& view) {
    const TFrameSettings settings = SettingsOf(view, grid, GridBoundsOf(grid));
    model.TakeDrawing(settings);
    model.SelectBackgroundField(settings.BackgroundField);
    model.SetToggle(TViewToggle::SmoothBackground, settings.SmoothBackground);
    model.SelectColourMap(settings.ColourMap);
    model.SetFixedRange(settings.FixedRange);
    model.SelectLineColour(settings.LineColourField);
    if (view.Seed) model.SetClickSeed(view.Seed->x(), view.Seed->y());
    model.SetParticleSeeds(view.ParticleSeeds, view.ReleaseTimestep);
}

}  // namespace

TFrameRequest ViewRequest(const TGridData& grid, const TViewOptions& view) {
    TVisualisationModel model(kFirstWindowStream);
    model.SetExtent({view.Size.width(), view.Size.height()});
    model.SetToggle(TViewToggle::SuperSampling, view.SuperSample);
    const bool yUp = view.YUp.value_or(grid.Geographic);
    model.SetToggle(TViewToggle::YAxisUp, yUp);
    model.SetGrid(grid);
    // A window shows geographic data north up unless told otherwise.
    if (model.Toggle(TViewToggle::YAxisUp) != yUp) model.SetToggle(TViewToggle::YAxisUp, yUp);
    // Framed as Fit To Page frames a window: the whole box, centred, with a margin.
    model.FitToPage();
    TakeViewOptions(model, grid, view);
    TFrameRequest request = model.FrameRequest(view.Seed.has_value());
    // The background's scale comes with the timesteps shown (ShowLoaded).
    request.BackgroundScale.reset();
    return request;
}

void ShowLoaded(TFrameRequest& request, const TViewOptions& view, const TDataSource& source, int timestep,
                TDataSet data) {
    request.Data = std::move(data);
    request.Timestep = timestep;
    request.RandomStream = FrameRandomSeed(kFirstWindowStream, timestep);
    request.Ranges.Update(request.Grid, request.Data);
    if (view.HoldScale)
        request.BackgroundScale = HoldRange(
            request.BackgroundScale,
            FieldExtent(request.Grid, request.Data, request.Settings.BackgroundField));
    if (view.StampTime) request.Stamp = StampOf(source, timestep);
}

void ShowTimestep(TFrameRequest& request, const TViewOptions& view, const TDataSource& source, int timestep,
                  TTimestepArrays* arrays) {
    if (static_cast<std::size_t>(timestep) >= source.TimestepCount()) return;
    ShowLoaded(request, view, source, timestep,
               LoadMeasuredTimestep(source, static_cast<std::size_t>(timestep), arrays));
}

void ExportPlaced(const TPlacedStreamlines& holder, const QString& path) {
    if (const std::shared_ptr<const TTimedLines> traced = holder.LastTimed()) {
        SaveStreamlines(*traced, path);
        return;
    }
    const std::shared_ptr<const TIntegrator> placed = holder.Last();
    if (!placed) throw EQuorvelError("The frame has no streamlines to export");
    SaveStreamlines(*placed, path);
}

std::shared_ptr<TPlacedStreamlines> PlacedFor(const TCommandLine& command) {
    const bool kept = !command.ExportStreamlines.isEmpty() || command.View.Coherent;
    return kept ? std::make_shared<TPlacedStreamlines>() : nullptr;
}
