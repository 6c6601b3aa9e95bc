#pragma once
// What a visualisation window shows and every command on it, without a
// window: the grid and the timestep it is given, the view, how it draws
// (mode, toggles, colours, parameters), the data ranges and the held scale,
// the seeds of a Ctrl-click and of pathlines, and the number its frames'
// random choices start from. FrameRequest() turns the whole of it into the
// one value a frame is composed from; a widget on top turns input into the
// commands below and sets its menus from what the model holds.
//
// W x H, the size all view arithmetic uses, is the extent the window gives
// (SetExtent): the sub-window's outer size, or a render size set headless.
// Commands that would leave an unusable view raise EQuorvelError and change
// nothing; refused numbers are answered with the reason, the value stays.
// Every change that reaches the state is told to the observers.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataset/datasource.h"
#include "dataset/vis.h"
#include "view/framerequest.h"
#include "view/streamlineexport.h"
#include "view/viewstate.h"
#include "view/visibleregion.h"

// Choices a new window starts with: each window's own toggle makes the
// next new window start the same way.
struct TNewWindowChoices {
    bool YAxisUp = false;
    bool FillEmptyRegions = false;
    bool SmoothBackground = false;
};

// The pixels a window lays its frames over: W x H, and the part of them it
// shows from the top-left (all of them headless).
struct TWindowExtent {
    int32_t Width = 0;
    int32_t Height = 0;
    bool ShowsAll = true;
    int32_t VisibleWidth = 0;  // unless ShowsAll
    int32_t VisibleHeight = 0;
};

// The switches of a window's menu.
enum class TViewToggle {
    Background,           // colour the background by the chosen field
    VariableArrowLength,
    GlyphMapping,
    AntialiasLines,
    Axes,
    FillEmptyRegions,
    SmoothBackground,
    YAxisUp,
    HoldScale,            // the background's colours keep the widest range seen
    SuperSampling,        // 2x2 supersampled frames
    ForceRepaint,         // changes only how redraws reach the screen
    CoherentAnimation,    // each frame re-seeds its streamlines from the one before
};

// The colours the user can choose.
enum class TColourSlot { Low, Medium, High, Arrow, Streamline };

// The answer to a number entered: the reason it was refused (the value
// stays), or a warning about the value now in force.
struct TParameterOutcome {
    std::optional<std::string> Refused;
    std::optional<std::string> Warning;
};

// What the pointer at a window pixel reads (see TVisualisationModel::PointedGridPoint).
struct TPointedGridPoint {
    TPoint Base;
    std::optional<TVector2> Local;  // cell coordinates inside the cell of Base
};

class TVisualisationModel {
public:
    using TObserver = std::function<void()>;

    // windowStream: the window's number among the windows opened (the first
    // is kFirstWindowStream), which starts its frames' random choices.
    explicit TVisualisationModel(uint32_t windowStream = kFirstWindowStream, TNewWindowChoices choices = {});

    // Called after every change of the state.
    void Observe(TObserver observer) { FObservers.push_back(std::move(observer)); }

    // The grid and its timesteps.

    // Takes a copy of the grid (sharing the points), places the view on it,
    // suits dt, dSep, dTest and the glyph size to its extent and lays the
    // view over W x H. Raises for a grid without points or without extent;
    // the model then keeps its earlier state.
    void SetGrid(const TGridData& grid);
    // What SetGrid replaces, so that a window whose first frame of the new
    // grid fails can go back to the earlier one.
    struct TGridState;
    TGridState GridState() const;
    void RestoreGridState(const TGridState& state);
    bool GridSet() const { return FGridSet; }
    const TGridData& Grid() const { return FGrid; }
    // What drawing needs of the grid's shape; null before a grid.
    const std::shared_ptr<const TGridSurvey>& GridSurvey() const { return FGridSurvey; }
    TGridBounds GridBounds() const { return GridBoundsOf(FGrid); }
    float GridAspect() const { return FView.GridAspect(); }

    // The timestep file names (not owned) LoadTimestep reads from.
    void SetFileList(const std::vector<std::string>* list) { FFileList = list; }
    const std::vector<std::string>* FileList() const { return FFileList; }
    // Loads timestep index of the file list; false for an index it has no file of.
    bool LoadTimestep(int index, bool reverse, bool hurricane);
    // Shares data as timestep; false (nothing changes) for an array that
    // does not fit the grid exactly.
    bool ShowTimestep(const TDataSet& data, int32_t timestep);
    bool FitsGrid(const TDataSet& data) const;
    const TDataSet& Data() const { return FData; }
    int32_t Timestep() const { return FTimestep; }
    const TDataRanges& Ranges() const { return FRanges; }
    // Takes the ranges of the timestep shown again (and widens a held scale).
    void UpdateDataRanges();

