#pragma once
// Shared fixtures of the application shell tests: data sets written to a
// scratch folder, a main window whose open-dataset dialog is answered without
// a user, and messages taken instead of shown.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "tests/dataset/test_files.h"
#include "tools/fields.h"
#include "ui/main.h"
#include "ui/messages.h"
#include "ui/opendataset.h"

namespace shell_test {

// A small double gyre with one additional field: cheap to load and draw.
inline TFieldOptions SmallField(int32_t timesteps) {
    TFieldOptions options;
    options.DimX = 16;
    options.DimY = 8;
    options.Timesteps = timesteps;
    return options;
}

// The timestep file n of a data set written with WriteDataSet.
inline std::string TimestepPath(const std::string& gridPath, int n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%04d.dat", n);
    return gridPath.substr(0, gridPath.size() - 4) + suffix;
}

// The main window's control or action of that designer name; a test of a
// missing one fails (the exception ends the test with its message). The
// visualisation windows inside the client area carry designer names of their
// own (their legend's Label1 ... Label4), so their controls are passed over.
template <class T>
T* Control(const QObject& owner, const char* name) {
    const auto insideSubWindow = [&owner](const QObject* object) {
        for (const QObject* up = object->parent(); up && up != &owner; up = up->parent())
            if (up->inherits("QMdiSubWindow")) return true;
        return false;
    };
    for (T* found : owner.findChildren<T*>(QString::fromLatin1(name)))
        if (!insideSubWindow(found)) return found;
    throw std::runtime_error(std::string("no control named ") + name);
}

inline bool SameValues(const TDataSet& a, const TDataSet& b) {
    return a.Length() == b.Length() && std::equal(a.Values(), a.Values() + a.Length(), b.Values());
}

// Collects the messages shown while it lives.
class TMessageLog {
public:
    TMessageLog() {
        FEarlier = SetMessagePresenter([this](const QString& text) { FMessages.append(text); });
    }
    ~TMessageLog() { SetMessagePresenter(std::move(FEarlier)); }
    const QStringList& Messages() const { return FMessages; }

private:
    QStringList FMessages;
    TMessagePresenter FEarlier;
};

// A main window on the screen (offscreen in tests) whose dialog runs answer
// Browse with the path given to Open and return the dialog's result.
class ShellTest : public ::testing::Test {
protected:
    ShellTest() {
        FForm.SetDialogRunner([this](TOpenDataSetDialog& dialog) {
            FDialogRuns += 1;
            if (FChosenPath.empty()) return static_cast<int>(QDialog::Rejected);
            const QString path = FromFileName(FChosenPath);
            dialog.FChooseGridFile = [path](QWidget*) { return path; };
            dialog.BitBtn1Click();
            // Ok is pressed when the search found nothing, as a user would.
            return static_cast<int>(QDialog::Accepted);
        });
        FForm.show();
    }

    // Writes options as base.gri with base0000.dat ... and returns the grid path.
    std::string WriteSet(const std::string& base, const TFieldOptions& options) {
        return WriteDataSet(options, FFolder.File(base));
    }

    // "&Open Dataset" with the grid file path chosen in the dialog.
    void Open(const std::string& gridPath) {
        FChosenPath = gridPath;
        FForm.OpenDataSetExecute();
    }

    std::string Path(const std::string& name) const { return FFolder.File(name); }

    TScratchFolder FFolder;
    TForm1 FForm;
    std::string FChosenPath;
    int FDialogRuns = 0;
};

}  // namespace shell_test
