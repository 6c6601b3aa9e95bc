#include "ui/framescheduler.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <utility>

#include "ui/drawingpanel.h"
#include "ui/framejob.h"

namespace {

// A frame that is ready within this time is shown without running the event
// loop at all: quick frames keep the lock-step of a synchronous drawing, and
// the GUI does not notice the pause.
constexpr std::chrono::milliseconds kQuietWait(30);
// A composition that takes longer than this shows its progress.
constexpr qint64 kProgressDelayMs = 300;
constexpr int kProgressIntervalMs = 100;

}  // namespace

struct TFrameScheduler::TWait {
    QEventLoop Loop;
    bool Woken = false;  // ended by the scheduler, not by the application quitting
};

TFrameScheduler::TFrameScheduler(QWidget* window, TShowFrame show) : FWindow(window), FShow(std::move(show)) {
    FPanel = new TDrawingPanel(window);
    connect(FPanel, &TDrawingPanel::CancelClicked, this, [this] { Cancel(); });
    FProgressTimer = new QTimer(this);
    FProgressTimer->setInterval(kProgressIntervalMs);
    connect(FProgressTimer, &QTimer::timeout, this, [this] { UpdateProgress(); });
}

TFrameScheduler::~TFrameScheduler() {
    // Every worker is told to stop before the first is waited for.
    for (auto& entry : FJobs) entry.second->Cancel();
    FJobs.clear();
}

void TFrameScheduler::Draw(TFrameRequest request, TFrameCaches caches, bool paintLater) {
    Start(std::move(request), std::move(caches), paintLater);
    if (paintLater && !FWaits.empty()) return;
    Await();
}

void TFrameScheduler::Start(TFrameRequest request, TFrameCaches caches, bool paintLater) {
    if (FCurrentJob != 0)
        FJobs.at(FCurrentJob)->Cancel();  // superseded: its frame is never shown
    else
        FClock.start();
    const uint64_t id = ++FJobSerial;
    // The worker's last act hands the result to the GUI thread. The
    // scheduler outlives every worker (its destructor waits for them), and
    // Qt drops the call should it be gone by the time it is delivered.
    auto finished = [this, id] {
        QMetaObject::invokeMethod(this, [this, id] { Collect(id); }, Qt::QueuedConnection);
    };
    FJobs.emplace(id, std::make_unique<TFrameJob>(std::move(request), std::move(caches), std::move(finished)));
    FCurrentJob = id;
    FCurrentPaintLater = paintLater;
}

void TFrameScheduler::Await() {
    if (FJobs.at(FCurrentJob)->WaitFor(kQuietWait)) Collect(FCurrentJob);
    while (FCurrentJob != 0) {
        TWait wait;
        FWaits.push_back(&wait);
        if (FWaits.size() == 1) {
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
        if (!wait.Woken) Cancel();
    }
    if (FWaits.empty() && std::exchange(FCloseWhenDone, false)) CloseWindow();
    if (FDrawError) std::rethrow_exception(std::exchange(FDrawError, nullptr));
}

void TFrameScheduler::CloseWindow() {
    QWidget* window = qobject_cast<QMdiSubWindow*>(FWindow->parentWidget());
    if (window == nullptr) window = FWindow;
    QTimer::singleShot(0, window, [window] { window->close(); });
}

void TFrameScheduler::Collect(uint64_t id) {
    const auto entry = FJobs.find(id);
    if (entry == FJobs.end() || !entry->second->Finished()) return;
    // Destroying the job at the end lets its thread go.
    const std::unique_ptr<TFrameJob> job = std::move(entry->second);
    FJobs.erase(entry);
    if (id != FCurrentJob) return;  // superseded or cancelled: dropped unseen
    FCurrentJob = 0;
    if (job->Cancelled()) {
        FPanel->ShowCancelled();
    } else if (job->Error()) {
        FPanel->hide();
        FDrawError = job->Error();
    } else {
        FPanel->hide();
        FShow(job->Frame(), FCurrentPaintLater);
    }
    WakeWaits();
}

void TFrameScheduler::Cancel() {
    if (FCurrentJob == 0) return;
    // The thread ends within the placement's bound; its result is dropped.
    FJobs.at(FCurrentJob)->Cancel();
    FCurrentJob = 0;
    FPanel->ShowCancelled();
    WakeWaits();
}

void TFrameScheduler::CloseWhenDone() {
    Cancel();
    FCloseWhenDone = true;
}

std::shared_ptr<TPlacementControl> TFrameScheduler::Control() const {
    return FCurrentJob != 0 ? FJobs.at(FCurrentJob)->Control() : nullptr;
}

QString TFrameScheduler::Notice() const { return FPanel->isHidden() ? QString() : FPanel->Text(); }

void TFrameScheduler::PlacePanel() { FPanel->Place(); }

void TFrameScheduler::WakeWaits() {
    for (TWait* wait : FWaits) {
        wait->Woken = true;
        wait->Loop.quit();
    }
}

void TFrameScheduler::UpdateProgress() {
    if (FCurrentJob == 0 || FClock.elapsed() < kProgressDelayMs) return;
    const TPlacementControl& control = *FJobs.at(FCurrentJob)->Control();
    FPanel->ShowProgress(control.SamplesPlaced(), control.EstimatedSamples());
}

bool TFrameScheduler::eventFilter(QObject* watched, QEvent* event) {
    if (!IsCancelKey(watched, event)) return QObject::eventFilter(watched, event);
    Cancel();
    return true;
}

bool TFrameScheduler::IsCancelKey(QObject* watched, QEvent* event) const {
    if (FCurrentJob == 0 || event->type() != QEvent::KeyPress) return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
    // A dialog or an open menu takes its own Esc.
    if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr)
        return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return widget != nullptr && widget->window() == FWindow->window();
}
