// Placed streamlines written as a CSV table and as VTK polydata, read back
// and compared with the engine's samples; the names the formats come from.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "geometry/error.h"
#include "tests/streamlines/flow_fixtures.h"
#include "tests/view/streamline_files.h"
#include "view/streamlineexport.h"

namespace {

using namespace streamline_files;

// A placement of a few dozen streamlines over a small double gyre, whose
// samples end with several statuses.
std::unique_ptr<TIntegrator> GyrePlacement() {
    TFieldOptions options;
    options.DimX = 24;
    options.DimY = 12;
    options.Timesteps = 1;
    // The flow is built on the first call and kept until the program ends, so an engine handed out
    // here cannot outlive the grid and data it was made from. Each call still makes an engine of
    // its own.
    static const TFlow flow = FlowFromFields(options);
    auto engine = std::make_unique<TRungeKutta2Integrator>(flow.Grid, flow.Data, MakePoint(0, 0),
                                                           flow.LastIndex(), 0.01f, 0.08f, 0.5f);
    engine->ComputeStreamlines(flow.SeedAt(6, 6));
    return engine;
}

// Gives the enum's integer value as text, which is how the "status" scalar comes back from the VTK
// reader.
std::string StatusNumber(TTraceStatus status) { return std::to_string(static_cast<int>(status)); }

TEST(StreamlineExport, CsvReadsBackAsTheEngineSamples) {
    const auto engine = GyrePlacement();
    // Two empty lists would compare equal below, so the test stops here unless there are real
    // lines to compare.
    ASSERT_GT(engine->StreamlineCount(), 10u);
    // The reader turns the text back into floats and the samples are compared with ==, so the
    // writer has to print enough digits for the exact float to return.
    const TReadLines read = ReadCsv(StreamlinesCsv(StreamlinesOf(*engine)));
    EXPECT_EQ(read, Expected(*engine, TraceStatusName));
}

TEST(StreamlineExport, VtkReadsBackAsTheEngineSamples) {
    const auto engine = GyrePlacement();
    const TReadLines read = ReadVtk(StreamlinesVtk(StreamlinesOf(*engine)));
    EXPECT_EQ(read, Expected(*engine, StatusNumber));
}

// Empty input must still give a well-formed file: ReadVtk checks the POINTS, LINES and POINT_DATA
// sections even when their counts are 0.
TEST(StreamlineExport, NoStreamlinesGiveTheHeadersAlone) {
    EXPECT_EQ(StreamlinesCsv({}), "line,sample,x,y,status\n");
    EXPECT_TRUE(ReadVtk(StreamlinesVtk({})).empty());
    EXPECT_EQ(FormatStreamlines({}, TStreamlineFormat::Csv), StreamlinesCsv({}));
    EXPECT_EQ(FormatStreamlines({}, TStreamlineFormat::Vtk), StreamlinesVtk({}));
}

// The names are spelled out because the CSV test takes its expected text from TraceStatusName
// itself and would not notice a changed name.
TEST(StreamlineExport, StatusesHaveNames) {
    EXPECT_EQ(TraceStatusName(tsRunning), "running");
    EXPECT_EQ(TraceStatusName(tsOutOfRange), "out_of_range");
    EXPECT_EQ(TraceStatusName(tsZeroVelocity), "zero_velocity");
    EXPECT_EQ(TraceStatusName(tsTurned), "turned");
    EXPECT_EQ(TraceStatusName(tsStalled), "stalled");
}

// Format is read only when Accepted is true; the refused rows carry Csv merely to fill the field.
struct TFormatRow {
    const char* Name;
    const char* FileName;
    bool Accepted;
    TStreamlineFormat Format;
};

class StreamlineFormatName : public ::testing::TestWithParam<TFormatRow> {};

TEST_P(StreamlineFormatName, FollowsTheExtension) {
    const TFormatRow& row = GetParam();
    if (row.Accepted) {
        EXPECT_EQ(StreamlineFormatOf(row.FileName), row.Format);
        return;
    }
    // The message is compared as well as the type, hence the try block; FAIL is reached only when
    // nothing was thrown.
    try {
        StreamlineFormatOf(row.FileName);
        FAIL() << "accepted " << row.FileName;
    } catch (const EQuorvelError& error) {
        EXPECT_EQ(std::string(error.what()),
                  std::string("Cannot export streamlines to \"") + row.FileName +
                      "\": the file name must end in .csv (a table) or .vtk (VTK polydata)");
    }
}

// Case is ignored, and only the end of the last path component counts: the dot in "run.d" does no
// harm, while "lines.csv/x" is refused because its extension belongs to the folder.
INSTANTIATE_TEST_SUITE_P(
    Rows, StreamlineFormatName,
    ::testing::Values(TFormatRow{"Csv", "out/lines.csv", true, TStreamlineFormat::Csv},
                      TFormatRow{"CsvUpperCase", "LINES.CSV", true, TStreamlineFormat::Csv},
                      TFormatRow{"Vtk", "lines.vtk", true, TStreamlineFormat::Vtk},
                      TFormatRow{"DottedFolder", "run.d/lines.Vtk", true, TStreamlineFormat::Vtk},
                      TFormatRow{"Text", "lines.txt", false, TStreamlineFormat::Csv},
                      TFormatRow{"NoExtension", "lines", false, TStreamlineFormat::Csv},
                      TFormatRow{"ExtensionOnFolder", "lines.csv/x", false, TStreamlineFormat::Csv},
                      TFormatRow{"VtkPolyDataXml", "lines.vtp", false, TStreamlineFormat::Csv}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PlacedStreamlines, HandsTheLastPlacementToAnotherThread) {
    TPlacedStreamlines placed;
    EXPECT_EQ(placed.Last(), nullptr);
    std::shared_ptr<const TIntegrator> engine = GyrePlacement();
    std::thread composer([&] { placed.Keep(engine); });
    // The join ends the write before Last is read, and keeps the captured references valid for as
    // long as the thread uses them.
    composer.join();
    EXPECT_EQ(placed.Last(), engine);
    // Keeping null clears the placement rather than leaving the earlier one in place.
    placed.Keep(nullptr);
    EXPECT_EQ(placed.Last(), nullptr);
}

}  // namespace
