#include "ui/main.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QPushButton>
#include <QProgressDialog>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QShowEvent>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "dataset/netcdf_series.h"
#include "ui/application.h"
#include "ui/capture.h"
#include "ui/filenames.h"
#include "ui/helpdialogs.h"
#include "ui/playback.h"
#include "ui/messages.h"
#include "ui/opendataset.h"
#include "ui/statusprobe.h"
#include "ui/streamlinefile.h"
#include "ui/videofile.h"
#include "ui/visform.h"
#include "ui/windowplacement.h"

namespace {

// The dropped files, when every one is a local file; none otherwise.
QStringList LocalFilesOf(const QList<QUrl>& urls) {
    QStringList files;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) return {};
        files.append(url.toLocalFile());
    }
    return files;
}

constexpr QPoint kDesignedPosition(198, 153);
constexpr QSize kDesignedOuterSize(783, 540);
constexpr int kPanelWidth = 185;
constexpr int kSplitterWidth = 8;
constexpr int kPanelMargin = 8;  // around the group boxes, and around the track bar
constexpr int kGroupBoxHeight = 113;
constexpr int kGroupBox2Top = 128;
constexpr int kTimebarTop = 72;
constexpr int kTimebarHeight = 33;
constexpr int kTimebarPageStep = 2;
constexpr int kCaptureAlignment = 8;  // frame sides are made multiples of this
constexpr int kGroupBox3Top = kGroupBox2Top + kGroupBoxHeight + kPanelMargin;
constexpr int kPlaybackRowHeight = 25;
constexpr int kPlayButtonWidth = 64;
constexpr int kFpsBoxWidth = 70;
constexpr int kTimeLabelTop = 20;
constexpr int kTimeLabelHeight = 30;  // two lines of a long label
constexpr int kPlayRowTop = kTimeLabelTop + kTimeLabelHeight + 4;
constexpr int kLoopRowTop = kPlayRowTop + kPlaybackRowHeight + 6;
constexpr int kGroupBox3Height = kLoopRowTop + 17 + kPanelMargin;
constexpr int kTimeSignificantDigits = 6;

const QString kPlayCaption = QStringLiteral("&Play");
const QString kPauseCaption = QStringLiteral("&Pause");

const QString kCaptureFinishedMessage = QStringLiteral("Timeline images created!");
// What the windows' pathlines and streaklines keep of the timesteps they
// read, so that Play reads each one once (see TimeSeriesOf).
constexpr std::size_t kKeptTimestepBytes = std::size_t{64} << 20;

// The smallest multiple of kCaptureAlignment not below length.
int AlignCaptureLength(int length) {
    // Width 783 leaves 7 and becomes 783 - 7 + 8 = 784; height 540 leaves 4 and becomes 544; a
    // multiple of 8 stays as it is. Lengths are expected not to be negative.
    const int remainder = length % kCaptureAlignment;
    return remainder == 0 ? length : length - remainder + kCaptureAlignment;
}

// Controls and actions carry their designer names, by which tests and
// style sheets find them.
template <class T>
T* Named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

// The labels lie in no layout, so they are placed and sized by hand; whoever changes a caption has
// to call adjustSize again, as FillSummary does.
QLabel* AddLabel(QWidget* parent, const QString& caption, int left, int top) {
    auto* label = new QLabel(caption, parent);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QCheckBox* AddDisplayBox(QWidget* parent, const QString& caption, QRect area) {
    auto* box = new QCheckBox(caption, parent);
    // A caption in a face wider than the designed one would be cut short.
    box->setGeometry(area.adjusted(0, 0, std::max(0, box->sizeHint().width() - area.width()), 0));
    box->setEnabled(false);  // shows the data set's option, set by opening a data set
    return box;
}

// "Timestep Delta" shows the stored 32-bit value widened, with 15 significant
// digits and the user's decimal separator: 0.1 reads 0.100000001490116.
QString FormatTimestepDelta(float delta) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<double>(delta), 'g', 15);
}

// Asks for a folder, then for BMP or PNG.
std::optional<TCaptureTarget> ChooseCaptureTargetWithDialogs(QWidget* parent) {
    const QString folder = QFileDialog::getExistingDirectory(parent, QStringLiteral("Capture Video To"));
    if (folder.isEmpty()) return std::nullopt;
    bool chosen = false;
    const QString format = QInputDialog::getItem(parent, QStringLiteral("Capture Video To"),
                                                 QStringLiteral("Image format:"),
                                                 {QStringLiteral("BMP"), QStringLiteral("PNG"),
                                                  QStringLiteral("MP4 video")},
                                                 0, false, &chosen);
    if (!chosen) return std::nullopt;
    return TCaptureTarget{folder, format == QLatin1String("PNG"), format.startsWith(QLatin1String("MP4"))};
}

QString ChooseCaptureFolderWithDialog(QWidget* parent) {
    return QFileDialog::getExistingDirectory(
        parent, QStringLiteral("The program's folder cannot be written: capture the timeline to"));
}

// True when files can be made in folder.
bool IsWritableFolder(const std::string& name) {
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && ::access(name.c_str(), W_OK) == 0;
}

