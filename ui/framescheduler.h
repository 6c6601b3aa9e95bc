#pragma once
// The frames of one window composed on worker threads: starting a
// composition, waiting for it with the GUI running, superseding and
// cancelling it, and the progress strip over the picture.
//
// A draw waits in a local event loop, so that the window keeps painting and
// the user can zoom, pan, move the track bar or cancel. Anything that draws
// while a wait is on the stack cancels the composition under way and starts
// its own; the stale frame is dropped when its thread ends and never reaches
// the screen. A draw asked to paint later (a resize or show) does not wait
// itself when a wait is already on the stack (the window system sends them
// in bursts, and each would nest one more loop): that wait shows its frame.
// Every other draw waits in a loop of its own, so that it too returns with
// its frame on the screen; every wait ends together when the newest frame is
// shown or the drawing is cancelled. Destroying the scheduler cancels every
// composition and waits for its thread.

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "streamlines/control.h"
#include "render/framecaches.h"
#include "view/framerequest.h"

class QTimer;
class QWidget;
class TDrawingPanel;
class TFrameJob;

class TFrameScheduler : public QObject {
    Q_OBJECT

public:
    // Shows a finished frame in the window; paintLater: its pixels reach
    // the screen with the next paint event, else at once.
    using TShowFrame = std::function<void(QImage frame, bool paintLater)>;

    // window: the widget whose frames these are (the strip lies over it).
    TFrameScheduler(QWidget* window, TShowFrame show);
    ~TFrameScheduler() override;

    // Starts composing request with the window's caches in place of any
    // composition under way, then waits for it unless paintLater and a wait
    // further down the stack takes it over. Rethrows the error the awaited
    // composition raised.
    void Draw(TFrameRequest request, TFrameCaches caches, bool paintLater);
    // A composition is awaited.
    bool Drawing() const { return FCurrentJob != 0; }
    // Stops it: the earlier picture stays, with "Drawing cancelled" over it.
    void Cancel();
    // Its placement control (progress, cancel); null when none is composing.
    std::shared_ptr<TPlacementControl> Control() const;
    // What the strip over the picture says; empty while none is shown.
    QString Notice() const;
    // Lays the strip over the window's bottom-left corner again.
    void PlacePanel();
    // A wait is on the stack: the window must outlive it.
    bool Waiting() const { return !FWaits.empty(); }
    // Stops the drawing and closes the window once the waits have ended.
    void CloseWhenDone();

protected:
    // Esc cancels wherever the focus is in the window's top-level window.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TWait;
    void Start(TFrameRequest request, TFrameCaches caches, bool paintLater);
    void Await();
    // Runs on the GUI thread once job id has finished: shows its frame if it
    // is still the one awaited, and lets its thread go.
    void Collect(uint64_t id);
    void WakeWaits();
    void UpdateProgress();
    bool IsCancelKey(QObject* watched, QEvent* event) const;
    void CloseWindow();

    QWidget* FWindow;
    TShowFrame FShow;
    // Compositions whose threads have not been let go, by serial number;
    // all but the awaited one are cancelled.
    std::map<uint64_t, std::unique_ptr<TFrameJob>> FJobs;
    uint64_t FJobSerial = 0;
    uint64_t FCurrentJob = 0;          // the awaited composition; 0: none
    bool FCurrentPaintLater = false;   // its frame reaches the screen with the next paint event
    std::vector<TWait*> FWaits;        // the waits on the stack, innermost last
    std::exception_ptr FDrawError;     // raised by the awaited composition, for its waiter
    bool FCloseWhenDone = false;       // a close came while a wait was on the stack
    QElapsedTimer FClock;              // since the GUI has been waiting for a frame
    QTimer* FProgressTimer = nullptr;
    TDrawingPanel* FPanel = nullptr;
};
