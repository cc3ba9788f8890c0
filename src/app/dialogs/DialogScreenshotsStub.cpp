// Stand-in until the dialogs land.
#include "app/dialogs/DialogScreenshots.h"

namespace kv {
void TakeDialogScreenshots(CKelvorateDoc&, QWidget*, const QString&) {}
}  // namespace kv
