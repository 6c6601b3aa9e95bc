#include "dataset/datasetinfo.h"

#include <sstream>
#include <vector>

#include "dataset/cells.h"
#include "dataset/netcdf.h"
#include "dataset/netcdf_series.h"

namespace {

// "name (long name, units)", leaving out what the file does not say.
std::string Described(const TNetCDFVariableInfo& variable) {
    std::string details = variable.LongName;
    if (!variable.Units.empty()) details += (details.empty() ? "" : ", ") + variable.Units;
    return details.empty() ? variable.Name : variable.Name + " (" + details + ")";
}

std::vector<std::string> FilesOf(const TDataSource& source) {
    const auto* series = dynamic_cast<const TNetCDFSeries*>(&source);
    if (!series) {
        if (const TNetCDFSource* single = FirstNetCDFSlice(source)) return single->Info().Files;
        return {source.FileName()};
    }
    std::vector<std::string> files;
    for (const auto& slice : series->Slices())
        for (const std::string& file : slice->Info().Files) files.push_back(file);
    return files;
}

void WriteNetCDF(const TNetCDFInfo& info, std::ostream& out) {
    out << (info.Curvilinear ? "curvilinear" : "rectilinear")
        << (info.Geographic ? ", geographic (longitude, latitude)" : "") << '\n';
    out << "Velocity: u = " << Described(info.U) << ", v = " << Described(info.V) << '\n';
    out << "Fields: " << info.Fields.size() << '\n';
    for (std::size_t k = 0; k < info.Fields.size(); ++k)
        out << "  " << k + 1 << ": " << Described(info.Fields[k]) << '\n';
    out << "Levels: " << info.Levels;
    if (!info.LevelDimension.empty()) out << " along " << info.LevelDimension << ", level " << info.Level << " read";
    out << '\n';
}

void WriteGridFile(const TDataSource& source, std::ostream& out) {
    out << (IsAxisAlignedRectilinear(source.Grid()) ? "rectilinear" : "curvilinear") << " (grid file)\n";
    out << "Velocity: u, v of the timestep files\n";
    const std::vector<std::string> fields = source.FieldNames();
    out << "Fields: " << fields.size() << '\n';
    for (std::size_t k = 0; k < fields.size(); ++k) out << "  " << k + 1 << ": " << fields[k] << '\n';
}

}  // namespace

std::string DescribeDataSet(const TDataSource& source) {
    std::ostringstream out;
    const std::vector<std::string> files = FilesOf(source);
    out << (files.size() == 1 ? "File: " : "Files: ") << files.front() << '\n';
    for (std::size_t k = 1; k < files.size(); ++k) out << "       " << files[k] << '\n';
    const TGridData& grid = source.Grid();
    out << "Grid: " << grid.DimX << " x " << grid.DimY << " points, ";
    if (const TNetCDFSource* slice = FirstNetCDFSlice(source))
        WriteNetCDF(slice->Info(), out);
    else
        WriteGridFile(source, out);
    // How the data set was read: the level, a rotation of the velocity,
    // coordinates made up.
    for (const std::string& note : source.Notes()) out << "Note: " << note << '\n';
    out << "Timesteps: " << source.TimestepCount() << '\n';
    for (std::size_t t = 0; t < source.TimestepCount(); ++t) out << "  " << t << ": " << source.TimestepLabel(t) << '\n';
    return out.str();
}
