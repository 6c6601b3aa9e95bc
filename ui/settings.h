#pragma once
// What the viewer remembers between runs: the recent data sets with their
// byte-order and axis-swap choices, the folder of the last Browse and the
// main window's geometry. Kept with QSettings in the platform's place, or in
// one given file (tests use a temporary one); without a store (--no-settings)
// nothing is read or written.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

#include "ui/visform.h"

class QSettings;

struct TRecentDataSet {
    QString GridFile;
    bool Reverse = false;
    bool Hurricane = false;

    bool operator==(const TRecentDataSet&) const = default;
};

inline constexpr int kMaxRecentDataSets = 8;

// recent with entry in front: an earlier entry of the same grid file goes,
// and the list keeps at most kMaxRecentDataSets entries.
QList<TRecentDataSet> WithRecent(QList<TRecentDataSet> recent, const TRecentDataSet& entry);

class TSettings {
public:
    // The platform's place for the application's settings.
    static std::unique_ptr<TSettings> ForUser();
    // An INI file at path (created when written).
    static std::unique_ptr<TSettings> AtFile(const QString& path);

    ~TSettings();

    QList<TRecentDataSet> RecentDataSets() const;
    void SetRecentDataSets(const QList<TRecentDataSet>& recent);
    QString BrowseFolder() const;
    void SetBrowseFolder(const QString& folder);
    QByteArray MainWindowGeometry() const;
    void SetMainWindowGeometry(const QByteArray& geometry);
    // The choices new visualisation windows start with (Y Axis Up, Fill Empty
    // Regions, Smooth Background).
    TNewWindowChoices NewWindowChoices() const;
    void SetNewWindowChoices(const TNewWindowChoices& choices);

private:
    explicit TSettings(std::unique_ptr<QSettings> store);

    std::unique_ptr<QSettings> FStore;
};
