/*
 * Turns the program's pipe-separated filter strings into Qt name filters, and builds one
 * FileDialogSpec per command. It runs Qt's open, save and folder dialogs from a spec, and a spec's
 * Directory, when set, is where the dialog opens. The last folder of each file kind is kept in
 * QSettings under "Last Folders/<kind>": StartFolder reads it and RememberFolder writes it.
 * NativeFileDialogs bundles the three runners as the replaceable hooks.
 */
#include "app/framework/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include "app/RecentFiles.h"
#include "app/commands/CommandIds.h"

namespace kv {

QString QtFilterOf(const QString& filter) {
    // Skipping empty parts drops the closing "||", leaving description and pattern pairs; an
    // unpaired final part fails the i + 1 < size test and is dropped.
    const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // A trailing parenthesised list is cut from the description, e.g. "Base File (*.txt,
        // *.csv, *.stn)" becomes "Base File", and the real patterns are appended below.
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)\\s*$")));
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Patterns are trimmed, so "*.csv; *.txt" yields "*.csv *.txt".
            const QString pattern = p.trimmed();
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        // E.g. "Kelvorate Files (*.Mag)|*.Mag|All Files (*.*)|*.*||" gives "Kelvorate Files
        // (*.Mag);;All Files (*)".
        entries << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

namespace dialogs {

namespace {
// A dialog's description; it opens wherever the caller points it.
FileDialogSpec Spec(const QString& title, const QString& suffix, const QString& filter,
                    bool multiple, const QString& kind) {
    // Directory stays empty here, so a spec opens in the toolkit's choice of folder unless the
    // caller sets it.
    FileDialogSpec spec;
    spec.Title = title;
    spec.DefaultSuffix = suffix;
    spec.Filter = filter;
    spec.Multiple = multiple;
    spec.Kind = kind;
    return spec;
}

// Open and Save As share this filter, the "Mag" suffix and the Projects folder kind.
const QString kProjectFilter =
    QStringLiteral("Kelvorate Files (*.Mag)|*.Mag|All Files (*.*)|*.*||");
}  // namespace

FileDialogSpec OpenProject() {
    return Spec(QStringLiteral("Open"), QStringLiteral("Mag"), kProjectFilter, false,
                folders::kProjects);
}
FileDialogSpec SaveProject() {
    return Spec(QStringLiteral("Save As"), QStringLiteral("Mag"), kProjectFilter, false,
                folders::kProjects);
}

FileDialogSpec ImportCsv() {
    return Spec(QStringLiteral("Import csv File"), QStringLiteral("CSV"),
                QStringLiteral("Csv File (*.csv)|*.csv; *.txt|All Files (*.*)|*.*||"), true,
                folders::kLogs);
}

FileDialogSpec ImportBase() {
    return Spec(
        QStringLiteral("Import Base File"), QStringLiteral("Txt"),
        QStringLiteral("Base File (*.txt, *.csv, *.stn)|*.txt;*.csv;*.stn|All Files (*.*)|*.*||"),
        true, folders::kBase);
}

FileDialogSpec ImportHeadingCal() {
    return Spec(QStringLiteral("Import Heading Cal csv File"), QStringLiteral("csv"),
                QStringLiteral("Csv File (*.csv)|*.csv|All Files (*.*)|*.*||"), false,
                folders::kLogs);
}

FileDialogSpec ExportTimeSeriesCsv() {
    return Spec(QStringLiteral("Export Data to CSV File"), QStringLiteral("csv"),
                QStringLiteral("Csv File (*.csv)|*.csv|All Files (*.*)|*.*||"), false,
                folders::kExports);
}

FileDialogSpec ExportXyz() {
    return Spec(QStringLiteral("Export As XYZ File"), QStringLiteral("xyz"),
                QStringLiteral("XYZ File (*.xyz)|*.xyz|All Files (*.*)|*.*||"), false,
                folders::kExports);
}

FileDialogSpec ExportGrid() {
    const QString filter = QStringLiteral(
        "Surfer Grid (*.grd)|*.grd|Grid Nodes (*.csv)|*.csv|GeoTIFF (*.tif)|*.tif|"
        "All Files (*.*)|*.*||");
    return Spec(QStringLiteral("Export Grid"), QStringLiteral("grd"), filter, false,
                folders::kExports);
}

FileDialogSpec ExportTransform() {
    return Spec(QStringLiteral("Export Grid Transform"), QStringLiteral("tif"),
                QStringLiteral("GeoTIFF (*.tif)|*.tif; *.tiff|All Files (*.*)|*.*||"), false,
                folders::kExports);
}

FileDialogSpec ExportGeoPackage() {
    return Spec(QStringLiteral("Export GeoPackage"), QStringLiteral("gpkg"),
                QStringLiteral("GeoPackage (*.gpkg)|*.gpkg|All Files (*.*)|*.*||"), false,
                folders::kExports);
}

// Any command id other than the three named falls to PNG.
FileDialogSpec ExportPlot(int commandId) {
    switch (commandId) {
        case cmd::kExportBmp:
            return Spec(QString(), QStringLiteral("bmp"),
                        QStringLiteral("BMP File (*.bmp)|*.bmp|All Files (*.*)|*.*||"), false,
                        folders::kExports);
        case cmd::kExportJpg:
            return Spec(QString(), QStringLiteral("jpg"),
                        QStringLiteral("JPG File (*.jpg)|*.jpg|All Files (*.*)|*.*||"), false,
                        folders::kExports);
        case cmd::kExportKml:
            return Spec(QString(), QStringLiteral("kml"),
                        QStringLiteral("KML File (*.kml)|*.kml|All Files (*.*)|*.*||"), false,
                        folders::kExports);
        default:
            return Spec(QString(), QStringLiteral("png"),
                        QStringLiteral("PNG File (*.png)|*.png|All Files (*.*)|*.*||"), false,
                        folders::kExports);
    }
}

}  // namespace dialogs

namespace {

QStringList RunOpenDialog(QWidget* parent, const FileDialogSpec& spec) {
    QFileDialog dialog(parent, spec.Title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Multiple allows several existing files; otherwise exactly one existing file can be chosen.
    dialog.setFileMode(spec.Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilter(QtFilterOf(spec.Filter));
    dialog.setDefaultSuffix(spec.DefaultSuffix);
    // Clearing ReadOnly lets the dialog's file view allow changes such as renaming or deleting.
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!spec.Directory.isEmpty()) dialog.setDirectory(spec.Directory);
    // Cancelling gives an empty list, the hooks' sign for nothing chosen.
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString RunSaveDialog(QWidget* parent, const FileDialogSpec& spec) {
    QFileDialog dialog(parent, spec.Title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QtFilterOf(spec.Filter));
    dialog.setDefaultSuffix(spec.DefaultSuffix);  // the overwrite question is on by default
    if (!spec.Directory.isEmpty()) dialog.setDirectory(spec.Directory);
    // The emptiness check keeps front() from running on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

QString RunFolderDialog(QWidget* parent, const QString& title, const QString& startFolder) {
    // Qt returns an empty string when the folder picker is cancelled, matching the other hooks.
    return QFileDialog::getExistingDirectory(parent, title, startFolder);
}

const QString kFolderGroup = QStringLiteral("Last Folders");

// Every call opens the settings under the same organization and application names, so StartFolder
// and RememberFolder share the stored folders.
QSettings ProgramSettings() {
    return QSettings(QString::fromLatin1(kSettingsOrganization),
                     QString::fromLatin1(kSettingsApplication));
}

}  // namespace

// The project's folder wins even over a remembered one. Settings apply only when the project path
// is empty or its folder is gone, and a remembered folder that no longer exists falls back to
// home.
QString StartFolder(const QString& kind, const QString& projectPath) {
    if (!projectPath.isEmpty()) {
        const QFileInfo project(projectPath);
        if (project.absoluteDir().exists()) return project.absolutePath();
    }
    const QString last = ProgramSettings().value(kFolderGroup + QLatin1Char('/') + kind).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    return QDir::homePath();
}

void RememberFolder(const QString& kind, const QString& chosen) {
    // With an empty kind or an empty choice (e.g. a cancelled dialog), nothing is stored.
    if (kind.isEmpty() || chosen.isEmpty()) return;
    const QFileInfo info(chosen);
    // A chosen file stores its parent folder and a chosen folder stores itself: "data/line1.csv"
    // stores the absolute path of "data".
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    ProgramSettings().setValue(kFolderGroup + QLatin1Char('/') + kind, folder);
}

FileDialogHooks NativeFileDialogs() {
    // The order follows the fields of FileDialogHooks: OpenFiles, SaveFile, ChooseFolder.
    return {RunOpenDialog, RunSaveDialog, RunFolderDialog};
}

}  // namespace kv
