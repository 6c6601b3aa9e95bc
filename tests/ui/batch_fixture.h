#pragma once
// The fixture of the command-line tests that run render and capture: a small
// gyre data set (24 x 12 points, three timesteps) in a scratch folder, and
// the command's output and error text of the latest run.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <sstream>
#include <string>

#include "tests/dataset/test_files.h"
#include "tools/fields.h"
#include "ui/commandline.h"
#include "ui/filenames.h"

// The gyre's options: 24 x 12 points, three timesteps.
inline TFieldOptions GyreOptions() {
    TFieldOptions options;
    options.DimX = 24;
    options.DimY = 12;
    options.Timesteps = 3;
    return options;
}

class TBatchCommandFixture : public ::testing::Test {
protected:
    TBatchCommandFixture() : TBatchCommandFixture(GyreOptions(), "gyre") {}
    // Another data set in place of the gyre.
    TBatchCommandFixture(const TFieldOptions& options, const std::string& base)
        : FGrid(WriteDataSet(options, FFolder.File(base))) {}

    int Run(const QStringList& arguments) {
        FOut.str({});
        FErr.str({});
        return RunBatchCommand(ParseCommandLine(arguments), FOut, FErr);
    }

    QString Grid() const { return FromFileName(FGrid); }
    QString File(const std::string& name) const { return FromFileName(FFolder.File(name)); }

    TScratchFolder FFolder;
    std::string FGrid;
    std::ostringstream FOut;
    std::ostringstream FErr;
};
