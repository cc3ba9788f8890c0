// Long commands run through one progress runner: a modal progress dialog whose Cancel reaches the
// engine's progress callback. Everything runs on the interface thread; the window keeps painting
// because the callback pumps events, and no other command may start meanwhile.
#pragma once

#include <QString>
#include <functional>

#include "imaging/MagImage.h"  // ProgressFn

class QWidget;

namespace kv {

// Runs work with a progress dialog labelled `label` (shown only when the work lasts more than a
// moment). Returns false when another command is already running (work is not run).
bool RunWithProgress(QWidget* parent, const QString& label,
                     const std::function<void(const ProgressFn&)>& work);

// True while a command runs under RunWithProgress; command handlers refuse to start then.
bool CommandRunning();

}  // namespace kv
