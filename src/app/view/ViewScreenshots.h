// Pictures of mouse editing as a user sees it, for the screenshot script.
#pragma once

#include <QString>

class QWidget;

namespace kv {

class CKelvorateDoc;
class CKelvorateView;

// Drives the view with synthetic mouse input (the advanced band on the current-acquisition map,
// a rubber band in the middle of a drag) and writes "view-<name>.png" pictures of the whole
// main window into outDir. The document is left as it was found only if the caller saved it.
void TakeViewScreenshots(CKelvorateDoc& doc, CKelvorateView& view, QWidget* mainWindow,
                         const QString& outDir);

}  // namespace kv
