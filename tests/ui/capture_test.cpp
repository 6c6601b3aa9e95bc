// Timeline capture: the track bar stepped through its range, the window
// saved at a size made a multiple of 8, one numbered bitmap per position.

#include <gtest/gtest.h>

#include <QImage>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QSlider>
#include <QStatusBar>

#include <QMdiArea>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/dataset/test_files.h"
#include "tests/ui/shell_fixture.h"
#include "tests/ui/video_probe.h"
#include "tools/fields.h"
#include "ui/application.h"
#include "ui/capture.h"
#include "ui/opendataset.h"
#include "ui/visform.h"

namespace {

using shell_test::Control;
using shell_test::ShellTest;
using shell_test::TimestepPath;
using shell_test::SmallField;
using shell_test::TMessageLog;

class CaptureTest : public ShellTest {
protected:
    CaptureTest() {
        std::filesystem::create_directory(Path("frames"));
        FForm.Session().SetCaptureFolder(Path("frames"));
    }

    // The names of the files in the capture folder, sorted.
    std::vector<std::string> Written() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Path("frames")))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no particular order. With the numbers padded to two digits,
        // sorting by name also gives the order of the frames.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A missing or unreadable file gives a null image, so a comparison of size fails instead of
    // crashing.
    QImage Frame(const std::string& name) const {
        return QImage(FromFileName(Path("frames/" + name)));
    }
};

TEST_F(CaptureTest, CaptureToAChosenFolderAndFormatSaysWhereTheImagesWent) {
    Open(WriteSet("gyre", SmallField(2)));
    std::filesystem::create_directory(Path("chosen"));
    const QString folder = FromFileName(Path("chosen"));
    FForm.SetCaptureTargetChooser([&](QWidget*) { return TCaptureTarget{folder, true}; });
    TMessageLog log;
    FForm.CaptureVideoTo1Click();
    EXPECT_TRUE(QImage(folder + "/video00.png").size() == QSize(784, 544));
    EXPECT_FALSE(QImage(folder + "/video01.png").isNull());
    EXPECT_TRUE(Written().empty());  // the Capture Video folder is untouched
    EXPECT_EQ(FForm.statusBar()->currentMessage(),
              QStringLiteral("2 of 2 images written to ") + folder);
}

TEST_F(CaptureTest, CaptureToAVideoWritesOneFramePerTimestep) {
    Open(WriteSet("gyre", SmallField(3)));
    std::filesystem::create_directory(Path("chosen"));
    const QString folder = FromFileName(Path("chosen"));
    FForm.SetCaptureTargetChooser([&](QWidget*) { return TCaptureTarget{folder, false, true}; });
    TMessageLog log;
    FForm.CaptureVideoTo1Click();
    const TVideoInfo video = ReadVideo(Path("chosen/video.mp4"));
    EXPECT_EQ(video.Frames, 3);
    EXPECT_EQ(video.Width, 784);
    EXPECT_EQ(video.Height, 544);
    EXPECT_EQ(FForm.statusBar()->currentMessage(), QStringLiteral("3 frames written to ") + folder + "/video.mp4");
    EXPECT_EQ(log.Messages(), QStringList{"Timeline images created!"});
}

// An installed program's folder cannot be written: Capture Video asks for a
// folder instead, and keeps it for the next capture.
TEST_F(CaptureTest, AFolderThatCannotBeWrittenIsReplacedByOneChosen) {
    Open(WriteSet("gyre", SmallField(2)));
    FForm.Session().SetCaptureFolder({});  // none chosen
    FForm.Session().SetProgramFolder(Path("missing/folder"));
    std::filesystem::create_directory(Path("chosen"));
    int asked = 0;
    QString answer;
    FForm.SetCaptureFolderChooser([&](QWidget*) {
        ++asked;
        return answer;
    });
    TMessageLog log;
    FForm.CaptureVideo1Click();  // cancelled: nothing happens
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(log.Messages().isEmpty());
    answer = FromFileName(Path("chosen"));
    FForm.CaptureVideo1Click();
    FForm.CaptureVideo1Click();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(std::filesystem::exists(Path("chosen/video01.bmp")));
    EXPECT_EQ(log.Messages(), (QStringList{"Timeline images created!", "Timeline images created!"}));
}

TEST_F(CaptureTest, CancelledCaptureToWritesNothing) {
    FForm.SetCaptureTargetChooser([](QWidget*) { return std::optional<TCaptureTarget>(); });
    FForm.CaptureVideoTo1Click();
    EXPECT_TRUE(Written().empty());
    EXPECT_TRUE(FForm.statusBar()->currentMessage().isEmpty());
}

