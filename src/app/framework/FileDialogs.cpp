#include "app/framework/FileDialogs.h"

#include <QFileDialog>
#include <QRegularExpression>

#include "app/commands/CommandIds.h"

namespace kv {

QString QtFilterOf(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)\\s*$")));
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        entries << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

namespace dialogs {

namespace {
const QString kProjectFilter =
    QStringLiteral("Kelvorate Files (*.Mag)|*.Mag|All Files (*.*)|*.*||");
}

FileDialogSpec OpenProject() {
    return {QStringLiteral("Open"), QStringLiteral("Mag"), kProjectFilter, false};
}
FileDialogSpec SaveProject() {
    return {QStringLiteral("Save As"), QStringLiteral("Mag"), kProjectFilter, false};
}

FileDialogSpec ImportCsv() {
    return {QStringLiteral("Import csv File"), QStringLiteral("CSV"),
            QStringLiteral("Csv File (*.csv)|*.csv; *.txt|All Files (*.*)|*.*||"), true};
}

FileDialogSpec ImportBase() {
    return {
        QStringLiteral("Import Base File"), QStringLiteral("Txt"),
        QStringLiteral("Base File (*.txt, *.csv, *.stn)|*.txt;*.csv;*.stn|All Files (*.*)|*.*||"),
        true};
}

FileDialogSpec ImportHeadingCal() {
    return {QStringLiteral("Import Heading Cal csv File"), QStringLiteral("csv"),
            QStringLiteral("Csv File (*.csv)|*.csv|All Files (*.*)|*.*||"), false};
}

FileDialogSpec ExportTimeSeriesCsv() {
    return {QStringLiteral("Export Data to CSV File"), QStringLiteral("csv"),
            QStringLiteral("Csv File (*.csv)|*.csv|All Files (*.*)|*.*||"), false};
}

FileDialogSpec ExportXyz() {
    return {QStringLiteral("Export As XYZ File"), QStringLiteral("xyz"),
            QStringLiteral("XYZ File (*.xyz)|*.xyz|All Files (*.*)|*.*||"), false};
}

FileDialogSpec ExportGrid() {
    const QString filter = QStringLiteral(
        "Surfer Grid (*.grd)|*.grd|Grid Nodes (*.csv)|*.csv|GeoTIFF (*.tif)|*.tif|"
        "All Files (*.*)|*.*||");
    return {QStringLiteral("Export Grid"), QStringLiteral("grd"), filter, false};
}

FileDialogSpec ExportGeoPackage() {
    return {QStringLiteral("Export GeoPackage"), QStringLiteral("gpkg"),
            QStringLiteral("GeoPackage (*.gpkg)|*.gpkg|All Files (*.*)|*.*||"), false};
}

FileDialogSpec ExportPlot(int commandId) {
    switch (commandId) {
        case cmd::kExportBmp:
            return {QString(), QStringLiteral("bmp"),
                    QStringLiteral("BMP File (*.bmp)|*.bmp|All Files (*.*)|*.*||"), false};
        case cmd::kExportJpg:
            return {QString(), QStringLiteral("jpg"),
                    QStringLiteral("JPG File (*.jpg)|*.jpg|All Files (*.*)|*.*||"), false};
        case cmd::kExportKml:
            return {QString(), QStringLiteral("kml"),
                    QStringLiteral("KML File (*.kml)|*.kml|All Files (*.*)|*.*||"), false};
        default:
            return {QString(), QStringLiteral("png"),
                    QStringLiteral("PNG File (*.png)|*.png|All Files (*.*)|*.*||"), false};
    }
}

}  // namespace dialogs

namespace {

QStringList RunOpenDialog(QWidget* parent, const FileDialogSpec& spec) {
    QFileDialog dialog(parent, spec.Title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(spec.Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilter(QtFilterOf(spec.Filter));
    dialog.setDefaultSuffix(spec.DefaultSuffix);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString RunSaveDialog(QWidget* parent, const FileDialogSpec& spec) {
    QFileDialog dialog(parent, spec.Title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QtFilterOf(spec.Filter));
    dialog.setDefaultSuffix(spec.DefaultSuffix);  // the overwrite question is on by default
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

QString RunFolderDialog(QWidget* parent, const QString& title) {
    return QFileDialog::getExistingDirectory(parent, title);
}

}  // namespace

FileDialogHooks NativeFileDialogs() {
    return {RunOpenDialog, RunSaveDialog, RunFolderDialog};
}

}  // namespace kv
