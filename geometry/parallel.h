#pragma once
// Work over a range of independent items split into contiguous bands, one
// per worker thread, for the passes over every point or cell of a large
// grid. The machine is shared: a few workers only, and none for a range too
// small to repay starting a thread. The first error a band raises is raised
// again once every band has ended.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

inline constexpr std::size_t kMaxBandWorkers = 8;

// How many bands ForEachBand splits count items into, each at least
// minimumPerBand items long.
inline std::size_t BandCount(std::size_t count, std::size_t minimumPerBand) {
    const std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
    const std::size_t workers = std::min(cores, kMaxBandWorkers);
    return std::clamp<std::size_t>(count / std::max<std::size_t>(minimumPerBand, 1), 1, workers);
}

// Calls work(band, begin, end) for the bands of [0, count), band 0 on the
// calling thread, the others on threads that startThread(std::function)
// returns. A band whose thread cannot be started (the system is out of
// threads or memory) runs on the calling thread instead, so every band is
// done once either way and no started thread is left unjoined.
template <class StartThread, class Work>
void ForEachBandStartedBy(StartThread&& startThread, std::size_t count, std::size_t minimumPerBand,
                          Work&& work) {
    const std::size_t bands = BandCount(count, minimumPerBand);
    std::vector<std::exception_ptr> errors(bands);
    auto run = [&](std::size_t band) {
        try {
            work(band, count * band / bands, count * (band + 1) / bands);
        } catch (...) {
            errors[band] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    std::vector<std::size_t> unstarted;
    workers.reserve(bands - 1);
    for (std::size_t band = 1; band < bands; ++band) {
        try {
            workers.push_back(startThread([&run, band] { run(band); }));
        } catch (const std::exception&) {
            unstarted.push_back(band);
        }
    }
    run(0);
    for (std::size_t band : unstarted) run(band);
    for (std::thread& worker : workers) worker.join();
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
}

template <class Work>
void ForEachBand(std::size_t count, std::size_t minimumPerBand, Work&& work) {
    ForEachBandStartedBy([](std::function<void()> band) { return std::thread(std::move(band)); },
                         count, minimumPerBand, std::forward<Work>(work));
}