TEST_F(CaptureTest, WithoutDataSetWritesElevenFramesOfTheWindow) {
    TMessageLog log;
    FForm.CaptureVideo1Click();
    EXPECT_EQ(Written(),
              (std::vector<std::string>{"video00.bmp", "video01.bmp", "video02.bmp", "video03.bmp",
                                        "video04.bmp", "video05.bmp", "video06.bmp", "video07.bmp",
                                        "video08.bmp", "video09.bmp", "video10.bmp"}));
    EXPECT_EQ(log.Messages(), QStringList{"Timeline images created!"});
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->value(), 10);
    EXPECT_EQ(Frame("video00.bmp").size(), QSize(784, 544));
    // An uncompressed bitmap of 24 bits per pixel.
    std::ifstream file(Path("frames/video00.bmp"), std::ios::binary);
    char header[34] = {};
    ASSERT_TRUE(file.read(header, sizeof header));
    EXPECT_EQ(std::string(header, 2), "BM");
    EXPECT_EQ(header[28], 24);
    EXPECT_EQ(header[30], 0);
}

// One case of the rounding: the outer size set before the capture and the size expected of both
// window and frames after it.
struct TRoundRow {
    const char* Name;
    QSize Before;
    QSize After;
};

class CaptureSizeTest : public CaptureTest, public ::testing::WithParamInterface<TRoundRow> {};

TEST_P(CaptureSizeTest, OuterSizeIsRoundedUpToMultiplesOfEight) {
    SetOuterSize(&FForm, GetParam().Before);
    // Makes sure the window really took the requested size; otherwise the check after the capture
    // would say nothing about the rounding.
    ASSERT_EQ(OuterSize(&FForm), GetParam().Before);
    TMessageLog log;
    FForm.CaptureVideo1Click();
    EXPECT_EQ(OuterSize(&FForm), GetParam().After);
    EXPECT_EQ(Frame("video00.bmp").size(), GetParam().After);
}

// Each side is rounded by itself, and always upwards: 801 gives 808 although 800 is nearer, while
// 800 stays as it is. For the designed size, 783 gives 784 and 540 gives 544.
INSTANTIATE_TEST_SUITE_P(Rows, CaptureSizeTest,
                         ::testing::Values(TRoundRow{"Designed", {783, 540}, {784, 544}},
                                           TRoundRow{"AlreadyAligned", {800, 600}, {800, 600}},
                                           TRoundRow{"OnePast", {801, 601}, {808, 608}},
                                           TRoundRow{"OneShort", {799, 599}, {800, 600}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CaptureTest, OneFramePerTimestepShowingEachTimestep) {
    const std::string grid = WriteSet("gyre", SmallField(3));
    Open(grid);
    TQuorvelForm* form = FForm.ChildForms().at(0);
    form->ArrowPlot1Click();
    Control<QSlider>(FForm, "Timebar")->setValue(2);  // the capture starts again from the minimum

    // The pictures the window shows at each position, as the capture sets it.
    std::vector<QImage> shown;
    QObject::connect(Control<QSlider>(FForm, "Timebar"), &QSlider::valueChanged, &FForm,
                     [&] { shown.push_back(form->ShownFrame()); });
    TMessageLog log;
    FForm.CaptureVideo1Click();

    EXPECT_EQ(Written(), (std::vector<std::string>{"video00.bmp", "video01.bmp", "video02.bmp"}));
    EXPECT_EQ(log.Messages(), QStringList{"Timeline images created!"});
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->value(), 2);
    ASSERT_EQ(shown.size(), 3u);

    // Each frame holds the window's picture of its timestep at the window's place.
    const QPoint origin = form->mapTo(&FForm, QPoint(0, 0)) +
                          (FForm.geometry().topLeft() - FForm.frameGeometry().topLeft());
    // The part of the window inside the client area, in window pixels.
    const QWidget* viewport = Control<QMdiArea>(FForm, "ClientArea")->viewport();
    const QRect visible =
        form->rect().intersected(QRect(form->mapFrom(viewport, QPoint(0, 0)), viewport->size()));
    for (int n = 0; n < 3; ++n) {
        const QImage frame =
            Frame(QStringLiteral("video%1.bmp").arg(n, 2, 10, QLatin1Char('0')).toStdString());
        int compared = 0;
        for (int y = visible.top(); y <= visible.bottom(); y += 7) {
            for (int x = visible.left(); x <= visible.right(); x += 7) {
                if (x >= shown[n].width() || y >= shown[n].height()) continue;
                if (form->childAt(x, y)) continue;  // the legend covers its corner
                ASSERT_EQ(frame.pixel(origin + QPoint(x, y)), shown[n].pixel(x, y))
                    << "frame " << n << " at " << x << "," << y;
                ++compared;
            }
        }
        EXPECT_GT(compared, 1000);
    }
    // The timesteps differ, and so do their pictures.
    EXPECT_NE(shown[0], shown[2]);
}

TEST_F(CaptureTest, FailingTimestepEndsTheCaptureKeepingEarlierFrames) {
    const std::string grid = WriteSet("gyre", SmallField(4));
    Open(grid);
    WriteFile(TimestepPath(grid, 2), "short");
    TMessageLog log;
    try {
        FForm.CaptureVideo1Click();
        FAIL() << "the capture went past a wrong-size timestep";
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Dataset File ") +
                                                       FromFileName(TimestepPath(grid, 2)) +
                                                       QStringLiteral(" has wrong size!"));
    }
    EXPECT_EQ(Written(), (std::vector<std::string>{"video00.bmp", "video01.bmp"}));
    EXPECT_TRUE(log.Messages().isEmpty());
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->value(), 2);
    EXPECT_EQ(OuterSize(&FForm), QSize(784, 544));  // the enlarged size stays
}