// Asks for a file name; the filter's suffix is added to a name without one.
QString ChooseExportFileWithDialog(QWidget* parent) {
    QString filter;
    QString name = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Export Streamlines"), QString(),
        QStringLiteral("CSV table (*.csv);;VTK polydata (*.vtk)"), &filter);
    // Only a name without any suffix is completed: "flow" becomes "flow.vtk" under the VTK filter
    // and "flow.csv" otherwise, while "flow.v2" stays as typed. An empty name means the user
    // cancelled and is passed on.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += filter.contains(QLatin1String("*.vtk")) ? QStringLiteral(".vtk") : QStringLiteral(".csv");
    return name;
}

// Climbs from the form itself through its parents to the first sub-window; null when the form
// stands in none.
QMdiSubWindow* SubWindowOf(QWidget* form) {
    for (QWidget* widget = form; widget; widget = widget->parentWidget())
        if (auto* window = qobject_cast<QMdiSubWindow*>(widget)) return window;
    return nullptr;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent),
      FSession(kKeptTimestepBytes),
      FRunDialog([](TOpenDataSetDialog& dialog) { return dialog.exec(); }),
      FChooseCaptureTarget(ChooseCaptureTargetWithDialogs),
      FChooseCaptureFolder(ChooseCaptureFolderWithDialog),
      FChooseExportFile(ChooseExportFileWithDialog) {
    FSession.SetProgramFolder(ToFileName(QCoreApplication::applicationDirPath()));
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvel - Exercise 2"));
    setFont(FormFont());
    setAcceptDrops(true);
    CreateControls();
    CreatePlayback();
    CreateActions();
    CreateMenus();
    FSession.Subscribe([this](TSession::TChange change) { SessionChanged(change); });
    statusBar();  // shows the menu items' status tips and the views' probe
    move(kDesignedPosition);
    SetOuterSize(this, kDesignedOuterSize);
    FormCreate();
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Later shows must leave the size the user has chosen, so the rest runs for the first one
    // only.
    if (FPlaced) return;
    FPlaced = true;
    // A geometry remembered from the last run stands as restored.
    if (FSettings && !FSettings->MainWindowGeometry().isEmpty()) return;
    // The frame's extent is known once the platform window exists: the
    // designed size is the outer one.
    SetOuterSize(this, kDesignedOuterSize);
}

TForm1::~TForm1() {
    FPlayback->Pause();  // no load may run on after the data set is gone
    // The windows refer to the session's file list, which goes before the
    // widgets do.
    disconnect(ClientArea, nullptr, this, nullptr);
    // Deleting a window can make the area report another active one; with the connection cut
    // above, MergeChildMenus cannot run in the middle of the teardown.
    qDeleteAll(ClientArea->subWindowList());
}

void TForm1::CreateControls() {
    Splitter1 = Named(new QSplitter(Qt::Horizontal, this), "Splitter1");
    Splitter1->setHandleWidth(kSplitterWidth);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setOpaqueResize(true);
    setCentralWidget(Splitter1);

    Panel1 = Named(new QFrame(Splitter1), "Panel1");
    Panel1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Panel1->installEventFilter(this);
    ClientArea = Named(new QMdiArea(Splitter1), "ClientArea");
    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(ClientArea);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({kPanelWidth, kDesignedOuterSize.width() - kPanelWidth - kSplitterWidth});

    GroupBox1 = Named(new QGroupBox(QStringLiteral("Dataset"), Panel1), "GroupBox1");
    Label1 = Named(AddLabel(GroupBox1, QStringLiteral("Dimensions:"), 16, 24), "Label1");
    Label2 = Named(AddLabel(GroupBox1, QStringLiteral("Additional Data Fields:"), 16, 40), "Label2");
    Label3 = Named(AddLabel(GroupBox1, QStringLiteral("Expected Timesteps:"), 16, 56), "Label3");
    Label4 = Named(AddLabel(GroupBox1, QStringLiteral("Opened Timesteps:"), 16, 72), "Label4");
    Label5 = Named(AddLabel(GroupBox1, QStringLiteral("Timestep Delta:"), 16, 88), "Label5");

    GroupBox2 = Named(new QGroupBox(QStringLiteral("Options"), Panel1), "GroupBox2");
    ReverseBox =
        Named(AddDisplayBox(GroupBox2, QStringLiteral("Reverse Byte Order"), {16, 24, 121, 17}), "ReverseBox");
    HurricaneBox =
        Named(AddDisplayBox(GroupBox2, QStringLiteral("Hurricane-Hack"), {16, 48, 97, 17}), "HurricaneBox");
    Timebar = Named(new QSlider(Qt::Horizontal, GroupBox2), "Timebar");
    Timebar->setTickPosition(QSlider::TicksBelow);
    Timebar->setTickInterval(1);
    Timebar->setRange(0, TSession::kInitialMaximum);
    Timebar->setSingleStep(1);
    Timebar->setPageStep(kTimebarPageStep);
    // Qt reports only real changes: setting the position it already has is silent.
    connect(Timebar, &QSlider::valueChanged, this, &TForm1::TimebarMoved);

    GroupBox3 = Named(new QGroupBox(QStringLiteral("Playback"), Panel1), "GroupBox3");
    TimeLabel = Named(new QLabel(GroupBox3), "TimeLabel");
    TimeLabel->setWordWrap(true);
    PlayButton = Named(new QPushButton(kPlayCaption, GroupBox3), "PlayButton");
    FpsBox = Named(new QSpinBox(GroupBox3), "FpsBox");
    FpsBox->setRange(TSession::kSlowestFramesPerSecond, TSession::kFastestFramesPerSecond);
    FpsBox->setValue(FSession.FramesPerSecond());
    FpsBox->setSuffix(QStringLiteral(" fps"));
    FpsBox->setToolTip(QStringLiteral("Timesteps per second"));
    LoopBox = Named(new QCheckBox(QStringLiteral("Loop at the end"), GroupBox3), "LoopBox");
    LoopBox->setChecked(FSession.Loop());

    NotesLabel = Named(new QLabel(Panel1), "NotesLabel");
    NotesLabel->setWordWrap(true);
    NotesLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(ClientArea, &QMdiArea::subWindowActivated, this, &TForm1::MergeChildMenus);
    LayOutPanel();
}

