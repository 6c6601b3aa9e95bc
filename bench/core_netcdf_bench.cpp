// Reading one timestep from a NetCDF file (three float variables on a
// 2048 x 2048 lon/lat grid, the same 80 MB a timestep file of our own holds)
// against the library's own read and against loading our own timestep file
// written from it; and one timestep of
// five compressed float variables on a 4096 x 2048 grid against the floor
// the library sets, each variable read with nc_get_vara_float into one buffer.

#include <benchmark/benchmark.h>

#include <netcdf.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "dataset/gridwriter.h"
#include "dataset/netcdf.h"

namespace {

// Compares two routes to the same timestep: reading it from a NetCDF file through TNetCDFSource,
// and loading it with LoadDataSet after ConvertDataSource has written it to files of its own. Both
// start from one generated NetCDF file, made on first use, and do the opening and converting
// before the timed loop.
constexpr std::size_t kSide = 2048;
constexpr std::size_t kTimesteps = 2;

std::string TempFile(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// A file of the given format with the dimensions time (unlimited), lat and
// lon and a float coordinate variable of each axis, still defining.
struct TLonLatFile {
    int Id = 0, Time = 0, Lat = 0, Lon = 0, LatVar = 0, LonVar = 0;
};
TLonLatFile CreateLonLatFile(const std::string& file, int format, std::size_t lats, std::size_t lons) {
    TLonLatFile made;
    nc_create(file.c_str(), NC_CLOBBER | format, &made.Id);
    nc_def_dim(made.Id, "time", NC_UNLIMITED, &made.Time);
    nc_def_dim(made.Id, "lat", lats, &made.Lat);
    nc_def_dim(made.Id, "lon", lons, &made.Lon);
    nc_def_var(made.Id, "lat", NC_FLOAT, 1, &made.Lat, &made.LatVar);
    nc_def_var(made.Id, "lon", NC_FLOAT, 1, &made.Lon, &made.LonVar);
    return made;
}

// Written once per run with the library's writing calls.
const std::string& LargeNetCDFFile() {
    static const std::string path = [] {
        const std::string file = TempFile("quorvel-bench-large.nc");
        const TLonLatFile made = CreateLonLatFile(file, NC_64BIT_OFFSET, kSide, kSide);
        const int id = made.Id, latVar = made.LatVar, lonVar = made.LonVar;
        const int dims[] = {made.Time, made.Lat, made.Lon};
        int fields[3] = {};
        const char* names[] = {"u", "v", "temp"};
        for (int k = 0; k < 3; ++k) nc_def_var(id, names[k], NC_FLOAT, 3, dims, &fields[k]);
        nc_enddef(id);
        std::vector<float> axis(kSide), values(kSide * kSide);
        for (std::size_t k = 0; k < kSide; ++k) axis[k] = 0.01f * static_cast<float>(k);
        nc_put_var_float(id, latVar, axis.data());
        nc_put_var_float(id, lonVar, axis.data());
        for (std::size_t t = 0; t < kTimesteps; ++t) {
            for (std::size_t k = 0; k < values.size(); ++k) values[k] = std::sin(0.001f * static_cast<float>(k + t));
            const std::size_t start[] = {t, 0, 0}, count[] = {1, kSide, kSide};
            for (int field : fields) nc_put_vara_float(id, field, start, count, values.data());
        }
        nc_close(id);
        return file;
    }();
    return path;
}

void BM_NetCDFLoadTimestep(benchmark::State& state) {
    const auto source = TNetCDFSource::Open(LargeNetCDFFile());
    for (auto _ : state) {
        TDataSet data = source->LoadTimestep(1);
        benchmark::DoNotOptimize(data.Values());
    }
    state.SetBytesProcessed(state.iterations() * TimestepFileSize(source->Grid()));
}
BENCHMARK(BM_NetCDFLoadTimestep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// What the library itself takes for that timestep: each variable read
// with nc_get_vara_float into one buffer.
void BM_NetCDFTimestepFloor(benchmark::State& state) {
    int id = 0;
    nc_open(LargeNetCDFFile().c_str(), NC_NOWRITE, &id);
    std::vector<float> buffer(kSide * kSide);
    for (auto _ : state)
        for (const char* name : {"u", "v", "temp"}) {
            int var = 0;
            nc_inq_varid(id, name, &var);
            const std::size_t start[] = {1, 0, 0}, count[] = {1, kSide, kSide};
            nc_get_vara_float(id, var, start, count, buffer.data());
            benchmark::DoNotOptimize(buffer.data());
        }
    nc_close(id);
}
BENCHMARK(BM_NetCDFTimestepFloor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The same timestep converted to our own files and loaded from there.
void BM_ConvertedLoadDataSet(benchmark::State& state) {
    const auto source = TNetCDFSource::Open(LargeNetCDFFile());
    const std::string gridFile = TempFile("quorvel-bench-converted.gri");
    const std::vector<std::string> files = ConvertDataSource(*source, gridFile);
    for (auto _ : state) {
        // Index 1 is the timestep BM_NetCDFLoadTimestep loads as well, so both handle the same
        // values.
        TDataSet data = LoadDataSet(files[1], source->Grid(), false, false);
        benchmark::DoNotOptimize(data.Values());
    }
    state.SetBytesProcessed(state.iterations() * TimestepFileSize(source->Grid()));
}
BENCHMARK(BM_ConvertedLoadDataSet)->Unit(benchmark::kMillisecond);

// Five float variables on 4096 x 2048 points, netCDF-4 with chunks of
// 512 x 512 points of one timestep, compressed at deflate level 1.
constexpr std::size_t kWideX = 4096, kWideY = 2048, kWideTimesteps = 3, kWideChunk = 512;
const char* const kWideNames[] = {"u", "v", "temp", "salt", "ssh"};

const std::string& CompressedNetCDFFile() {
    static const std::string path = [] {
        const std::string file = TempFile("quorvel-bench-compressed.nc");
        const TLonLatFile made = CreateLonLatFile(file, NC_NETCDF4, kWideY, kWideX);
        const int id = made.Id, latVar = made.LatVar, lonVar = made.LonVar;
        const int dims[] = {made.Time, made.Lat, made.Lon};
        const std::size_t chunks[] = {1, kWideChunk, kWideChunk};
        std::vector<int> fields;
        for (const char* name : kWideNames) {
            int field = 0;
            nc_def_var(id, name, NC_FLOAT, 3, dims, &field);
            nc_def_var_chunking(id, field, NC_CHUNKED, chunks);
            nc_def_var_deflate(id, field, 0, 1, 1);
            fields.push_back(field);
        }
        nc_enddef(id);
        std::vector<float> lats(kWideY), lons(kWideX), values(kWideX * kWideY);
        for (std::size_t k = 0; k < kWideY; ++k) lats[k] = 0.01f * static_cast<float>(k);
        for (std::size_t k = 0; k < kWideX; ++k) lons[k] = 0.01f * static_cast<float>(k);
        nc_put_var_float(id, latVar, lats.data());
        nc_put_var_float(id, lonVar, lons.data());
        for (std::size_t t = 0; t < kWideTimesteps; ++t)
            for (std::size_t f = 0; f < fields.size(); ++f) {
                for (std::size_t k = 0; k < values.size(); ++k)
                    values[k] = std::sin(0.001f * static_cast<float>(k + 7 * t + 13 * f));
                const std::size_t start[] = {t, 0, 0}, count[] = {1, kWideY, kWideX};
                nc_put_vara_float(id, fields[f], start, count, values.data());
            }
        nc_close(id);
        return file;
    }();
    return path;
}

// Both step through the timesteps, as a series is played: reading one
// timestep over and over would be served from the chunk cache once that
// holds a timestep, and so time no decompression at all.
std::size_t NextTimestep(std::size_t& t, std::size_t timesteps) { return t++ % timesteps; }

void CompressedTimestepFloor(benchmark::State& state) {
    int id = 0;
    nc_open(CompressedNetCDFFile().c_str(), NC_NOWRITE, &id);
    std::vector<float> buffer(kWideX * kWideY);
    std::size_t t = 0;
    for (auto _ : state) {
        const std::size_t start[] = {NextTimestep(t, kWideTimesteps), 0, 0}, count[] = {1, kWideY, kWideX};
        for (const char* name : kWideNames) {
            int var = 0;
            nc_inq_varid(id, name, &var);
            nc_get_vara_float(id, var, start, count, buffer.data());
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    nc_close(id);
    state.SetLabel("5 variables of 4096 x 2048, nc_get_vara_float");
}
// CPU time counts every thread of the process, wall time the one that waits.
BENCHMARK(CompressedTimestepFloor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void CompressedTimestepLoad(benchmark::State& state) {
    TNetCDFOptions options;
    options.Fields = std::vector<std::string>{"temp", "salt", "ssh"};
    const auto source = TNetCDFSource::Open(CompressedNetCDFFile(), options);
    std::size_t t = 0;
    for (auto _ : state) {
        TDataSet data = source->LoadTimestep(NextTimestep(t, kWideTimesteps));
        benchmark::DoNotOptimize(data.Values());
    }
    state.SetLabel("5 variables of 4096 x 2048, LoadTimestep");
}
BENCHMARK(CompressedTimestepLoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
