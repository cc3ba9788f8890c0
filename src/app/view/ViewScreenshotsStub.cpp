// Stand-in until mouse editing lands.
#include "app/view/ViewScreenshots.h"

namespace kv {
void TakeViewScreenshots(CKelvorateDoc&, CKelvorateView&, QWidget*, const QString&) {}
}  // namespace kv
