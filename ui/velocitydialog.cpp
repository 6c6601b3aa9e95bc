#include "ui/velocitydialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "geometry/error.h"
#include "ui/application.h"
#include "ui/filenames.h"
#include "ui/messages.h"

namespace {

constexpr int kMinimumWidth = 360;  // room for a variable's name and its description

QString Caption(const TNetCDFVariable& variable) {
    QString caption = QString::fromStdString(variable.Name);
    if (!variable.Description.empty())
        caption += QStringLiteral(" (") + QString::fromStdString(variable.Description) + QLatin1Char(')');
    return caption;
}

// A name that is not in the box leaves the selection alone, which in a freshly filled box is the
// first item.
void Select(QComboBox* box, const std::string& name) {
    const int index = box->findData(QString::fromStdString(name));
    if (index >= 0) box->setCurrentIndex(index);
}

}  // namespace

TVelocityDialog::TVelocityDialog(const QString& fileName, const TNetCDFContents& contents,
                                 const TNetCDFOptions& preset, QWidget* parent)
    : QDialog(parent), FFileName(fileName), FContents(contents), FPreset(preset) {
    setObjectName(QStringLiteral("VelocityDialog"));
    setWindowTitle(QStringLiteral("Choose Velocity"));
    setFont(FormFont());
    setMinimumWidth(kMinimumWidth);

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("Which variables of %1 hold the velocity?").arg(QFileInfo(fileName).fileName()), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* form = new QFormLayout;
    if (contents.Groups.size() > 1) {
        GroupBox = new QComboBox(this);
        for (const std::string& group : contents.Groups) GroupBox->addItem(QString::fromStdString(group));
        GroupBox->setCurrentText(QString::fromStdString(contents.Group));
        form->addRow(QStringLiteral("&Group:"), GroupBox);
    }
    UBox = new QComboBox(this);
    VBox = new QComboBox(this);
    LevelBox = new QSpinBox(this);
    LevelName = new QLabel(this);
    auto* levelRow = new QHBoxLayout;
    levelRow->addWidget(LevelBox);
    levelRow->addWidget(LevelName, 1);
    form->addRow(QStringLiteral("&East (x) component:"), UBox);
    form->addRow(QStringLiteral("&North (y) component:"), VBox);
    form->addRow(QStringLiteral("&Level:"), levelRow);
    layout->addLayout(form);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    FillVariables(preset);
    if (preset.Level) LevelBox->setValue(*preset.Level);
    UpdateLevelName();
    connect(UBox, &QComboBox::currentIndexChanged, this, [this] { UpdateLevels(); });
    connect(LevelBox, &QSpinBox::valueChanged, this, [this] { UpdateLevelName(); });
    if (GroupBox)
        connect(GroupBox, &QComboBox::currentTextChanged, this, [this](const QString& group) { ShowGroup(group); });
}

void TVelocityDialog::FillVariables(const TNetCDFOptions& preset) {
    const QSignalBlocker blockU(UBox), blockV(VBox);
    UBox->clear();
    VBox->clear();
    for (const TNetCDFVariable& variable : FContents.Variables) {
        UBox->addItem(Caption(variable), QString::fromStdString(variable.Name));
        VBox->addItem(Caption(variable), QString::fromStdString(variable.Name));
    }
    const TVelocityPair first = FContents.Pairs.empty() ? TVelocityPair{} : FContents.Pairs.front();
    Select(UBox, preset.U.empty() ? first.U : preset.U);
    Select(VBox, preset.V.empty() ? first.V : preset.V);
    if (preset.V.empty() && first.V.empty() && VBox->count() > 1) VBox->setCurrentIndex(1);
    UpdateLevels();
}

void TVelocityDialog::UpdateLevels() {
    const TNetCDFVariable* u = FContents.Find(UBox->currentData().toString().toStdString());
    const int levels = u ? u->Levels : 1;
    LevelBox->setRange(0, std::max(levels - 1, 0));
    LevelBox->setEnabled(levels > 1);
    LevelBox->setValue(u ? u->SurfaceLevel : 0);
    UpdateLevelName();
}

void TVelocityDialog::UpdateLevelName() {
    const TNetCDFVariable* u = FContents.Find(UBox->currentData().toString().toStdString());
    const auto level = static_cast<std::size_t>(LevelBox->value());
    LevelName->setText(u && level < u->LevelNames.size() ? QString::fromStdString(u->LevelNames[level]) : QString());
}

void TVelocityDialog::ShowGroup(const QString& group) {
    try {
        FContents = InspectNetCDF(ToFileName(FFileName), group.toStdString());
    } catch (const EQuorvelError& error) {
        ShowMessage(QString::fromStdString(error.what()));
        return;
    }
    FillVariables({});
}

TNetCDFOptions TVelocityDialog::Choice() const {
    TNetCDFOptions choice = FPreset;
    if (GroupBox) choice.Group = FContents.Group;
    choice.U = UBox->currentData().toString().toStdString();
    choice.V = VBox->currentData().toString().toStdString();
    choice.Level = LevelBox->isEnabled() ? std::optional<int>(LevelBox->value()) : std::nullopt;
    return choice;
}

std::optional<TNetCDFOptions> ChooseVelocityWithDialog(QWidget* parent, const QString& fileName,
                                                       const TNetCDFContents& contents,
                                                       const TNetCDFOptions& preset) {
    TVelocityDialog dialog(fileName, contents, preset, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Choice();
}
