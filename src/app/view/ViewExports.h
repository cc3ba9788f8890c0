// The view's exports: the plot as a BMP, JPEG or PNG picture of the client size, and the KML
// ground overlay of an image plot, each behind its save dialog.
#pragma once

#include "view/PictureExport.h"

namespace kv {

class CKelvorateView;

// Asks for the path (the dialog asks before overwriting) and writes the picture; false when
// cancelled or failed (the failure is shown).
bool ExportPicture(CKelvorateView& view, PictureFormat format);
bool ExportKml(CKelvorateView& view);

}  // namespace kv
