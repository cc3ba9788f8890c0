// Stand-ins until the dialogs land: every command's dialog counts as cancelled.
#include "app/dialogs/DialogRunners.h"

namespace kv {
bool RunSplitGapDialog(CKelvorateDoc&, QWidget*) { return false; }
bool RunSplitPartsDialog(CKelvorateDoc&, QWidget*) { return false; }
bool RunLowPassFilterDialog(CKelvorateDoc&, QWidget*) { return false; }
bool RunBaseCorrectionDialog(CKelvorateDoc&, QWidget*) { return false; }
bool RunAutoLineDialog(CKelvorateDoc&, QWidget*) { return false; }
bool RunLineDefinitionDialog(CKelvorateDoc&, QWidget*) { return false; }
bool RunLevelCorrectionDialog(CKelvorateDoc&, QWidget*) { return false; }
bool RunImageDisplayDialog(CKelvorateDoc&, QWidget*) { return false; }
bool RunProfileDisplayDialog(CKelvorateDoc&, QWidget*) { return false; }
bool RunLineEditSelectionDialog(CKelvorateDoc&, int, QWidget*) { return false; }
}  // namespace kv
