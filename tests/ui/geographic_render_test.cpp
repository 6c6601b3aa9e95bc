// Geographic NetCDF files drawn by a plain `render FILE -o FRAME --mode rk`
// (or euler):
// the exported streamlines follow the true flow on the sphere, whatever grid
// the file stores it on, in every band of latitude the file covers.

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/dataset/geo_fixtures.h"
#include "tests/dataset/test_files.h"
#include "tests/view/streamline_files.h"
#include "ui/commandline.h"
#include "ui/filenames.h"

namespace {

using geo_fixture::DirectionError;
using geo_fixture::TLonLat;

struct TGeoFileRow {
    const char* Name;
    void (*Write)(const std::string& path);
    const char* Mode = "rk";
};

void PrintTo(const TGeoFileRow& row, std::ostream* out) { *out << row.Name; }

constexpr double kBandWidth = 20.0;          // degrees of latitude
constexpr double kMostMedianError = 0.5;     // degrees
constexpr std::size_t kLeastSegments = 50;   // in a band, to count it

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class GeographicRenderTest : public ::testing::TestWithParam<TGeoFileRow> {};

TEST_P(GeographicRenderTest, StreamlinesFollowTheFlowInEveryBandOfLatitude) {
    TScratchFolder folder;
    const std::string file = folder.File("data.nc"), frame = folder.File("frame.png"),
                      csv = folder.File("lines.csv");
    GetParam().Write(file);
    std::ostringstream out, err;
    ASSERT_EQ(RunBatchCommand(ParseCommandLine({"render", FromFileName(file), "-o", FromFileName(frame), "--mode",
                                                GetParam().Mode, "--export-streamlines", FromFileName(csv)}),
                              out, err),
              kExitSuccess)
        << err.str();
    EXPECT_FALSE(QImage(FromFileName(frame)).isNull());

    std::map<int, std::vector<double>> errorsByBand;
    for (const auto& line : streamline_files::ReadCsv(ReadText(csv))) {
        for (std::size_t k = 0; k + 1 < line.size(); ++k) {
            const TLonLat a{line[k].X, line[k].Y}, b{line[k + 1].X, line[k + 1].Y};
            if (a.Lon == b.Lon && a.Lat == b.Lat) continue;
            const int band = static_cast<int>(std::fabs(a.Lat + b.Lat) / 2 / kBandWidth);
            errorsByBand[band].push_back(DirectionError(a, b));
        }
    }
    std::size_t bandsMeasured = 0;
    for (const auto& [band, errors] : errorsByBand) {
        if (errors.size() < kLeastSegments) continue;
        ++bandsMeasured;
        EXPECT_LT(Median(errors), kMostMedianError)
            << "latitudes " << band * kBandWidth << " to " << std::min(90.0, (band + 1) * kBandWidth) << ", "
            << errors.size()
            << " steps";
    }
    EXPECT_GE(bandsMeasured, 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, GeographicRenderTest,
                         ::testing::Values(TGeoFileRow{"LonLatCurrents", geo_fixture::WriteLonLatCurrents},
                                           TGeoFileRow{"RotatedRoms", geo_fixture::WriteRotatedRoms},
                                           TGeoFileRow{"LambertWrf", geo_fixture::WriteLambertWrf},
                                           TGeoFileRow{"NemoLike", geo_fixture::WriteNemoLike},
                                           TGeoFileRow{"LonLatCurrentsEuler", geo_fixture::WriteLonLatCurrents, "euler"},
                                           TGeoFileRow{"NemoLikeEuler", geo_fixture::WriteNemoLike, "euler"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A uniform north-eastward flow of 1 m/s each way at 60 N covers twice as
// many degrees of longitude as of latitude: arrows rise at atan(1/2) on the
// plane, north up, not at 45 degrees.
TEST(GeographicArrows, PointAlongThePlane) {
    TScratchFolder folder;
    TNcFileContents contents;
    contents.Dims = {{"lat", 5}, {"lon", 5}};
    contents.Add("lat", {"lat"}, {62, 61, 60, 59, 58}, {{"units", "degrees_north"}});
    contents.Add("lon", {"lon"}, {0, 1, 2, 3, 4}, {{"units", "degrees_east"}});
    const std::vector<double> ones(25, 1.0);
    contents.Add("u", {"lat", "lon"}, ones, {{"standard_name", "eastward_wind"}});
    contents.Add("v", {"lat", "lon"}, ones, {{"standard_name", "northward_wind"}});
    const std::string file = folder.File("wind.nc"), frame = folder.File("arrows.png");
    WriteNetCDF(file, contents);
    std::ostringstream out, err;
    ASSERT_EQ(RunBatchCommand(ParseCommandLine({"render", FromFileName(file), "-o", FromFileName(frame), "--mode",
                                                "arrows", "--fixed-arrows", "--size", "300x300"}),
                              out, err),
              kExitSuccess)
        << err.str();
    const QImage image(FromFileName(frame));
    // Second moments of the black pixels about the centres of their arrow
    // areas (20 pixels square, the default): their main axis is the shafts'.
    constexpr int kArea = 20;
    double xx = 0, yy = 0, xy = 0;
    int black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != 0xFF000000) continue;
            const double dx = x % kArea - kArea / 2, dy = y % kArea - kArea / 2;
            xx += dx * dx;
            yy += dy * dy;
            xy += dx * dy;
            ++black;
        }
    ASSERT_GT(black, 100);
    const double rising = -0.5 * std::atan2(2 * xy, xx - yy) / geo_fixture::kDegree;  // frame y runs down
    EXPECT_NEAR(rising, std::atan(0.5) / geo_fixture::kDegree, 3.0);
}

}  // namespace