void TForm1::CreatePlayback() {
    TPlayback::TSource source;
    source.Count = [this] { return static_cast<int>(std::min<std::size_t>(FSession.TimestepCount(), INT_MAX)); };
    source.Position = [this] { return FSession.Position(); };
    source.Next = [this](int position) { return FSession.NextPosition(position); };
    source.Key = [this](int position) { return FSession.Source()->FileName() + '#' + std::to_string(position); };
    source.LoaderFor = [this](int position) -> TPlayback::TLoader {
        // The worker shares the data source, which stays alive with it; the
        // sources load without changing anything of their own.
        return [dataSource = FSession.Source(), position] {
            return LoadMeasuredTimestep(*dataSource, static_cast<std::size_t>(position));
        };
    };
    source.Show = [this](int position, const TDataSet& data) { FSession.ShowTimestep(position, data); };
    FPlayback = new TPlayback(std::move(source), FSession.FramesPerSecond(), this);
    connect(FPlayback, &TPlayback::PlayingChanged, this, [this](bool playing) { FSession.SetPlaying(playing); });
    connect(PlayButton, &QPushButton::clicked, FPlayback, &TPlayback::Toggle);
    connect(FpsBox, &QSpinBox::valueChanged, this, [this](int rate) { FSession.SetFramesPerSecond(rate); });
    connect(LoopBox, &QCheckBox::toggled, this, [this](bool loop) { FSession.SetLoop(loop); });
}

void TForm1::UpdateMenus() {
    ReverseBox->setChecked(FSession.Reverse());
    HurricaneBox->setChecked(FSession.Hurricane());
    {
        // The session has moved already: the track bar only shows it.
        const QScopedValueRollback showing(FShowingSession, true);
        Timebar->setMaximum(FSession.Maximum());
        Timebar->setValue(FSession.Position());
    }
    UpdateTimeLabel();
    PlayButton->setText(FSession.Playing() ? kPauseCaption : kPlayCaption);
    FpsBox->setValue(FSession.FramesPerSecond());
    LoopBox->setChecked(FSession.Loop());
    NewWindow1->setEnabled(FSession.Source() != nullptr);
}

void TForm1::SessionChanged(TSession::TChange change) {
    if (change == TSession::TChange::DataSet) {
        // Windows that stay follow the new data set's timesteps, as the track bar does.
        for (TQuorvelForm* form : ChildForms()) form->SetTimeSeries(FSession.Series());
    } else if (change == TSession::TChange::Data) {
        for (TQuorvelForm* form : ChildForms()) form->UpdateDataSet(FSession.Data(), FSession.Position());
    } else if (change == TSession::TChange::Playback) {
        FPlayback->SetFramesPerSecond(FSession.FramesPerSecond());
    }
    UpdateMenus();
}

