// Helpers of the commands that grid or draw: the plot-type option, preparing an image with
// progress, and the preconditions a plot needs.
#pragma once

#include "cli/CliSupport.h"

namespace kv {

class CKelvorateDoc;

// Fails unless the survey holds lines (images, profiles and XYZ are made from them).
void RequireLines(const CKelvorateDoc& doc);
// --plot among the image plot types; the current plot type when it is one, else 4.
int ImagePlotOption(const CKelvorateDoc& doc, const CliArgs& args);
// Grids the image of the plot type when needed, with progress; fails when it cannot.
void PrepareImageOrFail(CKelvorateDoc& doc, int plotType, CliIo& io);

}  // namespace kv
