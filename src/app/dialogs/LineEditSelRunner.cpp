// The line edit selection runner: the document opens the selection of the map's band, the dialog
// shows its segments, and the document carries out what the user confirmed.
#include "app/dialogs/DialogRunners.h"
#include "app/dialogs/LineEditSelDlg.h"
#include "document/DocMouseEdit.h"

namespace kv {

namespace {

LineEditSelView ToView(const LineEditSelectionModel& m) {
    LineEditSelView v;
    v.WindowTitle = m.WindowTitle;
    v.DefaultButtonText = m.DefaultButtonText;
    v.AllButtonText = m.AllButtonText;
    v.GapFactor = m.GapFactor;
    v.MedianSpacingM = m.MedianSpacingM;
    v.MedianIntervalS = m.MedianIntervalS;
    v.MedianAzimuthDeg = m.MedianAzimuthDeg;
    v.LengthM = m.LengthM;
    v.TotalTimeS = m.TotalTimeS;
    v.LineWidthM = m.LineWidthM;
    v.Rows.assign(m.Rows.begin(), m.Rows.end());
    v.LongestRow = m.LongestRow;
    return v;
}

}  // namespace

bool RunLineEditSelectionDialog(CKelvorateDoc& doc, int editMode, QWidget* parent) {
    LineEditSelectionModel model = OpenLineEditSelection(doc, editMode);
    if (!model.Valid) return false;
    CLineEditSelDlg dialog(
        ToView(model),
        [&](int gapFactor, double lineWidthM, LineEditSelView& view) {
            RecalculateLineEditSelection(doc, model, gapFactor, lineWidthM);
            view = ToView(model);
        },
        parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    model.GapFactor = dialog.GapFactor();
    ConfirmLineEditSelection(doc, model, dialog.ChosenSegments());
    return true;
}

}  // namespace kv
