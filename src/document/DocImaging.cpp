// Image commands of the document: preparing and refreshing the four images and the settings of
// the "Image Display Setting" dialog.
#include <algorithm>
#include <map>
#include <sstream>

#include "common/Text.h"
#include "document/DialogRanges.h"
#include "document/KelvorateDoc.h"
#include "imaging/ColorTable.h"

namespace kv {

namespace {

// Indexes 0 to 3 give 1 << (index + 6), which is 64, 128, 256 and 512.
constexpr int kResolutionIndexMax = 3;  // 64, 128, 256, 512
constexpr int kSmallestResolutionLog2 = 6;

// Any resolution that is not 64, 256 or 512 maps to index 1, which stands for 128.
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

// Sidecar section of the images not gridded by inverse distance, one line each:
// "<plot type> mincurv <tension>".
constexpr char kGriddingSection[] = "image-gridding";
constexpr char kMinCurvName[] = "mincurv";

using GriddingTable = std::map<int, CKelvorateDoc::ImageGridding>;

// Parses the sidecar section. A line "2 mincurv 0.25" gives plot type 2 minimum curvature with
// tension 0.25, provided that tension lies in the allowed range. A repeated plot type keeps its
// last line.
GriddingTable ReadGridding(const ProjectExtras& extras) {
    GriddingTable table;
    const std::string* body = extras.Find(kGriddingSection);
    if (!body) return table;
    std::istringstream in(*body);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        int plotType = 0;
        std::string method;
        double tension = 0.0;
        // A line this program cannot read leaves that image to inverse distance.
        if (fields >> plotType >> method >> tension && method == kMinCurvName &&
            tension >= kTensionRange.Min && tension <= kTensionRange.Max)
            table[plotType] = {GridMethod::MinimumCurvature, tension};
    }
    return table;
}

void WriteGridding(ProjectExtras& extras, const GriddingTable& table) {
    std::ostringstream out;
    // Seventeen digits let a tension survive the trip through text exactly. PrepareImage compares
    // tensions for exact equality, so a rounded value would force a regrid after every reload.
    out.precision(17);
    for (const auto& [plotType, g] : table)
        if (g.Method == GridMethod::MinimumCurvature)
            out << plotType << ' ' << kMinCurvName << ' ' << g.Tension << '\n';
    // Only minimum-curvature entries are written, so an inverse-distance choice is stored by its
    // absence.
    extras.Set(kGriddingSection, out.str());  // empty: the section goes
}

}  // namespace

// Parses the sidecar again on every call. A plot type with no entry gets the default gridding.
CKelvorateDoc::ImageGridding CKelvorateDoc::StoredGridding(int plotType) const {
    const GriddingTable table = ReadGridding(Extras);
    const auto found = table.find(plotType);
    return found == table.end() ? ImageGridding{} : found->second;
}

CMagImage* CKelvorateDoc::ImageOfPlotType(int plotType) {
    const int i = ImageIndexOfPlotType(plotType);
    // Gives null for a plot type without an image.
    return i < 0 ? nullptr : &Images[i];
}

bool CKelvorateDoc::PrepareImage(int plotType, const ProgressFn& progress) {
    CMagImage* image = ImageOfPlotType(plotType);
    if (!image) return false;
    const ImageGridding gridding = StoredGridding(plotType);
    // Brings the image's method and tension in line with the stored choice first. Any difference
    // forces a regrid before Prepare runs.
    if (gridding.Method != image->Method || gridding.Tension != image->Tension) {
        image->Method = gridding.Method;
        image->Tension = gridding.Tension;
        image->NeedsRegrid = true;
    }
    const bool drawn = image->Prepare(Survey, plotType, Profile.ResampleSpace, UpwardHeight,
                                      DownwardHeight, progress);
    // The new table is saved with the project like one the user chose.
    if (image->ColorTableRenewed) SetModified(true);
    return drawn;
}

// Gives the notice once per renewal, since it clears the flag. Leading spaces are stripped from
// the unit before it is put in the text.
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
    // Only the image of the current plot type is refreshed.
    RefreshImage(Survey.PlotType);
    NotifyRedraw();
}

CKelvorateDoc::ImageSettings CKelvorateDoc::CurrentImageSettings() const {
    ImageSettings settings;
    const int i = ImageIndexOfPlotType(Survey.PlotType);
    // A plot type without an image gives the default settings.
    if (i < 0) return settings;
    const CMagImage& image = Images[i];
    settings.Colors = image.Colors;
    settings.Levels = image.Levels;
    settings.ResolutionIndex = ResolutionIndex(image.Resolution);
    settings.IdwPower = image.IdwPower;
    settings.ResampleSpace = image.ResampleSpace;
    settings.UpwardHeight = UpwardHeight;
    settings.DownwardHeight = DownwardHeight;
    const ImageGridding gridding = StoredGridding(Survey.PlotType);
    settings.MethodIndex = gridding.Method == GridMethod::MinimumCurvature ? 1 : 0;
    settings.Tension = gridding.Tension;
    return settings;
}

// Returns false when neither height changes. Each changed height flags only its own image for
// regridding.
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

// Acts only on the current plot type's image. A new resolution, IDW power or resample spacing
// forces a regrid. A change of colours alone only marks the grid changed. The gridding method goes
// into the sidecar only when it differs from the stored one.
void CKelvorateDoc::ApplyImageSettings(const ImageSettings& settings) {
    CMagImage* image = ImageOfPlotType(Survey.PlotType);
    if (!image) return;
    SetContinuationHeights(settings.UpwardHeight, settings.DownwardHeight);
    const bool coloursChanged =
        image->Colors != settings.Colors || image->Levels != settings.Levels;
    image->Colors = settings.Colors;
    image->Levels = settings.Levels;
    const int index = std::clamp(settings.ResolutionIndex, 0, kResolutionIndexMax);
    // For example, index 2 gives 1 << 8, which is 256.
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
    const ImageGridding gridding{
        settings.MethodIndex == 1 ? GridMethod::MinimumCurvature : GridMethod::InverseDistance,
        std::clamp(settings.Tension, kTensionRange.Min, kTensionRange.Max)};
    const ImageGridding stored = StoredGridding(Survey.PlotType);
    // The tension of an inverse-distance image is not kept: nothing would use it.
    if (gridding.Method != stored.Method ||
        (gridding.Method == GridMethod::MinimumCurvature && gridding.Tension != stored.Tension)) {
        GriddingTable table = ReadGridding(Extras);
        table[Survey.PlotType] = gridding;
        WriteGridding(Extras, table);
        image->NeedsRegrid = true;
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
    // Returns the text from SetColorRange, which the dialog shows.
    return SetColorRange(settings.Levels, minLevel, maxLevel);
}

}  // namespace kv
