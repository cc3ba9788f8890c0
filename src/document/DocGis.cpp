// GIS export commands of the document: the GeoTIFF grid and the survey GeoPackage.
#include "document/KelvorateDoc.h"
#include "export/GisExport.h"

namespace kv {

namespace {

// Gridding gets the first 90% of the bar, and writing gets the rest.
constexpr double kGriddingShare = 0.9;  // of the progress bar, when the image must grid first

// Turns a writer's error text into the list of messages; an empty text gives no message.
std::vector<std::string> Messages(std::string error) {
    if (error.empty()) return {};
    return {std::move(error)};
}

}  // namespace

std::vector<std::string> CKelvorateDoc::ExportGeoTiff(int plotType, const std::string& path,
                                                      const ProgressFn& progress) {
    CMagImage* image = ImageOfPlotType(plotType);
    if (!image) return {"The plot is not an image."};
    if (std::string refused = RefuseOverwritingProject(path); !refused.empty()) return {refused};
    // When the grid is already current, writing gets the whole bar. After gridding it starts at
    // 0.9, so a writer report of 0.5 shows as 0.9 + 0.5 × 0.1 = 0.95.
    double writeFrom = 0.0;
    if (image->Grid.empty() || image->NeedsRegrid) {
        bool cancelled = false;
        const ProgressFn gridding = [&](double fraction) {
            // The wrapper is passed only when the caller gave progress. Without one, no cancel can
            // happen and the flag stays false.
            cancelled = progress && !progress(fraction * kGriddingShare);
            return !cancelled;
        };
        PrepareImage(plotType, progress ? gridding : ProgressFn{});
        // Unlike the text grid export, a cancel here returns a message naming the file.
        if (cancelled) return {ExportCancelledText(path)};
        writeFrom = kGriddingShare;
    }
    // This calls the caller's progress without a test, so it is passed to the writer only when
    // that progress exists.
    const ProgressFn writing = [&](double fraction) {
        return progress(writeFrom + fraction * (1.0 - writeFrom));
    };
    return Messages(WriteGeoTiffGrid(path, *image, plotType, progress ? writing : ProgressFn{}));
}

std::vector<std::string> CKelvorateDoc::ExportGeoPackage(const std::string& path,
                                                         const ProgressFn& progress) {
    if (!HasAcquisitions()) return {};
    if (std::string refused = RefuseOverwritingProject(path); !refused.empty()) return {refused};
    return Messages(WriteSurveyGeoPackage(path, Survey, progress));
}

}  // namespace kv
