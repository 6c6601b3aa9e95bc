#pragma once
// Playback: steps through the timesteps at a chosen rate. While one timestep
// is shown, the next is loaded on a worker thread; the worker hands back the
// immutable timestep array, which the GUI thread then shares with the
// windows. Every step is one Tick(): the timer calls it, tests call it.

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <future>
#include <string>

#include "dataset/vis.h"

class TPlayback : public QObject {
    Q_OBJECT

public:
    // Loads one timestep; runs on the worker thread, so it must only read
    // what it was given (file name, grid copy, flags).
    using TLoader = std::function<TDataSet()>;
    // What playback needs of its owner, all called on the GUI thread.
    struct TSource {
        std::function<int()> Count;                   // timesteps available
        std::function<int()> Position;                // the timestep shown now
        std::function<int(int)> Next;                 // the timestep after n; -1 at the end
        std::function<std::string(int)> Key;          // identifies timestep n's contents
        std::function<TLoader(int)> LoaderFor;        // a loader of timestep n
        std::function<void(int, const TDataSet&)> Show;  // shows timestep n with its array
    };

    TPlayback(TSource source, int framesPerSecond, QObject* parent = nullptr);
    ~TPlayback() override;

    void Play();   // from the shown timestep on; does nothing without two timesteps
    void Pause();
    void Toggle();
    bool Playing() const { return FTimer.isActive(); }

    // The timer's rate, at least one step per second.
    void SetFramesPerSecond(int framesPerSecond);

    // One step: shows the next timestep (from the prefetch when it is the one
    // wanted) and starts loading the one after. At the end it loops or
    // stops. A timestep that fails to load stops playback and raises its error.
    // A step asked for while one is under way (from the event loop a window's
    // frame wait runs) does nothing: at most two timestep arrays are held,
    // the one shown and the one loading.
    void Tick();

signals:
    void PlayingChanged(bool playing);

private:
    void Prefetch(int position);
    TDataSet Take(int position);  // the prefetched array, or a load now
    void DropPrefetch();

    TSource FSource;
    QTimer FTimer;
    bool FTicking = false;  // a Tick is under way
    int FPrefetchPosition = -1;
    std::string FPrefetchKey;
    std::future<TDataSet> FPrefetch;
};