    void SetLabels(TFieldLabels labels);
    const TFieldLabels& Labels() const { return FLabels; }
    // The timesteps pathlines and streaklines follow (shared).
    void SetTimeSeries(std::shared_ptr<const TTimeSeries> series) { FSeries = std::move(series); }

    // The view.

    void SetExtent(const TWindowExtent& extent) { FExtent = extent; }
    const TWindowExtent& Extent() const { return FExtent; }
    const TViewState& View() const { return FView; }
    // Lays the view over W x H (the whole grid fitted); nothing without a grid.
    void LayOutView();
    void ResetView() { FView.ResetView(); Changed(); }
    // The whole grid inside the part of the window shown, with a margin.
    void FitToPage();
    // Makes rect the visible part; false (nothing changes) for a rectangle
    // without extent or before a grid.
    bool ZoomToRect(TPixelRect rect);
    TPixelRect KeyZoomRect(bool zoomIn);
    TPixelRect WheelZoomRect(int wheelDelta);
    void PanByPixels(int32_t dx, int32_t dy);
    void PanStep(TPanDirection direction);
    // Sets the user's zoom and pan directly.
    void SetViewMatrix(const TMatrix3& view) { FView.FView = view; Changed(); }
    TMatrix3 GridToFrame() const { return FView.GridToFrame(); }
    TMatrix3 WindowToGrid() const { return FView.WindowToGrid(); }
    // What the pointer at window pixel (x, y) reads (x and y clamped into
    // W x H): the base grid point of the index maps on an axis-aligned
    // rectilinear grid; on any other grid that of the cell holding the
    // pixel's grid position, with the position's cell coordinates in Local,
    // or (-1, -1) without Local where no cell holds it. Needs a grid.
    TPointedGridPoint PointedGridPoint(int32_t x, int32_t y) const;
    // The grid indices the next frame's separation grid covers.
    TIndexRegion VisibleRegion() const;

    // How it draws.

    const TFrameSettings& Settings() const { return FSettings; }
    TDisplayMode DisplayMode() const { return FSettings.Mode; }
    void SelectMode(TDisplayMode mode);
    bool Toggle(TViewToggle toggle) const;
    void SetToggle(TViewToggle toggle, bool on);
    int32_t SuperSampleFactor() const { return FSuperSampling ? 2 : 1; }
    void SetColour(TColourSlot slot, TColor colour);
    TColor Colour(TColourSlot slot) const;
    std::optional<std::string> SetArrowAreaSize(float size);
    std::optional<std::string> SetLineWidth(float width);
    // dSep is checked against the region the next frame shows.
    TParameterOutcome SetDt(float dt);
    TParameterOutcome SetDSep(float dSep);
    TParameterOutcome SetDTest(float dTest);
    TParameterOutcome SetGlyphSize(float size);
    // Takes from settings, unchecked, the display mode, the switches of the
    // menu, the line width and the streamline parameters: options given on
    // the command line, already checked there.
    void TakeDrawing(const TFrameSettings& settings);
    // dt, dSep, dTest and the glyph size suited to the grid again (without
    // a grid, a new window's numbers).
    void SuitParameters();
    // The reason dSep would be refused for the visible region; nullopt: none.
    std::optional<std::string> CheckDSepForView(float dSep) const;

    // The background's field, colours and range.
    void SelectBackgroundField(int32_t field);
    int32_t BackgroundField() const { return FSettings.BackgroundField; }
    // Colours the streamlines by field, or (kPlainLines) in the streamline colour.
    void SelectLineColour(int32_t field);
    int32_t LineColourField() const { return FSettings.LineColourField; }
    void SelectColourMap(TColourMap map);
    TColourMap ColourMap() const { return FSettings.ColourMap; }
    // The range fixed for the background's colours; nullopt: the held or shown one.
    void SetFixedRange(std::optional<TValueRange> range);
    const std::optional<TValueRange>& FixedRange() const { return FSettings.FixedRange; }
    // The range in force as the field's values span it: fixed, held or shown.
    TValueRange RangeInForce() const;
    // The range the background's colours span in the next frame: the range
    // in force as the colour map spans it (ColourSpan).
    TValueRange BackgroundScale() const { return ColourSpan(FSettings.ColourMap, RangeInForce()); }
    // The extent of the background field over the timestep shown.
    TValueRange ShownScale() const;

