#include "geometry/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

// Counts how often each item of [0, count) was visited by the bands.
std::vector<int> VisitsOfEveryItem(std::size_t count, auto&& startThread) {
    std::vector<std::atomic<int>> visits(count);
    ForEachBandStartedBy(startThread, count, 1, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t item = begin; item < end; ++item) ++visits[item];
    });
    std::vector<int> result;
    for (const std::atomic<int>& visit : visits) result.push_back(visit.load());
    return result;
}

}  // namespace

TEST(ForEachBand, VisitsEveryItemOnce) {
    const std::vector<int> visits = VisitsOfEveryItem(
        1000, [](std::function<void()> band) { return std::thread(std::move(band)); });
    EXPECT_EQ(visits, std::vector<int>(1000, 1));
}

TEST(ForEachBand, RunsTheBandsOfThreadsThatCannotStartOnTheCaller) {
    if (BandCount(1000, 1) < 3) GTEST_SKIP() << "needs at least three cores for three bands";
    int started = 0;
    const std::vector<int> visits = VisitsOfEveryItem(1000, [&](std::function<void()> band) {
        if (++started > 1)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(band));
    });
    EXPECT_EQ(visits, std::vector<int>(1000, 1));
}

TEST(ForEachBand, RaisesTheErrorOfABandOnceEveryBandHasEnded) {
    const std::size_t bands = BandCount(1000, 1);
    std::atomic<std::size_t> bandsEnded = 0;
    EXPECT_THROW(ForEachBand(1000, 1,
                             [&](std::size_t band, std::size_t, std::size_t) {
                                 ++bandsEnded;
                                 if (band + 1 == bands) throw std::runtime_error("last band failed");
                             }),
                 std::runtime_error);
    EXPECT_EQ(bandsEnded.load(), bands);
}
