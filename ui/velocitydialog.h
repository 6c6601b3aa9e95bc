#pragma once
// The small dialog that asks which variables of a NetCDF file hold the
// velocity, in which group and on which vertical level, when the file
// leaves it open: several candidate pairs, none found by name, several
// groups, or more than one level.

#include <QDialog>

#include <functional>
#include <optional>

#include "dataset/netcdf.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QSpinBox;

class TVelocityDialog : public QDialog {
    Q_OBJECT

public:
    // Offers contents' variables, starting from preset's choice where it
    // names one, else from the first pair the file suggests.
    TVelocityDialog(const QString& fileName, const TNetCDFContents& contents,
                    const TNetCDFOptions& preset, QWidget* parent = nullptr);

    // The options with the chosen group, u, v and level; the fields stay as preset.
    TNetCDFOptions Choice() const;

    QComboBox* GroupBox = nullptr;  // only for a file of several groups
    QComboBox* UBox = nullptr;
    QComboBox* VBox = nullptr;
    QSpinBox* LevelBox = nullptr;
    QLabel* LevelName = nullptr;    // the chosen level's coordinate, "depth 0.5 m"
    QDialogButtonBox* Buttons = nullptr;

private:
    // The variables of FContents' group in the two boxes, u and v chosen
    // from the preset or the first pair.
    void FillVariables(const TNetCDFOptions& preset);
    // The level range follows the chosen u's vertical dimension; a new u
    // starts at its level nearest the surface.
    void UpdateLevels();
    void UpdateLevelName();
    // Lists the variables of another group of the file.
    void ShowGroup(const QString& group);

    QString FFileName;
    TNetCDFContents FContents;
    TNetCDFOptions FPreset;
};

// Asks for the velocity of a NetCDF file; nullopt on Cancel.
using TVelocityChooser = std::function<std::optional<TNetCDFOptions>(
    QWidget* parent, const QString& fileName, const TNetCDFContents& contents,
    const TNetCDFOptions& preset)>;

// Runs TVelocityDialog modally.
std::optional<TNetCDFOptions> ChooseVelocityWithDialog(QWidget* parent, const QString& fileName,
                                                       const TNetCDFContents& contents,
                                                       const TNetCDFOptions& preset);