void TForm1::CreateActions() {
    OpenDataSet = Named(new QAction(QStringLiteral("&Open Dataset"), this), "OpenDataSet");
    OpenDataSet->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(OpenDataSet, &QAction::triggered, this, [this] { ReportFailures([&] { OpenDataSetExecute(); }); });

    CaptureVideo1 = Named(new QAction(QStringLiteral("Capture Video"), this), "CaptureVideo1");
    connect(CaptureVideo1, &QAction::triggered, this, [this] { ReportFailures([&] { CaptureVideo1Click(); }); });

    CaptureVideoTo1 = Named(new QAction(QStringLiteral("Capture Video To…"), this), "CaptureVideoTo1");
    CaptureVideoTo1->setStatusTip(QStringLiteral("Captures every timestep into a folder of your choice, as BMP or PNG"));
    connect(CaptureVideoTo1, &QAction::triggered, this, [this] { ReportFailures([&] { CaptureVideoTo1Click(); }); });

    ExportStreamlines1 = Named(new QAction(QStringLiteral("Export Streamlines…"), this), "ExportStreamlines1");
    ExportStreamlines1->setStatusTip(
        QStringLiteral("Writes the streamlines of the active window as a CSV table or VTK polydata"));
    connect(ExportStreamlines1, &QAction::triggered, this,
            [this] { ReportFailures([&] { ExportStreamlines1Click(); }); });

    FileExit1 = Named(new QAction(QStringLiteral("E&xit"), this), "FileExit1");
    FileExit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    FileExit1->setToolTip(QStringLiteral("Exit"));
    FileExit1->setStatusTip(QStringLiteral("Quits the application"));
    connect(FileExit1, &QAction::triggered, this, &QWidget::close);

    NewWindow1 = Named(new QAction(QStringLiteral("&New Window"), this), "NewWindow1");
    NewWindow1->setEnabled(false);  // until a data set is opened
    connect(NewWindow1, &QAction::triggered, this, [this] { ReportFailures([&] { NewWindow1Click(); }); });
    cascade1 = Named(new QAction(QStringLiteral("&Cascade"), this), "cascade1");
    connect(cascade1, &QAction::triggered, this, &TForm1::cascade1Click);
    SetWindowTo640x4801 =
        Named(new QAction(QStringLiteral("Set Window To 640x480"), this), "SetWindowTo640x4801");
    connect(SetWindowTo640x4801, &QAction::triggered, this, &TForm1::SetWindowTo640x4801Click);
    SetWindowTo800x6001 =
        Named(new QAction(QStringLiteral("Set Window To 800x600"), this), "SetWindowTo800x6001");
    connect(SetWindowTo800x6001, &QAction::triggered, this, &TForm1::SetWindowTo800x6001Click);
    SetWindowTo1024x7681 =
        Named(new QAction(QStringLiteral("Set Window To 1024x768"), this), "SetWindowTo1024x7681");
    connect(SetWindowTo1024x7681, &QAction::triggered, this, &TForm1::SetWindowTo1024x7681Click);

    KeysAndMouse1 = Named(new QAction(QStringLiteral("&Keys and Mouse"), this), "KeysAndMouse1");
    connect(KeysAndMouse1, &QAction::triggered, this, [this] {
        CreateHelpWindow(this, QString::fromUtf8(kKeysAndMouseTitle), KeysAndMouseText())->show();
    });
    About1 = Named(new QAction(QStringLiteral("&About"), this), "About1");
    connect(About1, &QAction::triggered, this, [this] {
        CreateHelpWindow(this, QString::fromUtf8(kAboutTitle), AboutText())->show();
    });

    PlayPause1 = Named(new QAction(QStringLiteral("Play/Pause"), this), "PlayPause1");
    PlayPause1->setShortcut(QKeySequence(Qt::Key_Space));
    connect(PlayPause1, &QAction::triggered, FPlayback, &TPlayback::Toggle);
    addAction(PlayPause1);  // a key of the whole window, in no menu
}

void TForm1::CreateMenus() {
    File1 = Named(menuBar()->addMenu(QStringLiteral("&File")), "File1");
    File1->addAction(OpenDataSet);
    Recent1 = Named(File1->addMenu(QStringLiteral("&Recent")), "Recent1");
    FillRecentMenu();
    File1->addAction(CaptureVideo1);
    File1->addAction(CaptureVideoTo1);
    File1->addAction(ExportStreamlines1);
    File1->addSeparator();
    File1->addAction(FileExit1);

    Windows1 = Named(menuBar()->addMenu(QStringLiteral("&Windows")), "Windows1");
    Windows1->addAction(NewWindow1);
    Windows1->addAction(cascade1);
    Windows1->addSeparator();
    Windows1->addAction(SetWindowTo640x4801);
    Windows1->addAction(SetWindowTo800x6001);
    Windows1->addAction(SetWindowTo1024x7681);

    Help1 = Named(menuBar()->addMenu(QStringLiteral("&Help")), "Help1");
    Help1->addAction(KeysAndMouse1);
    Help1->addAction(About1);
}

