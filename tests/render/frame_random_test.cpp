// A frame's random seed comes from its request: the same request draws the
// same streamlines whenever, wherever and in whatever order it is composed,
// and the requests of other timesteps or windows draw other seeds. A frame
// is a function of its request alone: two threads drawing one request at
// once, each through caches of its own, draw the same bytes in every mode.

#include <gtest/gtest.h>

#include <QImage>

#include <cstddef>
#include <future>
#include <latch>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/render/frame_request_fixture.h"
#include "tools/fields.h"
#include "render/frame.h"
#include "render/framecaches.h"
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

// The pixel bytes of a frame, row after row, without the padding at the end of each.
std::vector<uchar> FrameBytes(const QImage& frame) {
    std::vector<uchar> bytes;
    const auto rowBytes = static_cast<std::size_t>(frame.width()) * kFrameBytesPerPixel;
    for (int y = 0; y < frame.height(); ++y)
        bytes.insert(bytes.end(), frame.constScanLine(y), frame.constScanLine(y) + rowBytes);
    return bytes;
}

// What one thread draws of a request: two frames in a row through caches of
// its own (the second copies the kept background and reuses the placement
// memory), and how many streamlines the last one placed.
struct TThreadFrames {
    std::vector<uchar> First, Second;
    std::size_t Streamlines = 0;
};

TThreadFrames DrawTwice(const TFrameRequest& request, std::latch& start) {
    const TFrameCaches caches{std::make_shared<TKeptBackground>(), std::make_shared<TPlacedStreamlines>(),
                              std::make_shared<TPlacementMemoryPool>()};
    start.arrive_and_wait();
    TThreadFrames frames;
    frames.First = FrameBytes(TFrameRenderer(request, caches).Compose());
    frames.Second = FrameBytes(TFrameRenderer(request, caches).Compose());
    if (const std::shared_ptr<const TIntegrator> placed = caches.Placed->Last())
        frames.Streamlines = placed->StreamlineCount();
    return frames;
}

struct TModeRow {
    const char* Name;
    TDisplayMode Mode;
    bool Background;
};

void PrintTo(const TModeRow& row, std::ostream* out) { *out << row.Name; }

class SameRequestOnTwoThreads : public ::testing::TestWithParam<std::tuple<TModeRow, bool>> {};

TEST_P(SameRequestOnTwoThreads, DrawsTheSameBytes) {
    const auto& [row, curved] = GetParam();
    const TFieldData field = SmallGyre(curved);
    TFrameRequest request = SeededRequest(field, FrameRandomSeed(2, 5));
    request.Settings.Mode = row.Mode;
    request.Settings.Background = row.Background;
    request.Settings.ArrowAreaSize = 8.0f;
    // Both threads start drawing together.
    std::latch start(2);
    std::future<TThreadFrames> one = std::async(std::launch::async, [&] { return DrawTwice(request, start); });
    std::future<TThreadFrames> two = std::async(std::launch::async, [&] { return DrawTwice(request, start); });
    const TThreadFrames a = one.get();
    const TThreadFrames b = two.get();

    EXPECT_TRUE(a.First == b.First) << "the two threads drew different frames";
    EXPECT_TRUE(a.First == a.Second) << "a second frame of the request differs from the first";
    EXPECT_TRUE(b.First == b.Second) << "a second frame of the request differs from the first";
    EXPECT_EQ(a.Streamlines, b.Streamlines);
    if (IsStreamlineMode(row.Mode)) {
        EXPECT_GT(a.Streamlines, 1u) << "the frame must hold streamlines";
    }
    EXPECT_TRUE(a.First == FrameBytes(TFrameRenderer(request).Compose())) << "the caches changed the frame";
    const std::vector<uchar> white = FrameBytes(NewFrame(QSize(request.View.FWidth, request.View.FHeight)));
    EXPECT_FALSE(a.First == white) << "the frame must show something";
}

const TModeRow kModeRows[] = {
    {"Grid", TDisplayMode::DataGrid, false},
    {"ArrowsOverBackground", TDisplayMode::ArrowPlot, true},
    {"EulerOverBackground", TDisplayMode::Euler, true},
    {"RungeKuttaOverBackground", TDisplayMode::RungeKutta, true},
    {"RungeKuttaAlone", TDisplayMode::RungeKutta, false},
};

INSTANTIATE_TEST_SUITE_P(Modes, SameRequestOnTwoThreads,
                         ::testing::Combine(::testing::ValuesIn(kModeRows), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).Name) +
                                    (std::get<1>(info.param) ? "Curved" : "AxisAligned");
                         });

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
