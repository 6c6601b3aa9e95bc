// The visualisation window's frames on a worker thread: starting a
// composition, waiting for it with the GUI running, superseding and
// cancelling it, and the progress strip over the picture.
//
// A Redraw waits in a local event loop, so that the window keeps painting and
// the user can zoom, pan, move the track bar or cancel. Anything that redraws
// while a wait is on the stack cancels the composition under way and starts
// its own; the stale frame is dropped when its thread ends and never reaches
// the screen. A resize or show arriving then does not wait itself (the window
// system sends them in bursts, and each would nest one more loop): the wait
// already on the stack shows its frame. Every other redraw waits in a loop of
// its own, so that it too returns with its frame on the screen; every wait
// ends together when the newest frame is shown or the drawing is cancelled.

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <utility>

#include "ui/drawingpanel.h"
#include "ui/visform.h"

namespace {

// A frame that is ready within this time is shown without running the event
// loop at all: quick frames keep the lock-step of a synchronous drawing, and
// the GUI does not notice the pause.
constexpr std::chrono::milliseconds kQuietWait(30);
// A composition that takes longer than this shows its progress.
constexpr qint64 kProgressDelayMs = 300;
constexpr int kProgressIntervalMs = 100;

}  // namespace

struct TQuorvelForm::TDrawingWait {
    QEventLoop Loop;
    bool Woken = false;  // ended by the window, not by the application quitting
};

void TQuorvelForm::CreateDrawingPanel() {
    FDrawingPanel = new TDrawingPanel(this);
    connect(FDrawingPanel, &TDrawingPanel::CancelClicked, this, [this] { CancelDrawing(); });
    FProgressTimer = new QTimer(this);
    FProgressTimer->setInterval(kProgressIntervalMs);
    connect(FProgressTimer, &QTimer::timeout, this, [this] { UpdateDrawingProgress(); });
}

void TQuorvelForm::DrawFrame(TFrameRequest request) {
    StartDrawing(std::move(request));
    if (FPaintLater && !FWaits.empty()) return;
    AwaitDrawing();
}

void TQuorvelForm::StartDrawing(TFrameRequest request) {
    if (FCurrentJob != 0)
        FJobs.at(FCurrentJob)->Cancel();  // superseded: its frame is never shown
    else
        FDrawingClock.start();
    const uint64_t id = ++FJobSerial;
    // The worker's last act hands the result to the GUI thread. The form
    // outlives every worker (its destructor waits for them), and Qt drops the
    // call should the form be gone by the time it is delivered.
    auto finished = [this, id] {
        QMetaObject::invokeMethod(this, [this, id] { CollectDrawing(id); }, Qt::QueuedConnection);
    };
    FJobs.emplace(id, std::make_unique<TFrameJob>(std::move(request), FrameCaches(), std::move(finished)));
    FCurrentJob = id;
    FCurrentPaintLater = FPaintLater;
}

void TQuorvelForm::AwaitDrawing() {
    if (FJobs.at(FCurrentJob)->WaitFor(kQuietWait)) CollectDrawing(FCurrentJob);
    while (FCurrentJob != 0) {
        TDrawingWait wait;
        FWaits.push_back(&wait);
        if (FWaits.size() == 1) {
            // Esc cancels wherever the focus is in this window's top-level window.
            qApp->installEventFilter(this);
            FProgressTimer->start();
        }
        wait.Loop.exec();
        FWaits.erase(std::find(FWaits.begin(), FWaits.end(), &wait));
        if (FWaits.empty()) {
            qApp->removeEventFilter(this);
            FProgressTimer->stop();
        }
        // Only the application quitting ends a loop without waking it: the
        // drawing stops, as nobody is left to look at it.
        if (!wait.Woken) CancelDrawing();
    }
    if (FWaits.empty() && std::exchange(FCloseWhenDrawn, false)) {
        QWidget* window = qobject_cast<QMdiSubWindow*>(parentWidget());
        if (window == nullptr) window = this;
        QTimer::singleShot(0, window, [window] { window->close(); });
    }
    if (FDrawError) std::rethrow_exception(std::exchange(FDrawError, nullptr));
}

void TQuorvelForm::CollectDrawing(uint64_t id) {
    const auto entry = FJobs.find(id);
    if (entry == FJobs.end() || !entry->second->Finished()) return;
    // Destroying the job at the end lets its thread go.
    const std::unique_ptr<TFrameJob> job = std::move(entry->second);
    FJobs.erase(entry);
    if (id != FCurrentJob) return;  // superseded or cancelled: dropped unseen
    FCurrentJob = 0;
    if (job->Cancelled()) {
        FDrawingPanel->ShowCancelled();
    } else if (job->Error()) {
        FDrawingPanel->hide();
        FDrawError = job->Error();
    } else {
        FDrawingPanel->hide();
        ShowFrame(job->Frame());
        // A frame whose seeds started nothing says so in the caption too.
        const std::string notice = FPlaced->Notice();
        if (!notice.empty()) setWindowTitle(QString::fromStdString(notice));
        if (FCurrentPaintLater)
            update();
        else
            repaint();
    }
    WakeDrawingWaits();
}

void TQuorvelForm::CancelDrawing() {
    if (FCurrentJob == 0) return;
    // The thread ends within the placement's bound; its result is dropped.
    FJobs.at(FCurrentJob)->Cancel();
    FCurrentJob = 0;
    FDrawingPanel->ShowCancelled();
    WakeDrawingWaits();
}

std::shared_ptr<TPlacementControl> TQuorvelForm::DrawingControl() const {
    return FCurrentJob != 0 ? FJobs.at(FCurrentJob)->Control() : nullptr;
}

QString TQuorvelForm::DrawingNotice() const {
    return FDrawingPanel->isHidden() ? QString() : FDrawingPanel->Text();
}

void TQuorvelForm::WakeDrawingWaits() {
    for (TDrawingWait* wait : FWaits) {
        wait->Woken = true;
        wait->Loop.quit();
    }
}

void TQuorvelForm::UpdateDrawingProgress() {
    if (FCurrentJob == 0 || FDrawingClock.elapsed() < kProgressDelayMs) return;
    const TPlacementControl& control = *FJobs.at(FCurrentJob)->Control();
    FDrawingPanel->ShowProgress(control.SamplesPlaced(), control.EstimatedSamples());
}

bool TQuorvelForm::IsDrawingCancelKey(QObject* watched, QEvent* event) const {
    if (FCurrentJob == 0 || event->type() != QEvent::KeyPress) return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    // A dialog or an open menu takes its own Esc.
    if (QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr)
        return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return widget != nullptr && widget->window() == window();
}
