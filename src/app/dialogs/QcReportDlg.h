// "Quality Control...": the survey's quality-control report with its tolerances, per line and for
// the survey, and the disabling of the readings out of tolerance as one record edit.
#pragma once

#include <QDialog>

#include "app/framework/FieldExchange.h"
#include "document/SurveyCheckModels.h"

class QLabel;
class QTableWidget;

namespace kv {

class CKelvorateDoc;

class CQcReportDlg : public QDialog {
    Q_OBJECT

public:
    CQcReportDlg(CKelvorateDoc& doc, const QualityControlModel& model, QWidget* parent);

private:
    // Reads the fields; false (with a message, the dialog staying on the field) when one is
    // refused.
    bool ReadFields();
    void Fill();
    void DisableOutOfTolerance();

    CKelvorateDoc& doc_;
    QualityControlModel model_;
    FieldExchange fields_{this};
    QTableWidget* table_ = nullptr;
    QLabel* summary_ = nullptr;
};

bool RunQualityControlDialog(CKelvorateDoc& doc, QWidget* parent);

}  // namespace kv
