#pragma once
// The NetCDF test files, written from tests/dataset/netcdf/*.cdl by ncgen
// when the tests build, and the options they are opened with.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dataset/netcdf.h"

inline std::string NetCDFTestFile(const std::string& name) {
    return std::string(QUORVEL_NETCDF_TEST_DIR) + "/" + name + ".nc";
}

inline TNetCDFOptions Velocity(const std::string& u, const std::string& v, std::optional<int> level = std::nullopt) {
    TNetCDFOptions options;
    options.U = u;
    options.V = v;
    options.Level = level;
    return options;
}

inline TNetCDFOptions AtLevel(int level) {
    return Velocity("", "", level);
}

inline TNetCDFOptions WithFields(std::vector<std::string> fields) {
    TNetCDFOptions options;
    options.Fields = std::move(fields);
    return options;
}
