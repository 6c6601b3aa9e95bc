#pragma once
// The main window: a multi-document frame whose left panel shows a summary of
// the open data set, its options and the timestep track bar, and whose client
// area holds the visualisation windows. Its state (the data set, the timestep
// chosen with the track bar, playback) lives in a TSession (view/session.h):
// the window turns its controls' input into the session's commands, sets its
// controls from the session in UpdateMenus, hands every new timestep to all
// windows, opens data sets through the open-dataset dialog and captures the
// timeline as numbered frames.

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataset/netcdf.h"
#include "ui/settings.h"
#include "ui/velocitydialog.h"
#include "view/session.h"

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QSplitter;
class TOpenDataSetDialog;
class TPlayback;
class TQuorvelForm;

// Where File > Capture Video To… writes its images.
struct TCaptureTarget {
    QString Folder;
    bool Png = false;    // PNG instead of BMP
    bool Video = false;  // one MP4 video, video.mp4, instead of images
};

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // Runs the open-dataset dialog modally and returns its result
    // (QDialog::Accepted for Ok); exec() unless replaced.
    using TDialogRunner = std::function<int(TOpenDataSetDialog& dialog)>;
    // Asks for a capture folder and format; nullopt on Cancel.
    using TCaptureTargetChooser = std::function<std::optional<TCaptureTarget>(QWidget* parent)>;
    // Asks for a folder; empty on Cancel.
    using TFolderChooser = std::function<QString(QWidget* parent)>;
    // Asks for the file to export streamlines to; empty on Cancel.
    using TExportFileChooser = std::function<QString(QWidget* parent)>;

    explicit TForm1(QWidget* parent = nullptr);  // runs FormCreate
    ~TForm1() override;

    void FormCreate();
    void FormClose();

    // The data set, the timestep chosen and playback; its commands update
    // this window and its visualisation windows.
    TSession& Session() { return FSession; }
    const TSession& Session() const { return FSession; }

    // How the window asks the user; each replaces a platform dialog.
    void SetDialogRunner(TDialogRunner run) { FRunDialog = std::move(run); }
    // How the dialogs this window opens ask for a NetCDF file's velocity;
    // empty: the dialog's own choice.
    void SetVelocityChooser(TVelocityChooser choose) { FChooseVelocity = std::move(choose); }
    void SetCaptureTargetChooser(TCaptureTargetChooser choose) { FChooseCaptureTarget = std::move(choose); }
    // Asked by Capture Video when its folder cannot be written (an installed
    // program's folder); the folder chosen is kept for later captures.
    void SetCaptureFolderChooser(TFolderChooser choose) { FChooseCaptureFolder = std::move(choose); }
    void SetExportFileChooser(TExportFileChooser choose) { FChooseExportFile = std::move(choose); }
    // The first window opened grows the main window to show it whole, within
    // the screen's available area (set at program start).
    void FitFirstViewToScreen() { FFitFirstView = true; }

    // "&Open Dataset": runs a new dialog and takes over its data set on Ok.
    void OpenDataSetExecute();
    // Opens the grid file path as the dialog's Browse and Automatic would:
    // on timestep files found, the data set is taken over at once; otherwise
    // the dialog is run with that grid loaded. A grid that fails to load
    // raises its error and changes nothing. A NetCDF file is opened with
    // the velocity, fields and level of netcdf.
    void OpenGridFile(const QString& path, bool Reverse, bool Hurricane,
                      const TNetCDFOptions& netcdf = {});
    // Several NetCDF files (or patterns) as one data set; one file as above.
    void OpenGridFiles(const QStringList& paths, bool Reverse, bool Hurricane,
                       const TNetCDFOptions& netcdf = {});
    void NewWindow1Click();
    // The track bar's change: the session moves to its position, loading
    // that timestep for every window; a failing load raises.
    void TimebarChange();
    void cascade1Click();
    void SetWindowTo640x4801Click();
    void SetWindowTo800x6001Click();
    void SetWindowTo1024x7681Click();
    // Steps the track bar from its minimum to its maximum and saves the
    // window as shown at every position (see CaptureFolder).
    void CaptureVideo1Click();
    // Asks for a folder and a format, then captures as Capture Video does.
    void CaptureVideoTo1Click();
    // Asks for a .csv or .vtk file and writes the streamlines the active
    // visualisation window shows into it; the status bar then says where.
    // Raises, with nothing written, when that window shows no streamlines.
    void ExportStreamlines1Click();

    // Gives a view the outer size, growing the main window for it as far as
    // the screen allows; the view stays inside the visible client area.
    void ResizeView(TQuorvelForm& form, QSize outer);

    // Remembers recent data sets, the Browse folder and the geometry in
    // settings from now on, after taking over what they hold; without a call
    // (or with --no-settings) nothing is read or written.
    void UseSettings(std::unique_ptr<TSettings> settings);
    const QList<TRecentDataSet>& RecentDataSets() const { return FRecent; }

    // Playback of the timesteps through every window.
    TPlayback* Playback() const { return FPlayback; }

    // The visualisation windows in the client area, in creation order.
    QList<TQuorvelForm*> ChildForms() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the frames of a capture go and what the capture says about them.
    struct TTimelineSink {
        std::function<void(const QImage& frame, int position)> Save;
        std::function<void()> Finish;  // may be empty
        std::function<QString(int written, int total)> Where;
        std::function<QString(int written, int total)> Cancelled;
    };

    void CreateControls();
    void CreateActions();
    void CreateMenus();
    void LayOutPanel();
    // Sets the controls from the session: the options' check marks, the
    // track bar's range and position, the time label, the Play button and
    // "&New Window".
    void UpdateMenus();
    // The session's change notification.
    void SessionChanged(TSession::TChange change);
    // Steps 2 to 8 of opening: grid, options, file list, track bar range,
    // summary, "&New Window", first window.
    void AdoptDataSet(const TOpenDataSetDialog& dialog);
    // The track bar's change notification: runs TimebarChange, reporting a failure.
    void TimebarMoved();
    void FillSummary();
    // Says in the status bar and on the summary which seams the first
    // window's grid survey joined.
    void ShowSeams(const TQuorvelForm& form);
    void UpdateTimeLabel();
    void CreatePlayback();
    // Steps the track bar through its range, saving one image per position
    // into folder with the suffix's format; the status bar then says where.
    void CaptureTimeline(const QString& folder, const QString& suffix);
    // The timeline as one video at the rate of the fps box.
    void CaptureTimelineVideo(const QString& path);
    // Steps the track bar through its range, handing each frame to sink.
    void StepTimeline(const TTimelineSink& sink);
    // Where the captured frames go: the folder chosen, or the executable's folder.
    QString CaptureFolder() const;
    // Export Streamlines of a window that shows pathlines or streaklines.
    void ExportParticleLines(const TQuorvelForm& form);
    // The visualisation window the window commands act on (the current
    // child, else the topmost); null when there is none.
    TQuorvelForm* ActiveForm() const;
    // Shows a view's probe text in the status bar (empty: clears it).
    void ShowProbe(const QString& text);
    // The date of the timestep the track bar shows, ISO 8601; empty when the
    // data set names none.
    std::string ShownDate() const;
    // Opens a recent data set; one whose grid file is gone is removed from
    // the list with a message.
    void OpenRecent(const TRecentDataSet& entry);
    void RememberDataSet(const TOpenDataSetDialog& dialog);
    void SetRecent(QList<TRecentDataSet> recent);
    void FillRecentMenu();
    // Grows the main window so that the visible client area holds outer,
    // within the screen's available area.
    void GrowClientAreaFor(QSize outer);
    // Cascades a new window from the active one, inside the client area's
    // visible part and no larger than that.
    void PlaceNewWindow(QMdiSubWindow* window, QMdiSubWindow* active);
    // Shows the active child's menus after "&Windows", and only those.
    void MergeChildMenus(QMdiSubWindow* activated);

    TSession FSession;
    TDialogRunner FRunDialog;
    TVelocityChooser FChooseVelocity;
    TCaptureTargetChooser FChooseCaptureTarget;
    TFolderChooser FChooseCaptureFolder;
    TExportFileChooser FChooseExportFile;
    bool FFitFirstView = false;

    QFrame* Panel1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QMdiArea* ClientArea = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* ReverseBox = nullptr;
    QCheckBox* HurricaneBox = nullptr;
    QSlider* Timebar = nullptr;
    QGroupBox* GroupBox3 = nullptr;  // "Playback"
    QLabel* TimeLabel = nullptr;     // "Timestep k of n, t = ..."
    QLabel* NotesLabel = nullptr;    // how the data set was read (TDataSource::Notes), one per line
    QPushButton* PlayButton = nullptr;
    QSpinBox* FpsBox = nullptr;
    QCheckBox* LoopBox = nullptr;

    QMenu* File1 = nullptr;
    QAction* OpenDataSet = nullptr;
    QMenu* Recent1 = nullptr;
    QAction* CaptureVideo1 = nullptr;
    QAction* CaptureVideoTo1 = nullptr;
    QAction* ExportStreamlines1 = nullptr;
    QAction* FileExit1 = nullptr;
    QMenu* Windows1 = nullptr;
    QAction* NewWindow1 = nullptr;
    QAction* cascade1 = nullptr;
    QAction* SetWindowTo640x4801 = nullptr;
    QAction* SetWindowTo800x6001 = nullptr;
    QAction* SetWindowTo1024x7681 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* KeysAndMouse1 = nullptr;
    QAction* About1 = nullptr;
    QAction* PlayPause1 = nullptr;  // Space

    QList<QPointer<QAction>> FMergedActions;  // child menu items now in the menu bar
    QPointer<QMdiSubWindow> FMergedWindow;    // the child they belong to
    bool FPlaced = false;                     // designed place and outer size applied
    bool FShowingSession = false;             // UpdateMenus moves the track bar: no command
    TPlayback* FPlayback = nullptr;
    std::unique_ptr<TSettings> FSettings;     // none: nothing remembered between runs
    QList<TRecentDataSet> FRecent;            // File > Recent, most recent first
};
