#pragma once
// The small dialog that asks which variables of a NetCDF file hold the
// velocity, and on which vertical level, when the file leaves it open:
// several candidate pairs, none found by name, or more than one level.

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

    // The options with the chosen u, v and level; the fields stay as preset.
    TNetCDFOptions Choice() const;

    QComboBox* UBox = nullptr;
    QComboBox* VBox = nullptr;
    QSpinBox* LevelBox = nullptr;
    QDialogButtonBox* Buttons = nullptr;

private:
    // The level range follows the chosen u's vertical dimension.
    void UpdateLevels();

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
