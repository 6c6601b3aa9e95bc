// The window's frames: a frame request built from the window's state and
// menu, handed to the frame renderer. Nothing is drawn here.

#include <QAction>

#include "render/framerenderer.h"
#include "ui/visform.h"
#include "view/coherentseeds.h"
#include "view/gridmaps.h"

TDisplayMode TQuorvelForm::DisplayMode() const {
    if (ArrowPlot1->isChecked()) return TDisplayMode::ArrowPlot;
    if (EulerIntegration1->isChecked()) return TDisplayMode::Euler;
    if (RungeKuttaIntegration1->isChecked()) return TDisplayMode::RungeKutta;
    if (Pathlines1->isChecked()) return TDisplayMode::Pathlines;
    if (Streaklines1->isChecked()) return TDisplayMode::Streaklines;
    return TDisplayMode::DataGrid;
}

TFrameRequest TQuorvelForm::FrameRequest(bool useClickSeed) const {
    TFrameRequest request;
    request.Grid = FGrid;
    request.Data = FData;
    request.GridSet = FGridSet;
    request.Survey = FGridSurvey;
    request.View = FViewState;
    const QSize outer = OuterSize();
    request.View.FWidth = outer.width();
    request.View.FHeight = outer.height();
    request.SuperSampleFactor = SuperSampleFactor();
    request.Ranges = FRanges;
    TFrameSettings& settings = request.Settings;
    settings.Mode = DisplayMode();
    settings.Background = Enable1->isChecked();
    settings.VariableArrowLength = VariableArrowLength1->isChecked();
    settings.GlyphMapping = GlyphMapping1->isChecked();
    settings.LowColor = FLowColor;
    settings.MediumColor = FMediumColor;
    settings.HighColor = FHighColor;
    settings.ArrowColor = FArrowColor;
    settings.StreamlineColor = FStreamlineColor;
    settings.ArrowAreaSize = FArrowAreaSize;
    settings.Dt = FDt;
    settings.DSep = FDSep;
    settings.DTest = FDTest;
    settings.GlyphSize = FGlyphSize;
    settings.BackgroundField = FBackgroundField;
    settings.FillEmptyRegions = FillEmptyRegions1->isChecked();
    settings.SmoothBackground = SmoothBackground1->isChecked();
    settings.ColourMap = FColourMap;
    settings.LineColourField = FLineColourField;
    settings.AntialiasLines = AntialiasLines1->isChecked();
    settings.Axes = Axes1->isChecked();
    settings.LineWidth = FLineWidth;
    settings.FixedRange = FFixedRange;
    request.BackgroundScale = BackgroundScale();
    request.ScaleTitle = BackgroundTitle(FBackgroundField, FLabels);
    request.LineScaleTitle = BackgroundTitle(FLineColourField, FLabels);
    request.Geographic = FLabels.Geographic;
    if (!FRenderSize.isValid()) {
        // The frame is laid over the outer size; the window shows its client part.
        request.VisibleWidth = width();
        request.VisibleHeight = height();
    }
    if (useClickSeed) request.ClickSeed = MakePoint(FSeedX, FSeedY);
    request.RandomStream = FrameRandomSeed(FWindowStream, FTimestep);
    request.Series = FSeries;
    request.Timestep = FTimestep;
    request.ReleaseTimestep = FReleaseTimestep;
    request.ParticleSeeds = FParticleSeeds;
    if (CoherentAnimation1->isChecked())
        if (const std::shared_ptr<const TIntegrator> last = FPlaced->Last())
            request.CoherentSeeds = std::make_shared<const std::vector<TSeedPoint>>(CoherentSeedsOf(*last));
    return request;
}

std::shared_ptr<const TIntegrator> TQuorvelForm::PlacedStreamlines() const { return FPlaced->Last(); }

QImage TQuorvelForm::ComposeRawFrame(bool useClickSeed) const {
    const TFrameRequest request = FrameRequest(useClickSeed);
    return TFrameRenderer(request, FrameCaches()).ComposeRaw();
}

QImage TQuorvelForm::ComposeFrame(bool useClickSeed) const {
    const TFrameRequest request = FrameRequest(useClickSeed);
    return TFrameRenderer(request, FrameCaches()).Compose();
}

void TQuorvelForm::MapScreenToGrid(const TMatrix3& Inverse, std::vector<int32_t>& Columns,
                                   std::vector<int32_t>& Rows) const {
    ::MapScreenToGrid(FGrid, Inverse, Columns, Rows);
}

void TQuorvelForm::DrawBackground(QImage& Bitmap) const {
    const TFrameRequest request = FrameRequest();
    TFrameRenderer(request, FrameCaches()).DrawBackground(Bitmap);
}

void TQuorvelForm::DrawDataGrid(QImage& Bitmap) const {
    const TFrameRequest request = FrameRequest();
    TFrameRenderer(request, FrameCaches()).DrawDataGrid(Bitmap);
}

void TQuorvelForm::DrawArrowPlot(QImage& Bitmap, int32_t AreaSize) const {
    const TFrameRequest request = FrameRequest();
    TFrameRenderer(request, FrameCaches()).DrawArrowPlot(Bitmap, AreaSize);
}

void TQuorvelForm::DrawArrow(QPainter& Canvas, TPoint Position, TVector2 V, float Length) const {
    ::DrawArrow(Canvas, Position, V, Length, FArrowColor);
}

void TQuorvelForm::DrawStreamlines(QImage& Bitmap, uint8_t Kind, bool UseClickSeed) const {
    const TFrameRequest request = FrameRequest(UseClickSeed);
    TFrameRenderer(request, FrameCaches()).DrawStreamlines(Bitmap, Kind, UseClickSeed);
}
