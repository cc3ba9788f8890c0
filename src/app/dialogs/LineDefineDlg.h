// "Line Definition": the table of survey lines of one acquisition or of all, where names and
// level corrections are typed, lines deleted and corrections computed or changed in batch.
// Every change acts on the document at once; "Exit" closes the dialog.
#pragma once

#include <QDialog>
#include <vector>

#include "document/DialogModels.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kv {

class CVexGrid;

class CLineDefineDlg : public QDialog {
    Q_OBJECT

public:
    CLineDefineDlg(CKelvorateDoc& doc, const LineDefinitionModel& model, QWidget* parent);

    // The combo-box choice: an acquisition index, or the number of acquisitions for all.
    int Choice() const;
    CVexGrid* LineTable() const { return table_; }
    const std::vector<int>& Displayed() const { return displayed_; }

    void DeleteSelectedLines();
    void AutoCalcLevelCorrection();
    void BatchChangeLeveling();

private:
    void Rebuild();
    void CellEdited(int row, int column, const QString& text);
    void CellDoubleClicked(int row, int column);

    CKelvorateDoc& doc_;
    QComboBox* combo_ = nullptr;
    CVexGrid* table_ = nullptr;
    QCheckBox* removeMedian_ = nullptr;
    QPushButton* batch_ = nullptr;
    std::vector<int> displayed_;
};

}  // namespace kv