    // Seeds.

    // The window pixel a Ctrl-click seeds the streamlines at.
    void SetClickSeed(int32_t x, int32_t y) { FClickSeed = MakePoint(x, y); }
    TPoint ClickSeed() const { return FClickSeed; }
    // A seed of pathlines and streaklines under window pixel (x, y); false before a grid.
    bool AddParticleSeed(int32_t x, int32_t y);
    void ClearParticleSeeds();
    // Pathline and streakline seeds (grid coordinates) released at releaseTimestep.
    void SetParticleSeeds(std::vector<TVector2> seeds, int32_t releaseTimestep);
    const std::vector<TVector2>& ParticleSeeds() const { return FParticleSeeds; }
    int32_t ReleaseTimestep() const { return FReleaseTimestep; }
    uint32_t WindowStream() const { return FWindowStream; }

    // Frames.

    // Everything the next frame depends on; useClickSeed asks for the
    // Ctrl-click frame (the streamline layer alone, seeded at ClickSeed).
    TFrameRequest FrameRequest(bool useClickSeed = false) const;
    // The streamlines of the last frame composed in a streamline mode, as
    // placed; null when the last frame had none. The same of the pathlines
    // or streaklines, and what the last frame's seeds had to say.
    std::shared_ptr<const TIntegrator> PlacedStreamlines() const { return FPlaced->Last(); }
    std::shared_ptr<const TTimedLines> PlacedTimedLines() const { return FPlaced->LastTimed(); }
    std::string PlacementNotice() const { return FPlaced->Notice(); }
    // What the window hands its renderer beside each request: where the
    // frames leave their placements, and the placement memory they share.
    const std::shared_ptr<TPlacedStreamlines>& Placed() const { return FPlaced; }
    const std::shared_ptr<TPlacementMemoryPool>& PlacementMemory() const { return FPlacementMemory; }

private:
    void Changed() const;
    // Stores value unless refused; the outcome warns when the step is far too long.
    TParameterOutcome AcceptParameter(float& field, float value, std::optional<std::string> refused);
    // The view laid over the extent's W x H, for the view operations.
    TViewState& SizedView();
    void SetStreamlineParameters(const TFrameSettings& settings);

    std::vector<TObserver> FObservers;
    TGridData FGrid;
    std::shared_ptr<const TGridSurvey> FGridSurvey;
    bool FGridSet = false;
    const std::vector<std::string>* FFileList = nullptr;  // timestep file names, not owned
    TDataSet FData;
    int32_t FTimestep = 0;
    TDataRanges FRanges;
    TFieldLabels FLabels;
    std::shared_ptr<const TTimeSeries> FSeries;
    TWindowExtent FExtent;
    TViewState FView;
    TFrameSettings FSettings;
    bool FHoldScale = false;
    bool FSuperSampling = false;
    bool FForceRepaint = false;
    bool FCoherentAnimation = false;
    // The widest range seen since Hold Scale was switched on or the field chosen.
    std::optional<TValueRange> FHeldScale;
    // ShownScale, kept with the timestep (whose values it shares, so they
    // cannot be replaced at the same address) and field it was worked out
    // for: a scan of a large timestep for every frame would cost more than
    // the rest of the frame.
    struct TShownScale {
        TDataSet Data;
        int32_t Field = 0;
        int32_t Stride = 0;
        TValueRange Range;
    };
    mutable std::optional<TShownScale> FShownScale;
    TPoint FClickSeed = MakePoint(0, 0);
    // Pathlines and streaklines: the seeds (grid coordinates, one per
    // Ctrl-click) and the timestep they are released at.
    std::vector<TVector2> FParticleSeeds;
    int32_t FReleaseTimestep = 0;
    // Together with the timestep it starts each frame's random choices.
    uint32_t FWindowStream;
    // Where the frames' renderers leave their streamlines (see FrameRequest).
    std::shared_ptr<TPlacedStreamlines> FPlaced = std::make_shared<TPlacedStreamlines>();
    const std::shared_ptr<TPlacementMemoryPool> FPlacementMemory = std::make_shared<TPlacementMemoryPool>();
};

struct TVisualisationModel::TGridState {
    TGridData Grid;
    std::shared_ptr<const TGridSurvey> Survey;
    bool GridSet = false;
    TViewState View;
    TFrameSettings Parameters;  // dt, dSep, dTest and the glyph size
    int32_t BackgroundField = kFirstField;
};
