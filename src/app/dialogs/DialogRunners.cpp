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

bool RunSplitGapDialog(CKelvorateDoc& doc, QWidget* parent) {
    const std::optional<SplitGapModel> model = OpenSplitGap(doc);
    if (!model) return false;
    CSplitAcqDlg dialog(*model, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    ApplySplitGap(doc, dialog.Model());
    return true;
}

bool RunSplitPartsDialog(CKelvorateDoc& doc, QWidget* parent) {
    const std::optional<SplitPartsModel> model = OpenSplitParts(doc);
    if (!model) return false;
    CAcqSplitDlg dialog(*model, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    ApplySplitParts(doc, dialog.Model());
    return true;
}

bool RunLowPassFilterDialog(CKelvorateDoc& doc, QWidget* parent) {
    const std::optional<LowPassFilterModel> model = OpenLowPassFilter(doc);
    if (!model) return false;
    CLowPassFltDlg dialog(*model, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The World Magnetic Model coefficient files lie beside the program.
    const std::string coefficients = QCoreApplication::applicationDirPath().toStdString();
    std::vector<std::string> messages;
    const bool ran = RunWithProgress(parent, QObject::tr("Filtering..."), [&](const ProgressFn&) {
        messages = ApplyLowPassFilter(doc, dialog.Model(), coefficients);
    });
    ShowMessages(parent, messages);
    return ran;
}

bool RunBaseCorrectionDialog(CKelvorateDoc& doc, QWidget* parent) {
    const std::optional<BaseCorrectionSettings> model = OpenBaseCorrection(doc);
    if (!model) return false;
    CBaseCorDlg dialog(*model, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    ApplyBaseCorrectionModel(doc, dialog.Model());
    return true;
}

bool RunAutoLineDialog(CKelvorateDoc& doc, QWidget* parent) {
    const std::optional<AutoLineSettings> model = OpenAutoLine(doc);
    if (!model) return false;
    CAutoLineDlg dialog(*model, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    return RunWithProgress(parent, QObject::tr("Generating lines..."),
                           [&](const ProgressFn&) { ApplyAutoLineModel(doc, dialog.Model()); });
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
    const std::optional<LevelCorrectionModel> model = OpenLevelCorrection(doc);
    if (!model) return false;
    CLevelCorDlg dialog(*model, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    ApplyLevelCorrectionModel(doc, dialog.Model());
    return true;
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
    const std::optional<ProfileDisplayModel> model = OpenProfileDisplay(doc);
    if (!model) return false;
    CDisplaySettingDlg dialog(*model, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    ApplyProfileDisplay(doc, dialog.Model());
    return true;
}

}  // namespace kv
