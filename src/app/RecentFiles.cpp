/*
 * Holds the recent-project list in memory and mirrors it into one settings group. The constructor
 * reads up to kMaxFiles stored entries. Add and Remove change the list, then call Store and emit
 * Changed.
 */
#include "app/RecentFiles.h"

#include <QFileInfo>
#include <QSettings>

namespace kv {

namespace {
const QString kGroup = QStringLiteral("Recent File List");
QString EntryKey(int i) {
    // Keys count from one, so index 0 is stored as File1 and index 3 as File4.
    return QStringLiteral("File%1").arg(i + 1);
}
}  // namespace

CRecentFiles::CRecentFiles(QObject* parent) : QObject(parent) {
    QSettings settings(QString::fromLatin1(kSettingsOrganization),
                       QString::fromLatin1(kSettingsApplication));
    settings.beginGroup(kGroup);
    for (int i = 0; i < kMaxFiles; ++i) {
        const QString path = settings.value(EntryKey(i)).toString();
        // Empty and repeated stored values are skipped, so a gap such as a missing File2 leaves no
        // empty slot in the list.
        if (!path.isEmpty() && !files_.contains(path)) files_ << path;
    }
}

void CRecentFiles::Add(const QString& path) {
    // Paths are compared in absolute form, so a relative and an absolute name of one project count
    // as one entry.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    files_.removeAll(absolute);
    files_.prepend(absolute);
    while (files_.size() > kMaxFiles) files_.removeLast();
    Store();
    emit Changed();
}

void CRecentFiles::Remove(const QString& path) {
    if (files_.removeAll(QFileInfo(path).absoluteFilePath()) == 0) return;
    Store();
    emit Changed();
}

void CRecentFiles::Store() const {
    QSettings settings(QString::fromLatin1(kSettingsOrganization),
                       QString::fromLatin1(kSettingsApplication));
    settings.beginGroup(kGroup);
    // Keys past the list's length are removed, so a list that shrank from four to two leaves no
    // stale File3 or File4 behind.
    for (int i = 0; i < kMaxFiles; ++i) {
        if (i < files_.size())
            settings.setValue(EntryKey(i), files_[i]);
        else
            settings.remove(EntryKey(i));
    }
}

}  // namespace kv
