#include "ui/visform.h"

// The streamline layer is drawn by the streamline engine's display code.
void TQuorvelForm::DrawStreamlines(QImage& Bitmap, uint8_t, bool) { DrawBackground(Bitmap); }
