// The window's frames: the model's frame request handed to the frame
// renderer with the caches the window keeps. Nothing is drawn here.

#include "render/framerenderer.h"
#include "ui/visform.h"
#include "view/gridmaps.h"

TFrameCaches TQuorvelForm::FrameCaches() const {
    return {FKeptBackground, FModel.Placed(), FModel.PlacementMemory()};
}

QImage TQuorvelForm::ComposeRawFrame(bool useClickSeed) {
    const TFrameRequest request = FrameRequest(useClickSeed);
    return TFrameRenderer(request, FrameCaches()).ComposeRaw();
}

QImage TQuorvelForm::ComposeFrame(bool useClickSeed) {
    const TFrameRequest request = FrameRequest(useClickSeed);
    return TFrameRenderer(request, FrameCaches()).Compose();
}

void TQuorvelForm::MapScreenToGrid(const TMatrix3& Inverse, std::vector<int32_t>& Columns,
                                   std::vector<int32_t>& Rows) const {
    ::MapScreenToGrid(FModel.Grid(), Inverse, Columns, Rows);
}

void TQuorvelForm::DrawBackground(QImage& Bitmap) {
    const TFrameRequest request = FrameRequest();
    TFrameRenderer(request, FrameCaches()).DrawBackground(Bitmap);
}

void TQuorvelForm::DrawDataGrid(QImage& Bitmap) {
    const TFrameRequest request = FrameRequest();
    TFrameRenderer(request, FrameCaches()).DrawDataGrid(Bitmap);
}

void TQuorvelForm::DrawArrowPlot(QImage& Bitmap, int32_t AreaSize) {
    const TFrameRequest request = FrameRequest();
    TFrameRenderer(request, FrameCaches()).DrawArrowPlot(Bitmap, AreaSize);
}

void TQuorvelForm::DrawArrow(QPainter& Canvas, TPoint Position, TVector2 V, float Length) const {
    ::DrawArrow(Canvas, Position, V, Length, FModel.Colour(TColourSlot::Arrow));
}

void TQuorvelForm::DrawStreamlines(QImage& Bitmap, uint8_t Kind, bool UseClickSeed) {
    const TFrameRequest request = FrameRequest(UseClickSeed);
    TFrameRenderer(request, FrameCaches()).DrawStreamlines(Bitmap, Kind, UseClickSeed);
}