TEST_F(CaptureTest, UnwritableFolderIsAnError) {
    FForm.Session().SetCaptureFolder(Path("missing"));
    TMessageLog log;
    try {
        FForm.CaptureVideo1Click();
        FAIL() << "a frame was saved into a missing folder";
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Cannot write file \"") +
                                                       FromFileName(Path("missing/video00.bmp")) +
                                                       QStringLiteral("\": no such file or directory"));
    }
    EXPECT_TRUE(log.Messages().isEmpty());
}

TEST_F(CaptureTest, CancelStopsAfterTheCurrentFrameAndKeepsTheFrames) {
    QObject::connect(Control<QSlider>(FForm, "Timebar"), &QSlider::valueChanged, &FForm, [&](int position) {
        if (position != 3) return;
        auto* progress = FForm.findChild<QProgressDialog*>();
        ASSERT_NE(progress, nullptr);
        progress->cancel();
    });
    TMessageLog log;
    FForm.CaptureVideo1Click();
    EXPECT_EQ(Written(), (std::vector<std::string>{"video00.bmp", "video01.bmp", "video02.bmp",
                                                   "video03.bmp"}));
    EXPECT_EQ(log.Messages(), QStringList{"Capture cancelled: 4 of 11 timeline images written."});
    EXPECT_EQ(Control<QSlider>(FForm, "Timebar")->value(), 3);
}

TEST_F(CaptureTest, ACancelledVideoLeavesNoFile) {
    QObject::connect(Control<QSlider>(FForm, "Timebar"), &QSlider::valueChanged, &FForm, [&](int position) {
        if (position != 3) return;
        auto* progress = FForm.findChild<QProgressDialog*>();
        ASSERT_NE(progress, nullptr);
        progress->cancel();
    });
    FForm.SetCaptureTargetChooser([&](QWidget*) { return TCaptureTarget{FromFileName(FForm.Session().CaptureFolder()), false, true}; });
    TMessageLog log;
    FForm.CaptureVideoTo1Click();
    EXPECT_TRUE(Written().empty());  // neither the video nor its temporary file
    EXPECT_EQ(log.Messages(), QStringList{"Capture cancelled: the video was not written."});
    EXPECT_EQ(FForm.statusBar()->currentMessage(), QStringLiteral("No video written"));
}

TEST_F(CaptureTest, DefaultFolderIsTheExecutablesFolder) {
    FForm.Session().SetCaptureFolder({});  // none chosen
    EXPECT_EQ(FromFileName(FForm.Session().CaptureFolder()), QCoreApplication::applicationDirPath());
}

// One case of the file name: position and suffix in, full path out.
struct TNameRow {
    const char* Name;
    int Position;
    const char* Suffix;
    const char* Expected;
};

class CaptureFileNameTest : public ::testing::TestWithParam<TNameRow> {};

TEST_P(CaptureFileNameTest, AtLeastTwoDigits) {
    EXPECT_EQ(CaptureFileName(QStringLiteral("/frames"), GetParam().Position,
                              QString::fromLatin1(GetParam().Suffix)),
              QString::fromLatin1(GetParam().Expected));
}

