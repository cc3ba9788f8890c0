/*
 * Runs one long command at a time under a window-modal progress dialog. gRunning blocks any nested
 * call. The ProgressFn passed to the work maps a fraction onto kSteps, pumps events and tells the
 * work whether Cancel was pressed.
 */
#include "app/framework/ProgressRunner.h"

#include <QApplication>
#include <QProgressDialog>
#include <cmath>

namespace kv {

namespace {
bool gRunning = false;
constexpr int kSteps = 1000;  // resolution of the progress bar
}  // namespace

bool CommandRunning() {
    return gRunning;
}

bool RunWithProgress(QWidget* parent, const QString& label,
                     const std::function<void(const ProgressFn&)>& work) {
    // A nested call returns false before touching the dialog or the cursor, so the running
    // command's state stays intact.
    if (gRunning) return false;
    gRunning = true;
    QProgressDialog dialog(label, QObject::tr("Cancel"), 0, kSteps, parent);
    dialog.setWindowTitle(QStringLiteral("Kelvorate"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(400);  // ms: quick commands never flash a dialog
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ProgressFn progress = [&dialog](double fraction) {
        if (!std::isfinite(fraction)) fraction = 0.0;
        // Example: 0.4567 * 1000 = 456.7 rounds to 457. NaN and infinities become 0, and fractions
        // outside 0..1 are clamped.
        const int value = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kSteps));
        if (value != dialog.value()) dialog.setValue(value);
        QApplication::processEvents();
        // A false return asks the work to stop.
        return !dialog.wasCanceled();
    };
    work(progress);
    QApplication::restoreOverrideCursor();
    dialog.close();
    gRunning = false;
    return true;
}

}  // namespace kv
