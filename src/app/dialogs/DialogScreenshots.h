// Pictures of every dialog as a user meets it, for the screenshot script.
#pragma once

#include <QString>

class QWidget;

namespace kv {

class CKelvorateDoc;

// Opens each dialog (non-modally) over mainWindow on the document, lets it lay out, writes
// "dialog-<name>.png" into outDir and closes it again without applying anything.
void TakeDialogScreenshots(CKelvorateDoc& doc, QWidget* mainWindow, const QString& outDir);

// The survey checks on a survey with tie lines: "Tie-Line Leveling" before and after (the
// levelling is applied to `doc`) and the quality-control report.
void TakeSurveyCheckScreenshots(CKelvorateDoc& doc, QWidget* mainWindow, const QString& outDir);

}  // namespace kv
