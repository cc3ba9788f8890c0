// The dialog runners: open a dialog on the document's dialog model and hand the result to the
// document, long commands under the progress runner.
#include "app/dialogs/DialogRunners.h"

#include <QCoreApplication>

#include "app/dialogs/AcqSplitDlg.h"
#include "app/dialogs/AutoLineDlg.h"
#include "app/dialogs/BaseCorDlg.h"
#include "app/dialogs/DisplaySettingDlg.h"
#include "app/dialogs/ImgDisplayDlg.h"
#include "app/dialogs/LevelCorDlg.h"
#include "app/dialogs/LineDefineDlg.h"
#include "app/dialogs/LowPassFltDlg.h"
#include "app/dialogs/SplitAcqDlg.h"
#include "app/framework/MessageBoxes.h"
#include "app/framework/ProgressRunner.h"

namespace kv {

namespace {

// Opens a dialog on its model (nothing when the command's preconditions are missing) and hands
// the confirmed result to `apply`.
template <class Dialog, class Model, class Apply>
bool RunFieldDialog(const std::optional<Model>& model, QWidget* parent, Apply apply) {
    if (!model) return false;
    Dialog dialog(*model, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    apply(dialog.Model());
    return true;
}

}  // namespace

bool RunSplitGapDialog(CKelvorateDoc& doc, QWidget* parent) {
    return RunFieldDialog<CSplitAcqDlg>(OpenSplitGap(doc), parent, [&](const SplitGapModel& m) {
        ShowMessages(parent, ApplySplitGap(doc, m));
    });
}

bool RunSplitPartsDialog(CKelvorateDoc& doc, QWidget* parent) {
    return RunFieldDialog<CAcqSplitDlg>(OpenSplitParts(doc), parent, [&](const SplitPartsModel& m) {
        // Thousands of parts of a few readings each cannot be taken back: ask first.
        if (doc.SplitLeavesTinyParts(m.Parts) &&
            !AskYesNo(parent,
                      QStringLiteral("Each of the %1 parts would hold fewer than 10 readings. "
                                     "Split anyway?")
                          .arg(m.Parts),
                      false))
            return;
        ApplySplitParts(doc, m);
    });
}

bool RunLowPassFilterDialog(CKelvorateDoc& doc, QWidget* parent) {
    // The World Magnetic Model coefficient files lie beside the program.
    const std::string coefficients = QCoreApplication::applicationDirPath().toStdString();
    bool ran = false;
    const bool confirmed = RunFieldDialog<CLowPassFltDlg>(
        OpenLowPassFilter(doc), parent, [&](const LowPassFilterModel& m) {
            std::vector<std::string> messages;
            ran = RunWithProgress(parent, QObject::tr("Filtering..."), [&](const ProgressFn&) {
                messages = ApplyLowPassFilter(doc, m, coefficients);
            });
            ShowMessages(parent, messages);
        });
    return confirmed && ran;
}

bool RunBaseCorrectionDialog(CKelvorateDoc& doc, QWidget* parent) {
    return RunFieldDialog<CBaseCorDlg>(
        OpenBaseCorrection(doc), parent,
        [&](const BaseCorrectionSettings& m) { ApplyBaseCorrectionModel(doc, m); });
}

bool RunAutoLineDialog(CKelvorateDoc& doc, QWidget* parent) {
    bool ran = false;
    const bool confirmed =
        RunFieldDialog<CAutoLineDlg>(OpenAutoLine(doc), parent, [&](const AutoLineSettings& m) {
            ran = RunWithProgress(parent, QObject::tr("Generating lines..."),
                                  [&](const ProgressFn&) { ApplyAutoLineModel(doc, m); });
        });
    return confirmed && ran;
}

bool RunLineDefinitionDialog(CKelvorateDoc& doc, QWidget* parent) {
    const std::optional<LineDefinitionModel> model = OpenLineDefinition(doc);
    if (!model) return false;
    CLineDefineDlg dialog(doc, *model, parent);
    dialog.exec();
    // Every edit already acted on the survey; closing only chooses the current acquisition.
    CloseLineDefinition(doc, dialog.Choice());
    return true;
}

bool RunLevelCorrectionDialog(CKelvorateDoc& doc, QWidget* parent) {
    return RunFieldDialog<CLevelCorDlg>(
        OpenLevelCorrection(doc), parent,
        [&](const LevelCorrectionModel& m) { ApplyLevelCorrectionModel(doc, m); });
}

bool RunImageDisplayDialog(CKelvorateDoc& doc, QWidget* parent) {
    const std::optional<ImageDisplayModel> model = OpenImageDisplay(doc);
    if (!model) return false;
    CImgDisplayDlg dialog(doc, *model, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    ApplyImageDisplay(doc, dialog.Model());
    return true;
}

bool RunProfileDisplayDialog(CKelvorateDoc& doc, QWidget* parent) {
    return RunFieldDialog<CDisplaySettingDlg>(
        OpenProfileDisplay(doc), parent,
        [&](const ProfileDisplayModel& m) { ApplyProfileDisplay(doc, m); });
}

}  // namespace kv
