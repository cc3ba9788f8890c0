/*
 * Checks that a view on an empty document can be grabbed as a picture of exactly its requested
 * size, with no survey data loaded.
 */
#include <gtest/gtest.h>

#include "app/view/KelvorateView.h"
#include "document/KelvorateDoc.h"

namespace kv {
namespace {

TEST(DesktopView, PaintsAnEmptyDocumentWithoutData) {
    CKelvorateDoc doc;
    CKelvorateView view(doc);
    view.resize(320, 200);
    const QImage picture = view.grab().toImage();
    EXPECT_EQ(picture.size(), QSize(320, 200));
}

}  // namespace
}  // namespace kv
