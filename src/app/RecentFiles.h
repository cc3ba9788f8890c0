// The recent-file list of four projects, kept in the program's settings.
#pragma once

#include <QObject>
#include <QStringList>

namespace kv {

// Settings of the program live under this organisation and application name.
inline constexpr char kSettingsOrganization[] = "Local AppWizard-Generated Applications";
inline constexpr char kSettingsApplication[] = "Kelvorate";

class CRecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxFiles = 4;

    explicit CRecentFiles(QObject* parent = nullptr);

    QStringList Files() const { return files_; }
    // Puts the project at the head of the list (once); the oldest falls off.
    void Add(const QString& path);
    // Takes a project that could not be opened off the list.
    void Remove(const QString& path);
    // Writes the list to the settings (also done on every change).
    void Store() const;

signals:
    void Changed();

private:
    QStringList files_;
};

}  // namespace kv
