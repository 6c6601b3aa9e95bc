#pragma once
// Readers of the streamline export files, written for the tests from the
// formats' definitions: a CSV table and legacy VTK polydata (ASCII). They
// read back what a tool like ParaView or a script would, and fail the test
// on anything malformed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "streamlines/ess.h"

namespace streamline_files {

struct TReadSample {
    float X = 0, Y = 0;
    std::string Status;  // CSV: the name; VTK: the number
    bool operator==(const TReadSample&) const = default;
};
using TReadLines = std::vector<std::vector<TReadSample>>;

inline float ReadFloat(const std::string& text) {
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    EXPECT_EQ(*end, '\0') << text;
    return value;
}

// Rows "line,sample,x,y,status" under the header; lines and samples must
// come in order from 0.
inline TReadLines ReadCsv(const std::string& text) {
    std::istringstream in(text);
    std::string row;
    std::getline(in, row);
    EXPECT_EQ(row, "line,sample,x,y,status");
    TReadLines lines;
    while (std::getline(in, row)) {
        std::vector<std::string> cells;
        std::istringstream fields(row);
        for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
        if (cells.size() != 5) {
            ADD_FAILURE() << "bad row: " << row;
            break;
        }
        const std::size_t line = std::stoul(cells[0]), sample = std::stoul(cells[1]);
        if (line == lines.size()) lines.emplace_back();
        EXPECT_EQ(line + 1, lines.size()) << row;
        EXPECT_EQ(sample, lines.back().size()) << row;
        lines.back().push_back({ReadFloat(cells[2]), ReadFloat(cells[3]), cells[4]});
    }
    return lines;
}

// POINTS, LINES and the POINT_DATA scalars "status" and "line"; every point
// belongs to exactly one line, in order, and its "line" scalar names it.
inline TReadLines ReadVtk(const std::string& text) {
    std::istringstream in(text);
    std::string header, title, encoding, dataset;
    std::getline(in, header);
    std::getline(in, title);
    std::getline(in, encoding);
    std::getline(in, dataset);
    EXPECT_EQ(header, "# vtk DataFile Version 3.0");
    EXPECT_EQ(encoding, "ASCII");
    EXPECT_EQ(dataset, "DATASET POLYDATA");
    std::string keyword, type;
    std::size_t pointCount = 0;
    in >> keyword >> pointCount >> type;
    EXPECT_EQ(keyword, "POINTS");
    EXPECT_EQ(type, "float");
    std::vector<TReadSample> points(pointCount);
    for (TReadSample& point : points) {
        std::string x, y, z;
        in >> x >> y >> z;
        point.X = ReadFloat(x);
        point.Y = ReadFloat(y);
        EXPECT_EQ(z, "0");
    }
    std::size_t lineCount = 0, size = 0;
    in >> keyword >> lineCount >> size;
    EXPECT_EQ(keyword, "LINES");
    EXPECT_EQ(size, lineCount + pointCount);
    TReadLines lines(lineCount);
    std::vector<std::size_t> lineOf;
    for (std::size_t n = 0; n < lineCount; ++n) {
        std::size_t count = 0;
        in >> count;
        for (std::size_t k = 0; k < count; ++k) {
            std::size_t index = 0;
            in >> index;
            EXPECT_EQ(index, lineOf.size());  // points in order, each once
            lineOf.push_back(n);
        }
    }
    EXPECT_EQ(lineOf.size(), pointCount);
    std::size_t dataCount = 0;
    in >> keyword >> dataCount;
    EXPECT_EQ(keyword, "POINT_DATA");
    EXPECT_EQ(dataCount, pointCount);
    for (const char* name : {"status", "line"}) {
        std::string scalars, scalarName, scalarType, components, table, tableName;
        in >> scalars >> scalarName >> scalarType >> components >> table >> tableName;
        EXPECT_EQ(scalars + " " + scalarName + " " + scalarType + " " + components,
                  std::string("SCALARS ") + name + " int 1");
        EXPECT_EQ(table + " " + tableName, "LOOKUP_TABLE default");
        for (std::size_t p = 0; p < pointCount; ++p) {
            std::string value;
            in >> value;
            if (std::string(name) == "status") points[p].Status = value;
            else EXPECT_EQ(value, std::to_string(p < lineOf.size() ? lineOf[p] : 0));
        }
    }
    EXPECT_TRUE(in.good() || in.eof());
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "");
    for (std::size_t p = 0; p < pointCount && p < lineOf.size(); ++p) lines[lineOf[p]].push_back(points[p]);
    return lines;
}

// The samples of engine as the readers give them back: CSV with the status
// named by statusName, VTK with its number.
template <class TStatusText>
TReadLines Expected(const TIntegrator& engine, TStatusText statusText) {
    TReadLines lines;
    for (std::size_t n = 0; n < engine.StreamlineCount(); ++n) {
        lines.emplace_back();
        for (const TStreamSample& sample : engine.Streamline(n))
            lines.back().push_back({sample.Pos.x, sample.Pos.y, statusText(sample.Status)});
    }
    return lines;
}

}  // namespace streamline_files
