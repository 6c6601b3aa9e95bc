#include "ui/opendataset.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

#include "ui/application.h"
#include "ui/datasourcefile.h"
#include "ui/messages.h"

namespace {

const QString kTimestepSuffix = QStringLiteral(".dat");
const QString kGridSuffix = QStringLiteral("gri");
const QString kBytesSuffix = QStringLiteral(" bytes");

// The dialog as designed: client area and outer size.
constexpr QSize kDesignedClientSize(543, 463);
// Larger than the client size by 8 x 27 pixels, the room the design leaves for the window frame.
constexpr QSize kOuterSize(551, 490);
constexpr int kFileNameColumnWidth = 350;
constexpr int kSizeColumnWidth = 100;

// Bit flags, so a control can carry both anchors at once.
enum TAnchor : unsigned { kAnchorRight = 1, kAnchorBottom = 2 };

// Designed geometry and anchors of one control. A right (bottom) anchor
// keeps the distance to the parent's right (bottom) edge: a stretching
// control, anchored on the opposite side too, grows with the parent; any
// other control moves with that edge.
struct TPlacement {
    QWidget* Control;
    QRect Designed;
    // Applies to whichever axes are anchored: GroupBox1 stretches but has only a right anchor, so
    // it widens and keeps its height of 89.
    bool Stretches;
    unsigned Anchors;
};

// growth is the client size minus the designed one and may be negative, which shrinks or moves
// back. With a client 100 pixels wider, GridFileEdit goes from 415 to 515 wide, while BitBtn1
// keeps its width and moves from x 438 to 538.
QRect Place(const TPlacement& placement, QSize growth) {
    QRect area = placement.Designed;
    if (placement.Anchors & kAnchorRight) {
        if (placement.Stretches)
            area.setWidth(area.width() + growth.width());
        else
            area.translate(growth.width(), 0);
    }
    if (placement.Anchors & kAnchorBottom) {
        if (placement.Stretches)
            area.setHeight(area.height() + growth.height());
        else
            area.translate(0, growth.height());
    }
    return area;
}

}  // namespace

QStringList ChooseGridFilesWithDialog(QWidget* parent, const QString& folder) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDefaultSuffix(kGridSuffix);
    dialog.setNameFilters({QStringLiteral("Data sets (*.gri *.nc)"), QStringLiteral("Grid files (*.gri)"),
                           QStringLiteral("NetCDF files (*.nc)"), QStringLiteral("All files (*)")});
    if (!folder.isEmpty()) dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

TOpenDataSetDialog::TOpenDataSetDialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint),
      FChooseGridFiles([this](QWidget* parent) { return ChooseGridFilesWithDialog(parent, FBrowseFolder); }),
      FChooseVelocity(ChooseVelocityWithDialog) {
    setObjectName(QStringLiteral("OpenDataSetDialog"));
    setWindowTitle(QStringLiteral("Open Dataset"));
    setFont(FormFont());
    CreateControls();
    resize(kDesignedClientSize);
    LayOutControls();
    SetOuterSize(this, kOuterSize);
}