// Two digits are a minimum and not a limit: 7 becomes 07, while 123 keeps all three digits.
INSTANTIATE_TEST_SUITE_P(Rows, CaptureFileNameTest,
                         ::testing::Values(TNameRow{"Zero", 0, "bmp", "/frames/video00.bmp"},
                                           TNameRow{"Seven", 7, "bmp", "/frames/video07.bmp"},
                                           TNameRow{"FortyTwo", 42, "bmp", "/frames/video42.bmp"},
                                           TNameRow{"Hundreds", 123, "bmp", "/frames/video123.bmp"},
                                           TNameRow{"Png", 5, "png", "/frames/video05.png"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Saving a frame: complete or not at all, and the reason when not.
class SaveFrameTest : public ::testing::Test {
protected:
    // Noise from a fixed generator: no format compresses it below the
    // file-size limit of the tests.
    static QImage SomeFrame() {
        QImage frame(200, 100, QImage::Format_RGB32);
        // The fixed start value makes every call return the same picture, so a test can compare a
        // loaded file with a fresh SomeFrame().
        uint32_t state = 12345;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                // Unsigned arithmetic wraps at 32 bits, which the generator relies on.
                state = state * 1664525u + 1013904223u;
                // The upper 24 bits become the colour, because the low bits of such a generator
                // repeat after a short period. The alpha byte is set to opaque.
                frame.setPixel(x, y, 0xFF000000u | (state >> 8));
            }
        return frame;
    }
    // Returns the whole file as bytes, and an empty string if it cannot be opened.
    static std::string Contents(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
    // Lists everything in the scratch folder, so a temporary file left behind by a save shows up
    // as an extra name.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(FFolder.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Turns the outcome of a save into text that can be compared. Success gives "saved", which
    // matches no error message, so a save that wrongly succeeds fails the comparison.
    static std::string ErrorOf(const QString& path) {
        try {
            SaveFrame(SomeFrame(), path);
        } catch (const EQuorvelError& error) {
            return error.what();
        }
        return "saved";
    }

    TScratchFolder FFolder;
};

TEST_F(SaveFrameTest, FullDeviceThroughALinkIsAFailureWithItsReason) {
    const std::string link = FFolder.File("frame.png");
    // On Linux every write to /dev/full fails for lack of space, which gives a full disk without
    // filling one.
    std::filesystem::create_symlink("/dev/full", link);
    EXPECT_EQ(ErrorOf(FromFileName(link)),
              "Cannot write file \"" + link + "\": no space left on device");
    EXPECT_TRUE(std::filesystem::is_symlink(link));  // the link is not replaced
}

TEST_F(SaveFrameTest, ReplacesAnEarlierFileThroughALink) {
    const std::string target = FFolder.File("target.bmp");
    WriteFile(target, "old");
    // The relative target is resolved from the folder of the link, not from the working directory.
    std::filesystem::create_symlink("target.bmp", FFolder.File("link.bmp"));
    SaveFrame(SomeFrame(), FromFileName(FFolder.File("link.bmp")));
    EXPECT_TRUE(std::filesystem::is_symlink(FFolder.File("link.bmp")));
    // The new picture must arrive in the file behind the link. The loader picks its own pixel
    // format and images of different formats compare unequal, hence the conversion.
    EXPECT_EQ(QImage(FromFileName(target)).convertToFormat(QImage::Format_RGB32), SomeFrame());
    EXPECT_EQ(Names(), (std::vector<std::string>{"link.bmp", "target.bmp"}));
}

// One image format to try under the limit, chosen through the suffix of the file name.
struct TLimitRow {
    const char* Name;
    const char* File;
};

class SaveFrameLimitTest : public SaveFrameTest, public ::testing::WithParamInterface<TLimitRow> {};

// A file-size limit cuts the write short: the child process that meets it
// reports the failure, and the earlier file survives whole, with no partial
// file beside it.
TEST_P(SaveFrameLimitTest, EarlierFileSurvivesAFailedWrite) {
    const std::string path = FFolder.File(GetParam().File);
    const QString name = FromFileName(path);
    // The earlier file holds a much smaller picture, so its bytes cannot be mistaken for those of
    // the frame that fails to be written.
    SaveFrame(SomeFrame().scaled(20, 10), name);
    const std::string earlier = Contents(path);
    // If the first save had left nothing, the comparison at the end would prove nothing.
    ASSERT_FALSE(earlier.empty());

    // The limit applies to a whole process and its hard part cannot normally be raised again, so
    // it is set in a child and the test program keeps its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        // 200 x 100 pixels of noise at three bytes each are about 60000 bytes, far above 4096 in
        // either format, so the write is certain to be cut short.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child reports through its exit code alone: 0 for the expected message, 1 for
        // anything else. It leaves by _exit, which skips the exit handlers and buffered output
        // inherited from the parent.
        const std::string expected = "Cannot write file \"" + path + "\": file too large";
        ::_exit(ErrorOf(name) == expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child ended by itself; one killed by a signal fails
    // here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child saw another outcome";
    EXPECT_EQ(Contents(path), earlier);
    // One name in the folder means that no partial or temporary file remained after the failure.
    EXPECT_EQ(Names(), std::vector<std::string>{GetParam().File});
}

// Both formats are tried, since each has its own encoder and either may be the one to meet the
// failing write.
INSTANTIATE_TEST_SUITE_P(Rows, SaveFrameLimitTest,
                         ::testing::Values(TLimitRow{"Bitmap", "frame.bmp"},
                                           TLimitRow{"Png", "frame.png"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The suffix names no known format, and this must be found out before the existing file is
// touched.
TEST_F(SaveFrameTest, UnknownFormatKeepsTheEarlierFile) {
    const std::string path = FFolder.File("frame.xyz");
    WriteFile(path, "old");
    EXPECT_EQ(ErrorOf(FromFileName(path)),
              "Cannot write file \"" + path + "\": unsupported image format");
    EXPECT_EQ(Contents(path), "old");
}

}  // namespace

namespace {

// The compression level a PNG file's zlib stream declares in its header
// (FLEVEL: 0 for the fastest, 2 for the default, 3 for the smallest), or -1
// for a file without image data.
int DeflateLevelOf(const std::string& png) {
    const std::size_t idat = png.find("IDAT");
    if (idat == std::string::npos || idat + 6 > png.size()) return -1;
    return static_cast<unsigned char>(png[idat + 5]) >> 6;
}

QImage Gradient(int width, int height, QImage::Format format = QImage::Format_RGB32) {
    QImage gradient(width, height, format);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x & 0xFF, (x * y) & 0xFF, (y * 2) & 0xFF));
    return gradient;
}

}  // namespace

// Frames of a series are encoded faster than single frames, never lossily:
// both files hold the same pixels, and the series declares zlib's fastest
// level where the single frame has its default.
TEST_F(SaveFrameTest, SeriesFramesAreEncodedFasterWithTheSamePixels) {
    const QImage gradient = Gradient(256, 128, QImage::Format_BGR888);
    const std::string single = FFolder.File("single.png");
    const std::string series = FFolder.File("series.png");
    SaveFrame(gradient, FromFileName(single));
    SaveFrame(gradient, FromFileName(series), TFrameEncoding::Series);
    EXPECT_EQ(QImage(FromFileName(single)).convertToFormat(gradient.format()), gradient);
    EXPECT_EQ(QImage(FromFileName(series)).convertToFormat(gradient.format()), gradient);
    EXPECT_EQ(DeflateLevelOf(Contents(single)), 2);
    EXPECT_EQ(DeflateLevelOf(Contents(series)), 0);
}

// Whatever a series frame holds, its PNG decodes to it: composed frames
// (24 bits a pixel) and 32-bit opaque ones of any width (rows of 1 and of 3
// pixels, wider ones), and a frame with transparency, which keeps it.
struct TSeriesPngRow {
    const char* Name;
    QImage Frame;
};

class SeriesPngTest : public SaveFrameTest, public ::testing::WithParamInterface<TSeriesPngRow> {};

TEST_P(SeriesPngTest, DecodesToTheFrame) {
    const QImage& frame = GetParam().Frame;
    const std::string path = FFolder.File("frame.png");
    SaveFrame(frame, FromFileName(path), TFrameEncoding::Series);
    const QImage read(FromFileName(path));
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.convertToFormat(frame.format()), frame);
}

QImage Translucent() {
    QImage frame(5, 4, QImage::Format_ARGB32);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) frame.setPixel(x, y, qRgba(40 * x, 60 * y, 7, 50 * x + 10 * y));
    return frame;
}

INSTANTIATE_TEST_SUITE_P(Frames, SeriesPngTest,
                         ::testing::Values(TSeriesPngRow{"OnePixel", Gradient(1, 1)},
                                           TSeriesPngRow{"ThreeByTwo", Gradient(3, 2)},
                                           TSeriesPngRow{"Wide", Gradient(613, 7)},
                                           TSeriesPngRow{"ComposedPixel", Gradient(1, 1, QImage::Format_BGR888)},
                                           TSeriesPngRow{"ComposedOdd", Gradient(3, 5, QImage::Format_BGR888)},
                                           TSeriesPngRow{"ComposedWide", Gradient(613, 7, QImage::Format_BGR888)},
                                           TSeriesPngRow{"Translucent", Translucent()}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A series frame's BMP is the very file Qt's writer makes of it (a single
// frame's), whether the frame is a composed one, copied row by row, or not:
// rows of every padding, and the frame's resolution in the header.
struct TSeriesBmpRow {
    const char* Name;
    QImage Frame;
};

class SeriesBmpTest : public ::testing::TestWithParam<TSeriesBmpRow> {};

TEST_P(SeriesBmpTest, IsTheFileOfQtsWriter) {
    const QImage& frame = GetParam().Frame;
    const QByteArray series = EncodeFrame(frame, QStringLiteral("frame.bmp"), TFrameEncoding::Series);
    EXPECT_EQ(series, EncodeFrame(frame, QStringLiteral("frame.bmp"), TFrameEncoding::Single));
    EXPECT_EQ(QImage::fromData(series, "BMP").convertToFormat(frame.format()), frame);
}

QImage AtResolution(QImage frame, int dotsPerMeterX, int dotsPerMeterY) {
    frame.setDotsPerMeterX(dotsPerMeterX);
    frame.setDotsPerMeterY(dotsPerMeterY);
    return frame;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SeriesBmpTest,
    ::testing::Values(TSeriesBmpRow{"ComposedPixel", Gradient(1, 1, QImage::Format_BGR888)},
                      TSeriesBmpRow{"ComposedTwoWide", Gradient(2, 3, QImage::Format_BGR888)},
                      TSeriesBmpRow{"ComposedOdd", Gradient(3, 5, QImage::Format_BGR888)},
                      TSeriesBmpRow{"ComposedAligned", Gradient(4, 2, QImage::Format_BGR888)},
                      TSeriesBmpRow{"ComposedWindow", Gradient(614, 518, QImage::Format_BGR888)},
                      TSeriesBmpRow{"ComposedResolution",
                                    AtResolution(Gradient(5, 4, QImage::Format_BGR888), 2000, 1500)},
                      TSeriesBmpRow{"Opaque32Bit", Gradient(613, 7)}),
    [](const auto& info) { return std::string(info.param.Name); });

// A series saved one frame behind: every frame complete and in its place
// once finished, and the count of frames saved exact at any time.
TEST_F(SaveFrameTest, ASeriesSaverWritesEveryFrameInOrder) {
    TFrameSeriesSaver saver;
    std::vector<QImage> frames;
    for (int k = 0; k < 3; ++k) {
        frames.push_back(Gradient(40 + k, 20, QImage::Format_BGR888));
        saver.Save(frames.back(), FromFileName(FFolder.File("video0" + std::to_string(k) + ".png")));
    }
    saver.Finish();
    EXPECT_EQ(saver.Saved(), 3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"video00.png", "video01.png", "video02.png"}));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(QImage(FromFileName(FFolder.File("video0" + std::to_string(k) + ".png")))
                      .convertToFormat(QImage::Format_BGR888),
                  frames[static_cast<std::size_t>(k)]);
}

// A frame that cannot be written ends the series at the next call: the
// frames before it stay, the one handed over with the call is not saved.
TEST_F(SaveFrameTest, ASeriesSaverRaisesAFailureAtTheNextCall) {
    const QString missing = FromFileName(FFolder.File("missing/video01.png"));
    const QImage frame = Gradient(8, 8, QImage::Format_BGR888);
    TFrameSeriesSaver saver;
    saver.Save(frame, FromFileName(FFolder.File("video00.png")));
    saver.Save(frame, missing);
    EXPECT_EQ(saver.Saved(), 1);
    try {
        saver.Save(frame, FromFileName(FFolder.File("video02.png")));
        FAIL() << "the failure of the frame before was not raised";
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot write file \"" + missing.toStdString() + "\": no such file or directory");
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"video00.png"});
    saver.Save(frame, missing);
    EXPECT_THROW(saver.Finish(), EQuorvelError);
    EXPECT_EQ(saver.Saved(), 1);
}
