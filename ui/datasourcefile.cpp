#include "ui/datasourcefile.h"

#include <string>
#include <vector>

#include "dataset/longitudewrap.h"
#include "geometry/error.h"
#include "ui/opendataset.h"

std::shared_ptr<const TDataSource> OpenDataSourceFile(const QString& path, bool Reverse,
                                                      bool Hurricane, const TNetCDFOptions& netcdf) {
    const std::string fileName = ToFileName(path);
    if (IsNetCDFFile(fileName)) {
        // The library reads every byte order and axis layout itself.
        if (Reverse || Hurricane)
            throw EQuorvelError("Reversed byte order and swapped axes apply to grid files, not to "
                                "the NetCDF file " + fileName);
        return WrapLongitudes(TNetCDFSource::Open(fileName, netcdf));
    }
    TGridData grid = LoadGrid(fileName, Reverse, Hurricane);
    std::vector<std::string> files;
    for (const TTimestepFile& file : FindTimestepFiles(path)) files.push_back(ToFileName(file.Caption));
    return WrapLongitudes(std::make_shared<TFileDataSource>(fileName, std::move(grid), std::move(files),
                                                            Reverse, Hurricane));
}