void TOpenDataSetDialog::CreateControls() {
    // Created in tab order.
    GroupBox1 = new QGroupBox(QStringLiteral("Grid File"), this);
    GridFileEdit = new QLineEdit(GroupBox1);
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon),
                              QStringLiteral("&Browse"), GroupBox1);
    ReverseBox = new QCheckBox(QStringLiteral("Reverse Bytes"), GroupBox1);
    HurricaneBox = new QCheckBox(QStringLiteral("Hurricane-Hack"), GroupBox1);

    GroupBox2 = new QGroupBox(QStringLiteral("Data Files"), this);
    BitBtn4 = new QPushButton(style()->standardIcon(QStyle::SP_DialogResetButton),
                              QStringLiteral("&Clear"), GroupBox2);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                              QStringLiteral("&Automatic"), GroupBox2);
    BitBtn3 = new QPushButton(style()->standardIcon(QStyle::SP_FileIcon),
                              QStringLiteral("Add &Files"), GroupBox2);
    DataFileList = new QTreeWidget(GroupBox2);
    DataFileList->setHeaderLabels({QStringLiteral("FileName"), QStringLiteral("Size")});
    DataFileList->setColumnWidth(0, kFileNameColumnWidth);
    DataFileList->setColumnWidth(1, kSizeColumnWidth);
    DataFileList->setRootIsDecorated(false);
    DataFileList->setItemsExpandable(false);
    DataFileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataFileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DataFileList->setSortingEnabled(false);  // Automatic adds the items in caption order
    DataFileList->header()->setSectionsClickable(false);

    Ok = new QPushButton(QStringLiteral("&Ok"), this);
    Ok->setDefault(true);
    Ok->setEnabled(false);  // until a grid is loaded
    // Lets eventFilter see Enter in the edit before the dialog does.
    GridFileEdit->installEventFilter(this);
    Button2 = new QPushButton(QStringLiteral("&Cancel"), this);  // Esc rejects a QDialog

    // The handlers may throw, for example when a grid fails to load. Each runs inside
    // ReportFailures, because an exception must not travel through Qt's signal delivery.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ReportFailures([&] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ReportFailures([&] { BitBtn2Click(); }); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { ReportFailures([&] { BitBtn4Click(); }); });
    connect(Ok, &QPushButton::clicked, this, [this] { ReportFailures([&] { OkClick(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { ReportFailures([&] { Button2Click(); }); });
}

// Works from the designed rectangles and not from the current ones, so repeated resizing adds up
// no errors and returning to the designed size restores the designed layout.
void TOpenDataSetDialog::LayOutControls() {
    const QSize growth = size() - kDesignedClientSize;
    // Rectangles of controls inside a group box are relative to that box. The same growth fits
    // them, since both boxes stretch by the full growth on the axes they are anchored on. With no
    // anchors, as for the check boxes, Stretches has no effect.
    const TPlacement placements[] = {
        {GroupBox1, {0, 0, 543, 89}, true, kAnchorRight},
        {GridFileEdit, {16, 24, 415, 21}, true, kAnchorRight},
        {BitBtn1, {438, 24, 89, 25}, false, kAnchorRight},
        {ReverseBox, {24, 56, 97, 17}, true, 0},
        {HurricaneBox, {136, 56, 97, 17}, true, 0},
        {GroupBox2, {0, 96, 543, 325}, true, kAnchorRight | kAnchorBottom},
        {BitBtn4, {246, 16, 89, 25}, false, kAnchorRight},
        {BitBtn2, {342, 16, 89, 25}, false, kAnchorRight},
        {BitBtn3, {438, 16, 89, 25}, false, kAnchorRight},
        {DataFileList, {16, 48, 511, 261}, true, kAnchorRight | kAnchorBottom},
        {Ok, {350, 432, 89, 25}, false, kAnchorRight | kAnchorBottom},
        {Button2, {446, 432, 89, 25}, false, kAnchorRight | kAnchorBottom},
    };
    for (const TPlacement& placement : placements)
        placement.Control->setGeometry(Place(placement, growth));
    // Captions in a face wider than the designed one would be cut short.
    for (QCheckBox* box : {ReverseBox, HurricaneBox})
        box->resize(std::max(box->width(), box->sizeHint().width()), box->height());
}

void TOpenDataSetDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOutControls();
}

void TOpenDataSetDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show sets the size; a dialog shown again keeps the size it has by then.
    if (FPlaced) return;
    FPlaced = true;
    // The frame's extent is known once the platform window exists: the
    // designed size is the outer one.
    SetOuterSize(this, kOuterSize);
}

void TOpenDataSetDialog::BitBtn1Click() {
    QStringList chosen;
    if (FChooseGridFile)
        chosen.append(FChooseGridFile(this));
    else
        chosen = FChooseGridFiles ? FChooseGridFiles(this) : ChooseGridFilesWithDialog(this, FBrowseFolder);
    chosen.removeAll(QString());
    if (chosen.isEmpty()) return;
    LoadGridFiles(chosen);
}

void TOpenDataSetDialog::LoadGridFiles(const QStringList& paths) {
    const QStringList files = ExpandFilePatterns(paths);
    if (files.size() == 1) {
        LoadGridFile(files.constFirst());
        return;
    }
    // The first file stands for the set when it offers velocity pairs of its
    // own to choose from; a component split over two files is found as it is.
    const std::optional<TNetCDFOptions> options = ChooseOptions(files.constFirst(), true);
    if (!options) return;
    TakeNetCDF(files, OpenDataSourceFiles(files, ReverseBox->isChecked(), HurricaneBox->isChecked(), *options));
}

std::optional<TNetCDFOptions> TOpenDataSetDialog::ChooseOptions(const QString& path, bool onlyAmongPairs) {
    TNetCDFOptions options = FNetCDFOptions;
    if (!options.U.empty() || !options.V.empty() || !IsNetCDFFile(ToFileName(path))) return options;
    const TNetCDFContents contents = InspectNetCDF(ToFileName(path), options.Group);
    if (!contents.NeedsChoice() || contents.Variables.empty() || (onlyAmongPairs && contents.Pairs.empty()))
        return options;
    return FChooseVelocity ? FChooseVelocity(this, path, contents, options)
                           : ChooseVelocityWithDialog(this, path, contents, options);
}

void TOpenDataSetDialog::LoadGridFile(const QString& path) {
    if (IsNetCDFFile(ToFileName(path))) {
        OpenNetCDF(path);
        return;
    }
    const TGridData grid =
        LoadGrid(ToFileName(path), ReverseBox->isChecked(), HurricaneBox->isChecked());
    FGrid = grid;
    FSource.reset();
    FGridFile = path;
    FGridFiles = QStringList{path};
    GridFileEdit->setText(path);
    Ok->setEnabled(true);
    BitBtn2Click();
}

// Blanks around the path are dropped, and a blank edit does nothing.
void TOpenDataSetDialog::GridFileEditReturn() {
    const QString typed = GridFileEdit->text().trimmed();
    if (!typed.isEmpty()) LoadGridFile(typed);
}

void TOpenDataSetDialog::OpenNetCDF(const QString& path) {
    const std::optional<TNetCDFOptions> options = ChooseOptions(path, false);
    if (!options) return;
    TakeNetCDF({path}, TNetCDFSource::Open(ToFileName(path), *options));
}

void TOpenDataSetDialog::TakeNetCDF(const QStringList& paths, std::shared_ptr<const TDataSource> source) {
    FSource = source;
    FGrid = source->Grid();
    FGridFile = paths.constFirst();
    FGridFiles = paths;
    GridFileEdit->setText(paths.join(QLatin1Char(' ')));
    Ok->setEnabled(true);
    DataFileList->clear();
    for (std::size_t index = 0; index < source->TimestepCount(); ++index) {
        auto* item = new QTreeWidgetItem(DataFileList);
        item->setText(0, QString::fromStdString(source->TimestepLabel(index)));
    }
    OkClick();
}

void TOpenDataSetDialog::BitBtn2Click() {
    const std::string gridFileText = ToFileName(GridFileEdit->text());
    const std::vector<TTimestepFile> found = FindTimestepFiles(gridFileText, PlatformFileNameText());
    if (found.empty()) {
        ShowMessage(QStringLiteral("No timestep files found: nothing matches %1.")
                        .arg(FromFileName(RemoveExtension(gridFileText)) + QLatin1Char('*') + kTimestepSuffix));
        return;
    }
    FSource.reset();  // the files found make the data set
    DataFileList->clear();
    for (const TTimestepFile& file : found) {
        auto* item = new QTreeWidgetItem(DataFileList);
        item->setText(0, FromFileName(file.Path));
        item->setText(1, QString::number(file.Size) + kBytesSuffix);
    }
    OkClick();
}

void TOpenDataSetDialog::BitBtn4Click() {
    DataFileList->clear();
}

void TOpenDataSetDialog::OkClick() {
    // A data set needs its grid: without one there is nothing to show.
    if (!HasGrid()) return;
    accept();
}

// A loaded grid without points counts as no grid, so OkClick refuses it too.
bool TOpenDataSetDialog::HasGrid() const {
    return FGrid.PointCount() > 0;
}

bool TOpenDataSetDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == GridFileEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter on a typed path loads it as Browse does, instead of the
            // dialog's default button ending the dialog without a grid.
            ReportFailures([&] { GridFileEditReturn(); });
            // Consumes the key; passed on, it would still reach the dialog and press the default
            // button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TOpenDataSetDialog::Button2Click() {
    reject();
}

// FSource comes first because the list then holds labels that name no files. Otherwise each call
// builds a new source from the list and boxes as they are at that moment.
std::shared_ptr<const TDataSource> TOpenDataSetDialog::DataSource() const {
    if (FSource) return FSource;
    return std::make_shared<TFileDataSource>(ToFileName(FGridFile), FGrid, FileNames(),
                                             ReverseBox->isChecked(), HurricaneBox->isChecked());
}

std::vector<std::string> TOpenDataSetDialog::FileNames() const {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(DataFileList->topLevelItemCount()));
    for (int row = 0; row < DataFileList->topLevelItemCount(); ++row)
        names.push_back(ToFileName(DataFileList->topLevelItem(row)->text(0)));
    return names;
}
