// The common file dialogs of the program: open (one or several files), save (with the question
// before overwriting) and the folder picker. Each command names its dialog by one FileDialogSpec;
// filters are written as the program's resources have them ("Description|patterns|...||") and
// turned into Qt's syntax here. The main window calls the dialogs through FileDialogHooks, which
// tests replace to hand in paths without a window.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace kv {

struct FileDialogSpec {
    QString Title;          // empty: the toolkit's "Open" / "Save As"
    QString DefaultSuffix;  // without the dot, added when the user types none
    QString Filter;         // "Description|patterns|Description|patterns||"
    bool Multiple = false;  // open dialogs only
    QString Kind;           // the kind of file, whose last folder the settings keep
    QString Directory;      // where the dialog opens; empty: the toolkit's choice
};

// Kinds of file that remember their folders apart.
namespace folders {
inline const QString kProjects = QStringLiteral("Projects");
inline const QString kLogs = QStringLiteral("Logs");
inline const QString kBase = QStringLiteral("Base");
inline const QString kExports = QStringLiteral("Exports");
}  // namespace folders

// The folder a dialog for `kind` opens in: the open project's folder, else the last folder used
// for that kind of file (kept in the settings), else the home folder.
QString StartFolder(const QString& kind, const QString& projectPath);
// Keeps the folder of a chosen file (or a chosen folder) as the last one of its kind.
void RememberFolder(const QString& kind, const QString& chosen);

// "Csv File (*.csv)|*.csv; *.txt|All Files (*.*)|*.*||" -> "Csv File (*.csv *.txt);;All Files (*)".
// The description keeps its words; its parenthesised pattern list is replaced by the real one,
// and "*.*" becomes "*" so that files without an extension show too.
QString QtFilterOf(const QString& filter);

// The dialogs of the commands.
namespace dialogs {
FileDialogSpec OpenProject();
FileDialogSpec SaveProject();
FileDialogSpec ImportCsv();
FileDialogSpec ImportBase();
FileDialogSpec ImportHeadingCal();
FileDialogSpec ExportTimeSeriesCsv();
FileDialogSpec ExportXyz();
FileDialogSpec ExportGrid();
FileDialogSpec ExportGeoPackage();
FileDialogSpec ExportTransform();          // a grid transform's GeoTIFF
FileDialogSpec ExportPlot(int commandId);  // 32892 BMP, 32895 JPG, 32897 KML, 32899 PNG
inline const QString kAcqCsvFolderTitle = QStringLiteral("Choose Folder To Export CSV Files");
inline const QString kGpxFolderTitle = QStringLiteral("Choose Folder To Export GPX Files");
}  // namespace dialogs

// Replaceable entry points; each returns nothing (an empty list or text) when cancelled.
struct FileDialogHooks {
    std::function<QStringList(QWidget*, const FileDialogSpec&)> OpenFiles;
    std::function<QString(QWidget*, const FileDialogSpec&)> SaveFile;
    std::function<QString(QWidget*, const QString& title, const QString& startFolder)> ChooseFolder;
};

// The toolkit's dialogs.
FileDialogHooks NativeFileDialogs();

}  // namespace kv
