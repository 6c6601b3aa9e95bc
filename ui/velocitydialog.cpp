/*
 * Asks for the two velocity variables and the level, and returns them merged into the caller's
 * options. The constructor fills both boxes from the file's variables, selects the starting pair,
 * then sets the level range and only after that the level. From then on each change of the u
 * variable adjusts the range through UpdateLevels. ChooseVelocityWithDialog runs the dialog and
 * reads Choice only when it was accepted.
 */
#include "ui/velocitydialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/application.h"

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
    : QDialog(parent), FContents(contents), FPreset(preset) {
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
    UBox = new QComboBox(this);
    VBox = new QComboBox(this);
    for (const TNetCDFVariable& variable : contents.Variables) {
        // The bare name travels as item data because the caption may carry a description; Select
        // and Choice both work on the data.
        UBox->addItem(Caption(variable), QString::fromStdString(variable.Name));
        VBox->addItem(Caption(variable), QString::fromStdString(variable.Name));
    }
    LevelBox = new QSpinBox(this);
    form->addRow(QStringLiteral("&East (x) component:"), UBox);
    form->addRow(QStringLiteral("&North (y) component:"), VBox);
    form->addRow(QStringLiteral("&Level:"), LevelBox);
    layout->addLayout(form);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const TVelocityPair first = contents.Pairs.empty() ? TVelocityPair{} : contents.Pairs.front();
    Select(UBox, preset.U.empty() ? first.U : preset.U);
    Select(VBox, preset.V.empty() ? first.V : preset.V);
    // With no v named by preset or pair, the box would stay on the first variable, where u starts
    // by default as well; the second is offered instead.
    if (preset.V.empty() && first.V.empty() && VBox->count() > 1) VBox->setCurrentIndex(1);
    // Connected after the starting selections, so the explicit call below sets the range once for
    // the final u.
    connect(UBox, &QComboBox::currentIndexChanged, this, [this] { UpdateLevels(); });
    UpdateLevels();
    // Must follow UpdateLevels, since a spin box clamps to its current range: a preset level of 5
    // in a variable with 3 levels becomes 2.
    LevelBox->setValue(preset.Level);
}

void TVelocityDialog::UpdateLevels() {
    const int levels = FContents.LevelsOf(UBox->currentData().toString().toStdString());
    // Levels count from 0: 4 levels give 0 to 3, and a count of 0 or 1 gives only 0, with the box
    // disabled. A narrower range also pulls the current value down to its new maximum.
    LevelBox->setRange(0, std::max(levels - 1, 0));
    LevelBox->setEnabled(levels > 1);
}

TNetCDFOptions TVelocityDialog::Choice() const {
    // Starting from the preset carries through the options this dialog does not ask about.
    TNetCDFOptions choice = FPreset;
    choice.U = UBox->currentData().toString().toStdString();
    choice.V = VBox->currentData().toString().toStdString();
    choice.Level = LevelBox->value();
    return choice;
}

std::optional<TNetCDFOptions> ChooseVelocityWithDialog(QWidget* parent, const QString& fileName,
                                                       const TNetCDFContents& contents,
                                                       const TNetCDFOptions& preset) {
    TVelocityDialog dialog(fileName, contents, preset, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Choice();
}
