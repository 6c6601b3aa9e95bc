#pragma once
// The NetCDF test files, written from tests/dataset/netcdf/*.cdl by ncgen
// when the tests build.

#include <string>

inline std::string NetCDFTestFile(const std::string& name) {
    return std::string(QUORVEL_NETCDF_TEST_DIR) + "/" + name + ".nc";
}
