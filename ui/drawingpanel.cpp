/*
 * Builds a strip of label, bar and Cancel button that starts hidden and then switches between two
 * states, progress and cancelled. Each state sets the text and shows or hides the bar and button,
 * then ends in one shared step that resizes, positions and raises the strip. A click on Cancel is
 * only passed on as a signal, so stopping the work is up to whoever is connected.
 */
#include "ui/drawingpanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kMargin = 6;          // window pixels between the strip and the edges
constexpr int kBarWidth = 120;
constexpr int kBarSteps = 1000;     // resolution of the progress bar

QString Count(std::size_t n) {
    return QLocale().toString(static_cast<qulonglong>(n));
}

}  // namespace

TDrawingPanel::TDrawingPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    FText = new QLabel(this);
    FBar = new QProgressBar(this);
    FBar->setFixedWidth(kBarWidth);
    FBar->setTextVisible(false);
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Keys stay with the window, so that Esc reaches it.
    FCancel->setFocusPolicy(Qt::NoFocus);
    connect(FCancel, &QPushButton::clicked, this, &TDrawingPanel::CancelClicked);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin / 2, kMargin, kMargin / 2);
    layout->addWidget(FText);
    layout->addWidget(FBar);
    layout->addWidget(FCancel);
    hide();
}

void TDrawingPanel::ShowProgress(std::size_t placed, std::size_t estimated) {
    if (estimated == 0) {
        FText->setText(QStringLiteral("Drawing\u2026"));
        // Equal limits of 0 make QProgressBar show its busy animation; the other branch must
        // restore a real range before it sets a value.
        FBar->setRange(0, 0);
    } else {
        FText->setText(QStringLiteral("Drawing: %1 of about %2 samples")
                           .arg(Count(placed), Count(estimated)));
        FBar->setRange(0, kBarSteps);
        // The estimate can fall short; the bar then stays full.
        const double share = static_cast<double>(placed) / static_cast<double>(estimated);
        // Clamped because QProgressBar ignores a value outside its range: 300 of 1200 gives step
        // 250, 1500 of 1200 gives step 1000.
        FBar->setValue(static_cast<int>(std::min(share, 1.0) * kBarSteps));
    }
    FBar->show();
    FCancel->show();
    Reveal();
}

void TDrawingPanel::ShowCancelled() {
    FText->setText(QString::fromLatin1(kDrawingCancelledText));
    FBar->hide();
    FCancel->hide();
    Reveal();
}

void TDrawingPanel::Reveal() {
    // Sized first, because Place computes the position from the current height.
    adjustSize();
    Place();
    show();
    raise();
}

void TDrawingPanel::Place() {
    const QWidget* owner = parentWidget();
    if (owner == nullptr) return;
    move(kMargin, std::max(owner->height() - height() - kMargin, 0));
}

QString TDrawingPanel::Text() const { return FText->text(); }
