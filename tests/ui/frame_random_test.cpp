// A frame's random seed comes from its request: the same request draws the
// same streamlines whenever, wherever and in whatever order it is composed,
// and the requests of other timesteps or windows draw other seeds.

#include <gtest/gtest.h>

#include <QImage>

#include <future>
#include <memory>
#include <vector>

#include "frame_request_fixture.h"
#include "tools/fields.h"
#include "render/framerenderer.h"
#include "view/framerandom.h"
#include "view/framerequest.h"
#include "view/streamlineexport.h"

namespace {

TFieldData SmallGyre(bool curved) {
    TFieldOptions options;
    options.DimX = 48;
    options.DimY = 24;
    options.Curvilinear = curved;
    return LoadField(options, 0);
}

TFrameRequest SeededRequest(const TFieldData& field, uint32_t stream) {
    TFrameRequest request = FieldFrameRequest(field, TDisplayMode::RungeKutta, 160, 100);
    request.Settings.DSep = 0.08f;
    request.Settings.Dt = request.Settings.DSep / 8;
    request.RandomStream = stream;
    return request;
}

// The first sample of the first streamline, the one traced from the random seed.
TVector2 FirstSeedOf(TFrameRequest request) {
    const TFrameCaches caches{.Placed = std::make_shared<TPlacedStreamlines>()};
    (void)TFrameRenderer(request, caches).Compose();
    const std::shared_ptr<const TIntegrator> placed = caches.Placed->Last();
    EXPECT_TRUE(placed && placed->StreamlineCount() > 0);
    if (!placed || placed->StreamlineCount() == 0) return {};
    return placed->Streamline(0).front().Pos;
}

class FrameRandom : public ::testing::TestWithParam<bool> {};

TEST_P(FrameRandom, TheSameRequestDrawsTheSameFrameInAnyOrderOnAnyThread) {
    const TFieldData field = SmallGyre(GetParam());
    const std::vector<TFrameRequest> requests{SeededRequest(field, FrameRandomSeed(0, 0)),
                                              SeededRequest(field, FrameRandomSeed(0, 1)),
                                              SeededRequest(field, FrameRandomSeed(3, 0))};
    std::vector<QImage> inOrder;
    for (const TFrameRequest& request : requests) inOrder.push_back(TFrameRenderer(request).Compose());
    // Again, backwards and all at once.
    std::vector<std::future<QImage>> parallel;
    for (auto request = requests.rbegin(); request != requests.rend(); ++request)
        parallel.push_back(std::async(std::launch::async, [r = *request] { return TFrameRenderer(r).Compose(); }));
    for (std::size_t n = 0; n < requests.size(); ++n)
        EXPECT_EQ(parallel[requests.size() - 1 - n].get(), inOrder[n]) << "request " << n;
    EXPECT_NE(inOrder[0], inOrder[1]);
    EXPECT_NE(inOrder[0], inOrder[2]);
}

INSTANTIATE_TEST_SUITE_P(Grids, FrameRandom, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Curved" : "AxisAligned"; });

TEST(FrameRandomSeed, PlacesTheSeedOfOtherTimestepsElsewhere) {
    const TFieldData field = SmallGyre(false);
    const TVector2 first = FirstSeedOf(SeededRequest(field, FrameRandomSeed(0, 0)));
    const TVector2 again = FirstSeedOf(SeededRequest(field, FrameRandomSeed(0, 0)));
    const TVector2 next = FirstSeedOf(SeededRequest(field, FrameRandomSeed(0, 1)));
    EXPECT_EQ(first.x, again.x);
    EXPECT_EQ(first.y, again.y);
    EXPECT_TRUE(first.x != next.x || first.y != next.y);
}

}  // namespace
