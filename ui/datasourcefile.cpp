#include "ui/datasourcefile.h"

#include <QDir>
#include <QFileInfo>

#include <string>
#include <vector>

#include "dataset/longitudewrap.h"
#include "dataset/netcdf_series.h"
#include "geometry/error.h"
#include "dataset/timestepfiles.h"
#include "ui/filenames.h"

namespace {

void RefuseFileOptions(bool Reverse, bool Hurricane, const std::string& fileName) {
    // The library reads every byte order and axis layout itself.
    if (Reverse || Hurricane)
        throw EQuorvelError("Reversed byte order and swapped axes apply to grid files, not to "
                            "the NetCDF file " + fileName);
}

bool HoldsWildcard(const QString& name) {
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')) ||
           name.contains(QLatin1Char('['));
}

}  // namespace

std::shared_ptr<const TDataSource> OpenDataSourceFile(const QString& path, bool Reverse,
                                                      bool Hurricane, const TNetCDFOptions& netcdf) {
    const std::string fileName = ToFileName(path);
    if (IsNetCDFFile(fileName)) {
        RefuseFileOptions(Reverse, Hurricane, fileName);
        return WrapLongitudes(TNetCDFSource::Open(fileName, netcdf));
    }
    TGridData grid = LoadGrid(fileName, Reverse, Hurricane);
    std::vector<std::string> files;
    for (const TTimestepFile& file : FindTimestepFiles(fileName, PlatformFileNameText()))
        files.push_back(file.Path);
    return WrapLongitudes(std::make_shared<TFileDataSource>(fileName, std::move(grid), std::move(files),
                                                            Reverse, Hurricane));
}

std::shared_ptr<const TDataSource> OpenDataSourceFiles(const QStringList& paths, bool Reverse,
                                                       bool Hurricane, const TNetCDFOptions& netcdf) {
    const QStringList files = ExpandFilePatterns(paths);
    if (files.size() == 1) return OpenDataSourceFile(files.constFirst(), Reverse, Hurricane, netcdf);
    std::vector<std::string> fileNames;
    for (const QString& file : files) {
        const std::string fileName = ToFileName(file);
        if (!IsNetCDFFile(fileName))
            throw EQuorvelError("Several files make one data set only when they are all NetCDF files; " +
                                fileName + " is not one");
        RefuseFileOptions(Reverse, Hurricane, fileName);
        fileNames.push_back(fileName);
    }
    return WrapLongitudes(TNetCDFSeries::Open(fileNames, netcdf));
}

QStringList ExpandFilePatterns(const QStringList& names) {
    QStringList files;
    for (const QString& name : names) {
        if (!HoldsWildcard(name) || QFileInfo::exists(name)) {
            files.append(name);
            continue;
        }
        const QFileInfo pattern(name);
        const QDir folder = pattern.dir();
        const QStringList matches =
            folder.entryList({pattern.fileName()}, QDir::Files | QDir::Readable, QDir::Name);
        if (matches.isEmpty()) throw EQuorvelError("No file matches " + ToFileName(name));
        for (const QString& match : matches)
            files.append(pattern.path() == QLatin1String(".") && !name.startsWith(QLatin1String("./"))
                             ? match
                             : folder.filePath(match));
    }
    return files;
}
