// Videos of a capture: one H.264 frame per timestep at the chosen rate, the
// file named only once complete, read back here with FFmpeg's own demuxer.

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/dataset/test_files.h"
#include "tests/ui/batch_fixture.h"
#include "tests/ui/video_probe.h"
#include "ui/commandline.h"
#include "ui/videofile.h"

namespace {


class VideoCaptureTest : public TBatchCommandFixture {
protected:
    // A series of 25 timesteps beside the fixture's.
    std::string LongSeries() {
        TFieldOptions options;
        options.DimX = 24;
        options.DimY = 12;
        options.Timesteps = 25;
        return WriteDataSet(options, FFolder.File("long"));
    }
};

struct TVideoRow {
    const char* Name;
    QStringList Options;
    int Width, Height;
    double Fps;
};

class VideoCaptureRows : public VideoCaptureTest, public ::testing::WithParamInterface<TVideoRow> {};

TEST_P(VideoCaptureRows, HoldsOneFramePerTimestep) {
    const std::string grid = LongSeries();
    const TVideoRow& row = GetParam();
    ASSERT_EQ(Run(QStringList{"capture", FromFileName(grid), "-o", File("series.mp4"), "--mode", "rk"} + row.Options),
              kExitSuccess)
        << FErr.str();
    const TVideoInfo video = ReadVideo(FFolder.File("series.mp4"));
    EXPECT_EQ(video.Frames, 25);
    EXPECT_EQ(video.Codec, VideoEncoderName() == "libx264" ? "h264" : "mpeg4");
    EXPECT_EQ(video.Width, row.Width);
    EXPECT_EQ(video.Height, row.Height);
    EXPECT_DOUBLE_EQ(video.Fps, row.Fps);
    // The temporary file took the video's name: none is left beside it.
    for (const std::string& name : SortedNamesIn(FFolder.Path())) EXPECT_FALSE(name.starts_with(".series")) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, VideoCaptureRows,
    ::testing::Values(TVideoRow{"DefaultRate", {"--size", "160x120"}, 160, 120, 25},
                      TVideoRow{"ChosenRate", {"--size", "160x120", "--fps", "12", "--jobs", "3"}, 160, 120, 12},
                      // The colour planes are halved: an odd side grows by one.
                      TVideoRow{"OddSize", {"--size", "161x121"}, 162, 122, 25}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(VideoCaptureTest, AnInterruptedVideoLeavesNothingBehind) {
    const std::vector<std::string> before = SortedNamesIn(FFolder.Path());
    RequestBatchInterrupt();
    const int code = Run({"capture", Grid(), "-o", File("cut.mp4")});
    ClearBatchInterrupt();
    EXPECT_EQ(code, kExitInterrupted);
    EXPECT_EQ(FErr.str(), "\rWriting frame 1 of 3\nquorvel: Interrupted: " + FFolder.File("cut.mp4") +
                              " was not written\n");
    EXPECT_EQ(SortedNamesIn(FFolder.Path()), before);
}

TEST_F(VideoCaptureTest, AFailingFrameLeavesTheEarlierVideo) {
    ASSERT_EQ(Run({"capture", Grid(), "-o", File("kept.mp4"), "--size", "80x60"}), kExitSuccess) << FErr.str();
    const auto kept = std::filesystem::file_size(FFolder.File("kept.mp4"));
    WriteFile(FFolder.File("gyre0001.dat"), "short");
    EXPECT_EQ(Run({"capture", Grid(), "-o", File("kept.mp4"), "--size", "160x120"}), kExitFailure);
    EXPECT_EQ(std::filesystem::file_size(FFolder.File("kept.mp4")), kept);
    EXPECT_EQ(ReadVideo(FFolder.File("kept.mp4")).Width, 80);
}

TEST(VideoOptions, AreRefusedOutsideAVideoCapture) {
    const auto refusal = [](const QStringList& arguments) {
        try {
            ParseCommandLine(arguments);
        } catch (const EQuorvelError& error) {
            return std::string(error.what());
        }
        return std::string("accepted");
    };
    EXPECT_EQ(refusal({"capture", "a.gri", "-o", "frames", "--fps", "10"}), "--fps belongs to capture -o FILE.mp4");
    EXPECT_EQ(refusal({"capture", "a.gri", "-o", "v.mp4", "--fps", "0"}),
              "--fps needs a whole number from 1 to 240, not \"0\"");
    EXPECT_EQ(refusal({"capture", "a.gri", "-o", "v.MP4", "--png"}), "--png belongs to a capture into a folder");
    EXPECT_EQ(refusal({"capture", "a.gri", "-o", "v.mp4", "--fps", "30"}), "accepted");
}

}  // namespace
