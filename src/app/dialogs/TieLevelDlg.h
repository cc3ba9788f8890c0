// "Tie-Line Leveling": the correction model and the field the lines are levelled on, then a
// report of the corrections and of the mis-ties before and after.
#pragma once

#include "app/dialogs/DialogParts.h"
#include "document/SurveyCheckModels.h"

namespace kv {

class CKelvorateDoc;

class CTieLevelDlg : public CFieldDialog {
    Q_OBJECT

public:
    CTieLevelDlg(const TieLevelModel& model, QWidget* parent);
    const TieLevelModel& Model() const { return model_; }

private:
    TieLevelModel model_;
};

// The levelling's result: mis-tie statistics and one row per line.
class CTieLevelReportDlg : public QDialog {
    Q_OBJECT

public:
    CTieLevelReportDlg(const CKelvorateDoc& doc, const TieLevelResult& result, QWidget* parent);
};

// The command: the dialog, the levelling under the progress runner, the report (or the error).
bool RunTieLevelDialog(CKelvorateDoc& doc, QWidget* parent);

}  // namespace kv
