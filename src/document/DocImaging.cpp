// Image commands of the document: preparing and refreshing the four images and the settings of
// the "Image Display Setting" dialog.
#include <algorithm>

#include "common/Text.h"
#include "document/KelvorateDoc.h"
#include "imaging/ColorTable.h"

namespace kv {

namespace {

constexpr int kResolutionIndexMax = 3;  // 64, 128, 256, 512
constexpr int kSmallestResolutionLog2 = 6;

int ResolutionIndex(int resolution) {
    switch (resolution) {
        case 64:
            return 0;
        case 256:
            return 2;
        case 512:
            return 3;
        default:
            return 1;
    }
}

}  // namespace

CMagImage* CKelvorateDoc::ImageOfPlotType(int plotType) {
    const int i = ImageIndexOfPlotType(plotType);
    return i < 0 ? nullptr : &Images[i];
}

bool CKelvorateDoc::PrepareImage(int plotType, const ProgressFn& progress) {
    CMagImage* image = ImageOfPlotType(plotType);
    if (!image) return false;
    const bool drawn = image->Prepare(Survey, plotType, Profile.ResampleSpace, UpwardHeight,
                                      DownwardHeight, progress);
    // The new table is saved with the project like one the user chose.
    if (image->ColorTableRenewed) SetModified(true);
    return drawn;
}

std::string CKelvorateDoc::TakeImageNotice(int plotType) {
    CMagImage* image = ImageOfPlotType(plotType);
    if (!image || !image->ColorTableRenewed) return {};
    image->ColorTableRenewed = false;
    std::string unit = image->Unit;
    unit.erase(0, unit.find_first_not_of(' '));
    return "The values left the colour table's range: default table for " +
           FormatFixed(image->ValueMin, 2) + " to " + FormatFixed(image->ValueMax, 2) + " " + unit;
}

void CKelvorateDoc::RefreshImage(int plotType) {
    if (CMagImage* image = ImageOfPlotType(plotType)) image->Refresh();
}

void CKelvorateDoc::RefreshImages() {
    RefreshImage(Survey.PlotType);
    NotifyRedraw();
}

CKelvorateDoc::ImageSettings CKelvorateDoc::CurrentImageSettings() const {
    ImageSettings settings;
    const int i = ImageIndexOfPlotType(Survey.PlotType);
    if (i < 0) return settings;
    const CMagImage& image = Images[i];
    settings.Colors = image.Colors;
    settings.Levels = image.Levels;
    settings.ResolutionIndex = ResolutionIndex(image.Resolution);
    settings.IdwPower = image.IdwPower;
    settings.ResampleSpace = image.ResampleSpace;
    settings.UpwardHeight = UpwardHeight;
    settings.DownwardHeight = DownwardHeight;
    return settings;
}

bool CKelvorateDoc::SetContinuationHeights(double upwardM, double downwardM) {
    if (upwardM == UpwardHeight && downwardM == DownwardHeight) return false;
    if (upwardM != UpwardHeight) Images[ImageIndexOfPlotType(kUpwardImage)].NeedsRegrid = true;
    if (downwardM != DownwardHeight)
        Images[ImageIndexOfPlotType(kDownwardImage)].NeedsRegrid = true;
    UpwardHeight = upwardM;
    DownwardHeight = downwardM;
    MarkChanged(kChangeImageGrid | kChangeDisplay);
    return true;
}

void CKelvorateDoc::ApplyImageSettings(const ImageSettings& settings) {
    CMagImage* image = ImageOfPlotType(Survey.PlotType);
    if (!image) return;
    SetContinuationHeights(settings.UpwardHeight, settings.DownwardHeight);
    const bool coloursChanged =
        image->Colors != settings.Colors || image->Levels != settings.Levels;
    image->Colors = settings.Colors;
    image->Levels = settings.Levels;
    const int index = std::clamp(settings.ResolutionIndex, 0, kResolutionIndexMax);
    const int resolution = 1 << (index + kSmallestResolutionLog2);
    if (resolution != image->Resolution || settings.IdwPower != image->IdwPower ||
        settings.ResampleSpace != image->ResampleSpace) {
        image->Resolution = resolution;
        image->IdwPower = settings.IdwPower;
        image->ResampleSpace = settings.ResampleSpace;
        image->NeedsRegrid = true;
        MarkChanged(kChangeImageGrid);
    } else if (coloursChanged) {
        MarkChanged(kChangeImageGrid);
    }
    NotifyRedraw();
}

void CKelvorateDoc::DefaultImageColors(ImageSettings& settings) const {
    const int i = ImageIndexOfPlotType(Survey.PlotType);
    if (i < 0) return;
    // A grid without a single inside node has no value range: the levels would be -inf and NaN.
    if (!(Images[i].ValueMin <= Images[i].ValueMax)) return;
    ColorTable table = DefaultColorTable(Images[i].ValueMin, Images[i].ValueMax);
    settings.Colors = std::move(table.Colors);
    settings.Levels = std::move(table.Levels);
}

void CKelvorateDoc::ReverseImageColors(ImageSettings& settings) {
    ReverseColors(settings.Colors);
}

std::string CKelvorateDoc::SetImageColorRange(ImageSettings& settings, double minLevel,
                                              double maxLevel) {
    return SetColorRange(settings.Levels, minLevel, maxLevel);
}

}  // namespace kv