void TForm1::LayOutPanel() {
    // The group boxes and the track bar keep their margins to the panel's
    // right edge when the splitter resizes the panel.
    const int boxWidth = Panel1->width() - 2 * kPanelMargin;
    GroupBox1->setGeometry(kPanelMargin, kPanelMargin, boxWidth, kGroupBoxHeight);
    GroupBox2->setGeometry(kPanelMargin, kGroupBox2Top, boxWidth, kGroupBoxHeight);
    Timebar->setGeometry(kPanelMargin, kTimebarTop, boxWidth - 2 * kPanelMargin, kTimebarHeight);
    GroupBox3->setGeometry(kPanelMargin, kGroupBox3Top, boxWidth, kGroupBox3Height);
    const int innerWidth = boxWidth - 2 * kPanelMargin;
    TimeLabel->setGeometry(kPanelMargin, kTimeLabelTop, innerWidth, kTimeLabelHeight);
    PlayButton->setGeometry(kPanelMargin, kPlayRowTop, kPlayButtonWidth, kPlaybackRowHeight);
    FpsBox->setGeometry(kPanelMargin + kPlayButtonWidth + kPanelMargin, kPlayRowTop, kFpsBoxWidth,
                        kPlaybackRowHeight);
    LoopBox->setGeometry(kPanelMargin, kLoopRowTop, innerWidth, 17);
    const int notesTop = kGroupBox3Top + kGroupBox3Height + kPanelMargin;
    NotesLabel->setGeometry(kPanelMargin, notesTop, boxWidth, std::max(0, Panel1->height() - notesTop - kPanelMargin));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel1 && event->type() == QEvent::Resize) LayOutPanel();
    if (auto* form = qobject_cast<TQuorvelForm*>(watched)) {
        // The views report nothing themselves: the probe reads them from here.
        if (event->type() == QEvent::MouseMove) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            ReportFailures([&] {
                std::optional<TProbe> probe = ProbeAt(form->Model(), at.x(), at.y());
                if (!probe) return;
                if (probe->Inside) probe->Time = ShownDate();
                ShowProbe(ProbeText(*probe));
            });
        } else if (event->type() == QEvent::Leave) {
            ShowProbe(QString());
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::FormCreate() {
    UpdateMenus();
}

void TForm1::FormClose() {
    FSession.Close();
}

// Playback stops first, then the settings are stored while the window still has its geometry, and
// only then do the views and the data set go. The close is accepted in every case.
void TForm1::closeEvent(QCloseEvent* event) {
    FPlayback->Pause();
    if (FSettings) {
        FSettings->SetMainWindowGeometry(saveGeometry());
        FSettings->SetNewWindowChoices(::NewWindowChoices());
    }
    ClientArea->closeAllSubWindows();
    FormClose();
    event->accept();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!LocalFilesOf(event->mimeData()->urls()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFilesOf(event->mimeData()->urls());
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    ReportFailures([&] { OpenGridFiles(files, ReverseBox->isChecked(), HurricaneBox->isChecked()); });
}

// The current data set stays untouched until the dialog is accepted; cancelling returns before
// AdoptDataSet.
void TForm1::OpenDataSetExecute() {
    TOpenDataSetDialog dialog(this);
    if (FChooseVelocity) dialog.FChooseVelocity = FChooseVelocity;
    if (FSettings) dialog.FBrowseFolder = FSettings->BrowseFolder();
    if (FRunDialog(dialog) != QDialog::Accepted) return;
    AdoptDataSet(dialog);
}

void TForm1::OpenGridFile(const QString& path, bool Reverse, bool Hurricane,
                          const TNetCDFOptions& netcdf) {
    OpenGridFiles({path}, Reverse, Hurricane, netcdf);
}

void TForm1::OpenGridFiles(const QStringList& paths, bool Reverse, bool Hurricane,
                           const TNetCDFOptions& netcdf) {
    TOpenDataSetDialog dialog(this);
    if (FChooseVelocity) dialog.FChooseVelocity = FChooseVelocity;
    dialog.FNetCDFOptions = netcdf;
    dialog.ReverseBox->setChecked(Reverse);
    dialog.HurricaneBox->setChecked(Hurricane);
    dialog.LoadGridFiles(paths);
    // Browse ends the dialog with Ok once it finds timestep files; without
    // any the user goes on in the dialog, as after a Browse there.
    if (dialog.result() != QDialog::Accepted && FRunDialog(dialog) != QDialog::Accepted) return;
    AdoptDataSet(dialog);
}

void TForm1::AdoptDataSet(const TOpenDataSetDialog& dialog) {
    // A load running for the old data set must not be shown for the new one.
    FPlayback->Pause();
    // A timestep that fails to load while the new range moves the track bar
    // must not leave the data set half taken over (new grid and list, old
    // labels, no window): the open completes, then the failure is reported.
    std::exception_ptr reloadFailure;
    try {
        FSession.Open(dialog.DataSource());
    } catch (...) {
        reloadFailure = std::current_exception();
    }
    FillSummary();
    RememberDataSet(dialog);
    try {
        NewWindow1Click();
        if (!ChildForms().isEmpty()) ShowSeams(*ChildForms().constLast());
    } catch (...) {
        // The first window starts at the track bar's timestep: when that
        // failed to load just now, its own load failed the same way, and
        // one message says it.
        if (!reloadFailure) throw;
    }
    if (reloadFailure) std::rethrow_exception(reloadFailure);
}

void TForm1::FillSummary() {
    const TGridData& grid = FSession.Grid();
    Label1->setText(
        QStringLiteral("Dimensions: %1 : %2 : %3").arg(grid.DimX).arg(grid.DimY).arg(grid.DimZ));
    Label2->setText(QStringLiteral("Additional Data Fields: %1").arg(grid.AdditionalFields));
    Label3->setText(QStringLiteral("Expected Timesteps: %1").arg(grid.Timesteps));
    Label4->setText(QStringLiteral("Opened Timesteps: %1").arg(FSession.TimestepCount()));
    const std::string unit = FSession.Source() ? TimestepDeltaUnitOf(*FSession.Source()) : std::string();
    Label5->setText(QStringLiteral("Timestep Delta: ") + FormatTimestepDelta(grid.TimestepDelta) +
                    (unit.empty() ? QString() : QLatin1Char(' ') + QString::fromStdString(unit)));
    for (QLabel* label : {Label1, Label2, Label3, Label4, Label5}) label->adjustSize();
    QStringList notes;
    if (FSession.Source())
        for (const std::string& note : FSession.Source()->Notes()) notes << QString::fromStdString(note);
    NotesLabel->setText(notes.join(QLatin1Char('\n')));
}

void TForm1::ShowSeams(const TQuorvelForm& form) {
    const QString seams = form.Model().GridSurvey() ? QString::fromStdString(form.Model().GridSurvey()->SeamsText())
                                           : QStringLiteral("none");
    const QString text = QStringLiteral("Joined seams: ") + seams;
    GroupBox1->setToolTip(text);
    if (seams != QLatin1String("none")) statusBar()->showMessage(text);
}

void TForm1::NewWindow1Click() {
    QMdiSubWindow* active = ClientArea->currentSubWindow();
    TQuorvelForm* form = TQuorvelForm::CreateChild(ClientArea);
    form->installEventFilter(this);  // the status bar probe
    if (QMdiSubWindow* window = SubWindowOf(form)) {
        if (std::exchange(FFitFirstView, false)) GrowClientAreaFor(window->size());
        PlaceNewWindow(window, active);
        window->show();
    } else {
        form->show();
    }
    form->SetGrid(FSession.Grid());
    form->SetFileList(&FSession.FileList());
    if (FSession.Source()) form->SetLabels(FSession.Source()->Labels());
    form->SetTimeSeries(FSession.Series());
    // Every view under the one track bar shows the same time.
    if (FSession.TimestepCount() > 0)
        form->UpdateDataSet(FSession.LoadTimestep(FSession.ShownTimestep()), FSession.ShownTimestep());
}

void TForm1::PlaceNewWindow(QMdiSubWindow* window, QMdiSubWindow* active) {
    // Area coordinates: the sub-windows live in the viewport's.
    const QRect visible(QPoint(0, 0), ClientArea->viewport()->size());
    std::optional<QRect> activeGeometry;
    // The active window counts as a reference only if it is another window and visible.
    if (active && active != window && active->isVisible()) activeGeometry = active->geometry();
    const int step = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    // Setting the geometry before showing also keeps the area from placing it.
    window->setGeometry(NewChildGeometry(visible, window->size(), activeGeometry, step));
}

void TForm1::TimebarChange() {
    FSession.SelectTimestep(Timebar->value());
}

void TForm1::UpdateTimeLabel() {
    if (FSession.TimestepCount() == 0) {
        TimeLabel->setText(QStringLiteral("No timesteps"));
        return;
    }
    const int position = FSession.ShownTimestep();
    const QString heading = QStringLiteral("Timestep %1 of %2, ").arg(position).arg(FSession.TimestepCount());
    // A NetCDF file names its own times (a date, or a value with its units).
    if (!FileSourceOf(FSession.Source().get())) {
        TimeLabel->setText(heading + QString::fromStdString(FSession.Source()->TimestepLabel(
                                         static_cast<std::size_t>(position))));
        return;
    }
    // The time of timestep k is k times the data set's timestep delta.
    const double time = position * static_cast<double>(FSession.Grid().TimestepDelta);
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    TimeLabel->setText(heading + QStringLiteral("t = ") +
                       locale.toString(time, 'g', kTimeSignificantDigits));
}

void TForm1::TimebarMoved() {
    // A move by the user ends here with the message; moves made in code go
    // to the session, which raises to the code that made them.
    if (FShowingSession) return;
    ReportFailures([&] { TimebarChange(); });
}

// Sub-windows holding something other than a view are passed over.
QList<TQuorvelForm*> TForm1::ChildForms() const {
    QList<TQuorvelForm*> forms;
    for (QMdiSubWindow* window : ClientArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* form = qobject_cast<TQuorvelForm*>(window->widget())) forms.append(form);
    return forms;
}

void TForm1::cascade1Click() {
    ClientArea->cascadeSubWindows();
}

void TForm1::SetWindowTo640x4801Click() {
    SetOuterSize(this, {640, 480});
}

void TForm1::SetWindowTo800x6001Click() {
    SetOuterSize(this, {800, 600});
}

void TForm1::SetWindowTo1024x7681Click() {
    SetOuterSize(this, {1024, 768});
}

std::string TForm1::ShownDate() const {
    if (FSession.TimestepCount() == 0) return {};
    const std::optional<TCFDate> date =
        TimestepDateOf(*FSession.Source(), static_cast<std::size_t>(FSession.ShownTimestep()));
    return date ? FormatDate(*date) : std::string();
}

void TForm1::ShowProbe(const QString& text) {
    if (text.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(text);
}

// Gives a view's window the wanted outer size and enlarges the main window if needed. A view
// outside any sub-window is left alone.
void TForm1::ResizeView(TQuorvelForm& form, QSize outer) {
    QMdiSubWindow* window = SubWindowOf(&form);
    if (!window) return;
    const QSize offset(window->x(), window->y());
    // The room needed includes the window's position: at (20, 30) a size of 640 x 480 needs an
    // area of 660 x 510.
    GrowClientAreaFor(offset + outer);
    // The viewport is read again after growing. If the screen did not allow the full growth, the
    // window gets only what is left to the right of and below its corner.
    window->resize(outer.boundedTo(ClientArea->viewport()->size() - offset));
}

void TForm1::GrowClientAreaFor(QSize outer) {
    const QSize visible = ClientArea->viewport()->size();
    // Each side counts for itself and never shrinks: a visible area of 590 x 500 asked for 700 x
    // 450 lacks 110 x 0.
    const QSize missing(std::max(0, outer.width() - visible.width()),
                        std::max(0, outer.height() - visible.height()));
    if (missing.width() == 0 && missing.height() == 0) return;
    const QRect available = screen()->availableGeometry();
    const QSize grown = (OuterSize(this) + missing).boundedTo(available.size());
    SetOuterSize(this, grown);
    // Keep the whole frame on the screen.
    const QRect frame = frameGeometry();
    // QRect's right is left + width - 1, hence the + 1: on 1920 pixels starting at 0, a frame 800
    // wide may start at 1120 at most. clamp needs a frame no larger than the available area, which
    // is why the size is bounded before.
    move(std::clamp(frame.left(), available.left(), available.right() + 1 - frame.width()),
         std::clamp(frame.top(), available.top(), available.bottom() + 1 - frame.height()));
    if (layout()) layout()->activate();  // the client area takes its new size now
}

void TForm1::MergeChildMenus(QMdiSubWindow* activated) {
    // Qt reports no active child while the whole program is inactive (a
    // dialog in front, another program); the current child keeps its menus.
    QMdiSubWindow* window = activated ? activated : ClientArea->currentSubWindow();
    // The same window again needs no work. Null does not return here, so the menus of the last
    // view are still removed when no view is left.
    if (window && window == FMergedWindow) return;
    // The pointers turn null when an action is destroyed, so those that went with their view are
    // skipped.
    for (const QPointer<QAction>& action : std::as_const(FMergedActions))
        if (action) menuBar()->removeAction(action);
    FMergedActions.clear();
    FMergedWindow = window;
    auto* form = window ? qobject_cast<TQuorvelForm*>(window->widget()) : nullptr;
    if (!form) return;
    for (QAction* action : form->MergedMenuActions()) {
        menuBar()->insertAction(Help1->menuAction(), action);  // after "&Windows", before "&Help"
        FMergedActions.append(action);
    }
}

QString TForm1::CaptureFolder() const {
    return FromFileName(FSession.CaptureFolder());
}

void TForm1::CaptureVideo1Click() {
    // An installed program's folder is no place for files: ask for one. A
    // folder given otherwise is used as it is, and its faults are reported.
    if (!FSession.CaptureFolderChosen() && !IsWritableFolder(FSession.CaptureFolder())) {
        const QString chosen = FChooseCaptureFolder ? FChooseCaptureFolder(this) : QString();
        if (chosen.isEmpty()) return;
        FSession.SetCaptureFolder(ToFileName(chosen));
    }
    CaptureTimeline(CaptureFolder(), QString::fromLatin1(kBitmapSuffix));
}

void TForm1::CaptureVideoTo1Click() {
    const std::optional<TCaptureTarget> target =
        FChooseCaptureTarget ? FChooseCaptureTarget(this) : ChooseCaptureTargetWithDialogs(this);
    if (!target) return;
    if (target->Video) {
        CaptureTimelineVideo(QDir(target->Folder).filePath(QStringLiteral("video.") + kVideoSuffix));
        return;
    }
    CaptureTimeline(target->Folder,
                    QString::fromLatin1(target->Png ? kPngSuffix : kBitmapSuffix));
}

void TForm1::CaptureTimeline(const QString& folder, const QString& suffix) {
    TTimelineSink sink;
    sink.Save = [&](const QImage& frame, int position) {
        SaveFrame(frame, CaptureFileName(folder, position, suffix), TFrameEncoding::Series);
    };
    sink.Where = [&](int written, int total) {
        return QStringLiteral("%1 of %2 images written to %3")
            .arg(written)
            .arg(total)
            .arg(QDir::toNativeSeparators(folder));
    };
    sink.Cancelled = [](int written, int total) {
        return QStringLiteral("Capture cancelled: %1 of %2 timeline images written.").arg(written).arg(total);
    };
    RemoveStaleFrameTemporaries(folder);
    StepTimeline(sink);
}

void TForm1::CaptureTimelineVideo(const QString& path) {
    std::optional<TVideoFile> video;
    TTimelineSink sink;
    sink.Save = [&](const QImage& frame, int) {
        // Opened with the first frame, so that the window has its captured size.
        if (!video) video.emplace(path, FpsBox->value());
        video->AddFrame(frame);
    };
    bool finished = false;  // only a finished video has its name
    sink.Finish = [&] {
        video->Finish();
        finished = true;
    };
    sink.Where = [&](int written, int) {
        return finished ? QStringLiteral("%1 frames written to %2").arg(written).arg(QDir::toNativeSeparators(path))
                        : QStringLiteral("No video written");
    };
    sink.Cancelled = [](int, int) { return QStringLiteral("Capture cancelled: the video was not written."); };
    StepTimeline(sink);
}

void TForm1::StepTimeline(const TTimelineSink& sink) {
    FPlayback->Pause();  // the capture steps the track bar itself
    SetOuterWidth(this, AlignCaptureLength(OuterSize(this).width()));
    SetOuterHeight(this, AlignCaptureLength(OuterSize(this).height()));

    const int first = 0;
    const int last = FSession.Maximum();
    const int total = last - first + 1;
    QProgressDialog progress(QString(), QStringLiteral("&Cancel"), 0, total, this);
    progress.setWindowTitle(CaptureVideo1->text());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);

    int written = 0;
    const auto reportWhere = [&] { statusBar()->showMessage(sink.Where(written, total)); };
    for (int position = first; position <= last; ++position) {
        progress.setLabelText(
            QStringLiteral("Capturing frame %1 of %2").arg(written + 1).arg(total));
        progress.setValue(written);
        try {
            // Loads timestep `position` and redraws every window before
            // returning; an error ends the capture here, with the frames
            // written so far kept.
            FSession.SelectTimestep(position);
            sink.Save(GrabWindowFrame(this), position);
        } catch (...) {
            reportWhere();
            throw;
        }
        ++written;
        if (progress.wasCanceled() && position < last) {
            reportWhere();
            ShowMessage(sink.Cancelled(written, total));
            return;
        }
    }
    if (sink.Finish) sink.Finish();
    progress.setValue(total);
    reportWhere();
    ShowMessage(kCaptureFinishedMessage);
}

// Stacking order runs from the bottom to the top, so the last entry is the topmost window. Null
// when there is no window or it holds no view.
TQuorvelForm* TForm1::ActiveForm() const {
    QMdiSubWindow* window = ClientArea->currentSubWindow();
    // While the program itself is inactive Qt names no current child: the
    // topmost one is the one the user sees in front.
    if (!window && !ClientArea->subWindowList().isEmpty())
        window = ClientArea->subWindowList(QMdiArea::StackingOrder).constLast();
    return window ? qobject_cast<TQuorvelForm*>(window->widget()) : nullptr;
}

void TForm1::ExportStreamlines1Click() {
    TQuorvelForm* form = ActiveForm();
    if (form && IsParticleMode(form->Model().DisplayMode())) {
        ExportParticleLines(*form);
        return;
    }
    if (!form || !IsStreamlineMode(form->Model().DisplayMode()))
        throw EQuorvelError(
            "Export Streamlines writes the streamlines of the active window: choose Euler "
            "Integration or Runge Kutta Integration in its Visualisation menu first.");
    const std::shared_ptr<const TIntegrator> placed = form->Model().PlacedStreamlines();
    if (!placed)
        throw EQuorvelError("The active window has not drawn its streamlines yet: there is nothing to export.");
    const QString path = FChooseExportFile ? FChooseExportFile(this) : ChooseExportFileWithDialog(this);
    if (path.isEmpty()) return;
    SaveStreamlines(*placed, path);
    statusBar()->showMessage(StreamlinesWrittenMessage(*placed, path));
}

void TForm1::ExportParticleLines(const TQuorvelForm& form) {
    const std::shared_ptr<const TTimedLines> traced = form.Model().PlacedTimedLines();
    if (!traced)
        throw EQuorvelError("The active window has not drawn its lines yet: there is nothing to export.");
    const QString path = FChooseExportFile ? FChooseExportFile(this) : ChooseExportFileWithDialog(this);
    if (path.isEmpty()) return;
    SaveStreamlines(*traced, path);
    statusBar()->showMessage(LinesWrittenMessage(LinesOf(*traced), path));
}

// To be called before the first show, because showEvent asks FSettings whether a stored geometry
// stands. Without settings nothing is remembered, and the window works all the same.
void TForm1::UseSettings(std::unique_ptr<TSettings> settings) {
    FSettings = std::move(settings);
    if (!FSettings) return;
    const QByteArray geometry = FSettings->MainWindowGeometry();
    if (!geometry.isEmpty()) restoreGeometry(geometry);
    // Assigned directly, not through SetRecent, which would write the list straight back to the
    // settings.
    FRecent = FSettings->RecentDataSets();
    FillRecentMenu();
    SetNewWindowChoices(FSettings->NewWindowChoices());
}

void TForm1::RememberDataSet(const TOpenDataSetDialog& dialog) {
    // The recent list keeps one file per data set; a set of files is not kept.
    if (dialog.FGridFile.isEmpty() || dialog.FGridFiles.size() > 1) return;
    SetRecent(WithRecent(FRecent, {dialog.FGridFile, dialog.ReverseBox->isChecked(),
                                   dialog.HurricaneBox->isChecked()}));
    if (FSettings) FSettings->SetBrowseFolder(QFileInfo(dialog.FGridFile).absolutePath());
}

// Changes to the list go through here, so that the settings and the menu follow it together.
void TForm1::SetRecent(QList<TRecentDataSet> recent) {
    FRecent = std::move(recent);
    if (FSettings) FSettings->SetRecentDataSets(FRecent);
    FillRecentMenu();
}

void TForm1::FillRecentMenu() {
    Recent1->clear();
    for (int index = 0; index < FRecent.size(); ++index) {
        // Each item captures its own copy of the entry, so it does not depend on the index, which
        // shifts as the list changes. The path is filled in after the number, so a percent sign in
        // it is not taken for a place.
        const TRecentDataSet entry = FRecent[index];
        QAction* item = Recent1->addAction(
            QStringLiteral("&%1 %2").arg(index + 1).arg(QDir::toNativeSeparators(entry.GridFile)));
        connect(item, &QAction::triggered, this,
                [this, entry] { ReportFailures([&] { OpenRecent(entry); }); });
    }
    Recent1->setEnabled(!FRecent.isEmpty());
}

// An entry whose grid file is gone is dropped from the list and the settings, and the current data
// set stays open. Otherwise it opens with the options it was stored with.
void TForm1::OpenRecent(const TRecentDataSet& entry) {
    if (!QFileInfo::exists(entry.GridFile)) {
        QList<TRecentDataSet> remaining = FRecent;
        remaining.removeAll(entry);
        SetRecent(std::move(remaining));
        ShowMessage(QStringLiteral("The data set %1 no longer exists; it was removed from the "
                                   "recent data sets.")
                        .arg(QDir::toNativeSeparators(entry.GridFile)));
        return;
    }
    OpenGridFile(entry.GridFile, entry.Reverse, entry.Hurricane);
}
