// Every dialog of the program behind one function: it opens the dialog with the document's
// initial values, and on OK hands the result to the document's method for the command (long
// commands through the progress runner) and shows the messages that come back. Each returns
// true when the user confirmed and the document was asked to act.
#pragma once

class QWidget;

namespace kv {

class CKelvorateDoc;

bool RunSplitGapDialog(CKelvorateDoc& doc, QWidget* parent);         // CSplitAcqDlg, 32901
bool RunSplitPartsDialog(CKelvorateDoc& doc, QWidget* parent);       // CAcqSplitDlg, 32842
bool RunLowPassFilterDialog(CKelvorateDoc& doc, QWidget* parent);    // CLowPassFltDlg, 32803
bool RunBaseCorrectionDialog(CKelvorateDoc& doc, QWidget* parent);   // CBaseCorDlg, 32805
bool RunAutoLineDialog(CKelvorateDoc& doc, QWidget* parent);         // CAutoLineDlg, 32807
bool RunLineDefinitionDialog(CKelvorateDoc& doc, QWidget* parent);   // CLineDefineDlg, 32801
bool RunLevelCorrectionDialog(CKelvorateDoc& doc, QWidget* parent);  // CLevelCorDlg, 32809
bool RunImageDisplayDialog(CKelvorateDoc& doc, QWidget* parent);     // CImgDisplayDlg, 32886
bool RunProfileDisplayDialog(CKelvorateDoc& doc, QWidget* parent);   // CDisplaySettingDlg, 32850
// CLineEditSelDlg from the advanced-edit band; editMode 1 disable, 2 enable, 3 add to a line.
bool RunLineEditSelectionDialog(CKelvorateDoc& doc, int editMode, QWidget* parent);

}  // namespace kv
