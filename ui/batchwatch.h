#pragma once
// Watching the work of render and capture: the interrupt Ctrl-C requests,
// the progress line they rewrite in place, and waiting for work that
// reports its progress once it takes longer than a second.

#include <QImage>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "geometry/error.h"
#include "render/framecaches.h"
#include "streamlines/control.h"
#include "view/framerequest.h"

// Interrupting render and capture: they compose on a worker thread and stop
// it as soon as an interrupt is requested, leaving no partial file (frames
// are written whole or not at all). A request stays until it is cleared.
// Ctrl-C (SIGINT) and SIGTERM request it once this has been called.
void InterruptBatchOnSignals();
// Safe from any thread and from a signal handler.
void RequestBatchInterrupt();
void ClearBatchInterrupt();
bool BatchInterruptRequested();
// The flag the requests set, for work that watches it itself (loading).
const std::atomic<bool>* BatchInterruptFlag();

// Raised out of render and capture when they were interrupted; the message
// says what was left written.
class EInterrupted : public EQuorvelError {
public:
    using EQuorvelError::EQuorvelError;
};

// A progress line rewritten in place with '\r'; a shorter text blanks what
// is left of the longer one before it.
class TProgressLine {
public:
    explicit TProgressLine(std::ostream& out) : FOut(out) {}

    void Show(const std::string& text);
    // Ends the line, if one was shown, so that what follows starts on its own.
    void End();

private:
    std::ostream& FOut;
    std::size_t FLength = 0;
};

// Waits, through wait (true once the work is done, false after its
// timeout), for work that control steers, while watching for an interrupt
// and, once the work takes longer than a second, reporting its progress
// through report. False when it was interrupted (control is then told to
// stop).
bool AwaitWatched(const std::function<bool(std::chrono::milliseconds)>& wait, TPlacementControl& control,
                  const std::function<void(const std::string&)>& report);

// Composes request's frame on a worker thread, watched as AwaitWatched
// does. Raises the composition's error; returns nullopt when it was
// interrupted.
std::optional<QImage> ComposeWatched(const TFrameRequest& request, const TFrameCaches& caches,
                                     const std::function<void(const std::string&)>& report);
