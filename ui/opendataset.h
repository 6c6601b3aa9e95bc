#pragma once
// The modal dialog in which the user chooses a data set: one grid file (loaded
// as soon as it is picked), the byte-order and axis-swap options, and the
// timestep files, which are found beside the grid file by name. The dialog
// ends with Ok as soon as the search finds any; the main window then reads
// FGrid, the two boxes and the captions of DataFileList.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataset/datasource.h"
#include "dataset/netcdf.h"
#include "dataset/vis.h"
#include "ui/filenames.h"
#include "ui/velocitydialog.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TOpenDataSetDialog : public QDialog {
    Q_OBJECT

public:
    // Asks for a grid file; returns its path, or an empty text for Cancel.
    using TFileChooser = std::function<QString(QWidget* parent)>;
    // Asks for one grid file or several NetCDF files; empty for Cancel.
    using TFilesChooser = std::function<QStringList(QWidget* parent)>;

    explicit TOpenDataSetDialog(QWidget* owner = nullptr);

    // Event handlers of the buttons.
    void BitBtn1Click();  // Browse
    void BitBtn2Click();  // Automatic
    void BitBtn4Click();  // Clear
    void OkClick();  // ends with Ok once a grid is loaded; does nothing before
    // Enter in GridFileEdit: loads the typed grid file as Browse does.
    void GridFileEditReturn();
    // Loads the grid file, shows its path and searches its timestep files,
    // ending the dialog with Ok when there are any. A NetCDF file is opened
    // as a whole and ends the dialog with Ok.
    void LoadGridFile(const QString& path);
    // Several NetCDF files (or patterns) as one data set, opened with
    // FNetCDFOptions; one file as LoadGridFile does.
    void LoadGridFiles(const QStringList& paths);
    bool HasGrid() const;
    void Button2Click();  // Cancel

    // The captions of DataFileList, first to last: the timestep file names.
    std::vector<std::string> FileNames() const;
    // The chosen data set: the NetCDF file Browse opened, or else the grid
    // of the last Browse with the files of DataFileList and the two options.
    std::shared_ptr<const TDataSource> DataSource() const;

    // The grid of the last successful Browse; all zero before it.
    TGridData FGrid;
    QString FGridFile;  // the path FGrid was loaded from
    QStringList FGridFiles;  // every file of the data set, FGridFile first
    // Where the file chooser starts; empty: the platform's choice.
    QString FBrowseFolder;

    // How Browse asks for the grid file, when set; otherwise
    // FChooseGridFiles asks, the platform's open-file dialog unless replaced.
    TFileChooser FChooseGridFile;
    TFilesChooser FChooseGridFiles;

    // A NetCDF file chosen with Browse, opened with FNetCDFOptions; its
    // velocity is asked for with FChooseVelocity when the file leaves it
    // open and the options name none.
    std::shared_ptr<const TDataSource> FSource;
    TNetCDFOptions FNetCDFOptions;
    TVelocityChooser FChooseVelocity;

    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* GridFileEdit = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QCheckBox* ReverseBox = nullptr;
    QCheckBox* HurricaneBox = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QTreeWidget* DataFileList = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void LayOutControls();
    // Browse on a NetCDF file: opens it, lists its timesteps and ends with Ok.
    void OpenNetCDF(const QString& path);
    // The options a NetCDF file is opened with: FNetCDFOptions, with the
    // velocity asked for when they name none and the file leaves it open
    // (with onlyAmongPairs, only when it offers pairs to choose from);
    // nullopt when the question is cancelled.
    std::optional<TNetCDFOptions> ChooseOptions(const QString& path, bool onlyAmongPairs);
    // Takes an opened NetCDF data set of these files: lists its timesteps
    // and ends with Ok.
    void TakeNetCDF(const QStringList& paths, std::shared_ptr<const TDataSource> source);

    bool FPlaced = false;  // designed outer size applied
};

// The platform's open-file dialog for a grid file or several NetCDF files:
// data sets first, then grid files, NetCDF files and all files as filters,
// starting in folder (empty: the platform's choice), ".gri" added to a name
// typed without extension.
QStringList ChooseGridFilesWithDialog(QWidget* parent, const QString& folder = {});
