/*
 * Keeps the user's choices between runs in a QSettings store, either the user's own or one at a
 * given file. Readers fall back to empty or false values where nothing is stored, and each setter
 * ends with sync, so a change is written out at once. The recent list is stored as a QSettings
 * array, and WithRecent works out its new order without touching the store.
 */
#include "ui/settings.h"

#include <QSettings>

#include <algorithm>
#include <utility>

namespace {

// These texts are the keys in stored settings; changing one makes values saved under the old key
// unreadable.
const QString kRecentGroup = QStringLiteral("recent");
const QString kGridFileKey = QStringLiteral("gridFile");
const QString kReverseKey = QStringLiteral("reverseBytes");
const QString kHurricaneKey = QStringLiteral("swapXY");
const QString kBrowseFolderKey = QStringLiteral("browseFolder");
const QString kGeometryKey = QStringLiteral("mainWindow/geometry");
const QString kYAxisUpKey = QStringLiteral("view/yAxisUp");
const QString kFillEmptyRegionsKey = QStringLiteral("view/fillEmptyRegions");
const QString kSmoothBackgroundKey = QStringLiteral("view/smoothBackground");

}  // namespace

// Works on its own copy. An earlier entry with the same path goes first, so the new one replaces
// it along with its flags: adding B to A, B, C gives B, A, C. Paths are compared exactly,
// including case.
QList<TRecentDataSet> WithRecent(QList<TRecentDataSet> recent, const TRecentDataSet& entry) {
    recent.removeIf([&](const TRecentDataSet& earlier) { return earlier.GridFile == entry.GridFile; });
    recent.prepend(entry);
    // Cuts from the end, where the oldest entries are.
    if (recent.size() > kMaxRecentDataSets) recent.resize(kMaxRecentDataSets);
    return recent;
}

TSettings::TSettings(std::unique_ptr<QSettings> store) : FStore(std::move(store)) {}

TSettings::~TSettings() = default;

std::unique_ptr<TSettings> TSettings::ForUser() {
    return std::unique_ptr<TSettings>(new TSettings(std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvel"),
        QStringLiteral("Quorvel"))));
}

std::unique_ptr<TSettings> TSettings::AtFile(const QString& path) {
    return std::unique_ptr<TSettings>(
        new TSettings(std::make_unique<QSettings>(path, QSettings::IniFormat)));
}

QList<TRecentDataSet> TSettings::RecentDataSets() const {
    QList<TRecentDataSet> recent;
    const int count = FStore->beginReadArray(kRecentGroup);
    // The stored count is capped, so a longer list in the store is read only up to the limit. A
    // missing array counts 0 and gives an empty list.
    for (int index = 0; index < std::min(count, kMaxRecentDataSets); ++index) {
        FStore->setArrayIndex(index);
        TRecentDataSet entry{FStore->value(kGridFileKey).toString(),
                             FStore->value(kReverseKey, false).toBool(),
                             FStore->value(kHurricaneKey, false).toBool()};
        // Entries without a path are skipped, so the result can be shorter than the count.
        if (!entry.GridFile.isEmpty()) recent.append(entry);
    }
    // Must close the array, or later keys would be looked up inside it.
    FStore->endArray();
    return recent;
}

void TSettings::SetRecentDataSets(const QList<TRecentDataSet>& recent) {
    // Without this, a shorter list would leave old entries behind: going from five to two would
    // keep the last three in the store.
    FStore->remove(kRecentGroup);
    FStore->beginWriteArray(kRecentGroup, static_cast<int>(recent.size()));
    for (int index = 0; index < recent.size(); ++index) {
        FStore->setArrayIndex(index);
        FStore->setValue(kGridFileKey, recent[index].GridFile);
        FStore->setValue(kReverseKey, recent[index].Reverse);
        FStore->setValue(kHurricaneKey, recent[index].Hurricane);
    }
    FStore->endArray();
    FStore->sync();
}

QString TSettings::BrowseFolder() const {
    return FStore->value(kBrowseFolderKey).toString();
}

void TSettings::SetBrowseFolder(const QString& folder) {
    FStore->setValue(kBrowseFolderKey, folder);
    FStore->sync();
}

QByteArray TSettings::MainWindowGeometry() const {
    return FStore->value(kGeometryKey).toByteArray();
}

void TSettings::SetMainWindowGeometry(const QByteArray& geometry) {
    FStore->setValue(kGeometryKey, geometry);
    FStore->sync();
}

TNewWindowChoices TSettings::NewWindowChoices() const {
    TNewWindowChoices choices;
    choices.YAxisUp = FStore->value(kYAxisUpKey, false).toBool();
    choices.FillEmptyRegions = FStore->value(kFillEmptyRegionsKey, false).toBool();
    choices.SmoothBackground = FStore->value(kSmoothBackgroundKey, false).toBool();
    return choices;
}

void TSettings::SetNewWindowChoices(const TNewWindowChoices& choices) {
    FStore->setValue(kYAxisUpKey, choices.YAxisUp);
    FStore->setValue(kFillEmptyRegionsKey, choices.FillEmptyRegions);
    FStore->setValue(kSmoothBackgroundKey, choices.SmoothBackground);
    FStore->sync();
}
