// Export commands of the document: each takes the path or folder the user chose and returns the
// messages to show.
#include "common/Text.h"
#include "document/KelvorateDoc.h"
#include "export/CsvExport.h"
#include "export/GpxExport.h"
#include "export/GridExport.h"
#include "export/KmlExport.h"
#include "export/TextExport.h"
#include "export/XyzExport.h"

namespace kv {

namespace {

bool EndsWithCsv(const std::string& path) {
    return path.size() >= 4 && EqualsNoCase(std::string_view(path).substr(path.size() - 4), ".csv");
}

// One file per acquisition in the folder, named after it; every failure is reported, the other
// acquisitions are still written.
std::vector<std::string> WritePerAcquisition(const CMagSurvey& survey, const std::string& folder,
                                             const std::string& extension,
                                             std::string (*write)(const std::string&,
                                                                  const std::vector<CMagRecord>&),
                                             const ProgressFn& progress) {
    std::vector<std::string> messages;
    const std::string base = WithTrailingSeparator(folder);
    const double count = static_cast<double>(survey.Acquisitions.size());
    int number = 1;
    for (const CMagAcq& acq : survey.Acquisitions) {
        if (!Report(progress, (number - 1) / count)) break;
        std::string error =
            write(base + AcquisitionFileName(acq, number++, extension), acq.Records);
        if (!error.empty()) messages.push_back(std::move(error));
    }
    Report(progress, 1.0);
    return messages;
}

}  // namespace

std::vector<std::string> CKelvorateDoc::ExportTimeSeriesCsv(const std::string& path,
                                                            const ProgressFn& progress) {
    std::vector<std::string> messages;
    if (!HasAcquisitions() || !Report(progress, 0.0)) return messages;
    if (std::string error = WriteTimeSeriesCsv(path, Survey); !error.empty())
        messages.push_back(std::move(error));
    Report(progress, 1.0);
    return messages;
}

std::vector<std::string> CKelvorateDoc::ExportAcquisitionCsvFiles(const std::string& folder,
                                                                  const ProgressFn& progress) {
    return WritePerAcquisition(Survey, folder, ".csv", WriteAcquisitionCsv, progress);
}

std::vector<std::string> CKelvorateDoc::ExportGpx(const std::string& folder,
                                                  const ProgressFn& progress) {
    return WritePerAcquisition(Survey, folder, ".gpx", WriteAcquisitionGpx, progress);
}

std::vector<std::string> CKelvorateDoc::ExportXyz(const std::string& path, double spacingM,
                                                  const ProgressFn& progress) {
    std::vector<std::string> messages;
    if (!HasAcquisitions()) return messages;
    if (!(spacingM > 0)) return {"The resampling distance must be positive."};
    if (!Report(progress, 0.0)) return messages;
    const auto rows = BuildXyzRows(Survey, spacingM);
    // Resampling is the long part; once it is done the file is written whole.
    if (!Report(progress, 0.9)) return messages;
    if (!WriteTextLines(path, rows)) messages.push_back("Cannot open file:" + path);
    Report(progress, 1.0);
    return messages;
}

std::vector<std::string> CKelvorateDoc::ExportGrid(int plotType, const std::string& path,
                                                   const ProgressFn& progress) {
    CMagImage* image = ImageOfPlotType(plotType);
    if (!image) return {"The plot is not an image."};
    if (image->Grid.empty()) {
        bool cancelled = false;
        const ProgressFn watched = [&](double fraction) {
            cancelled = !Report(progress, fraction);
            return !cancelled;
        };
        PrepareImage(plotType, watched);
        if (cancelled) return {};
    }
    const std::string error =
        EndsWithCsv(path) ? WriteGridCsv(path, *image) : WriteSurferGrid(path, *image);
    if (error.empty()) return {};
    return {error};
}

std::vector<std::string> CKelvorateDoc::WriteKmlDocument(int plotType, const std::string& kmlPath) {
    const CMagImage* image = ImageOfPlotType(plotType);
    if (!image) return {};
    const LatLonBox box{image->LatMax, image->LatMin, image->LonMax, image->LonMin};
    if (!WriteKml(kmlPath, KmlPicturePath(kmlPath), box)) return {"Cannot open file:" + kmlPath};
    return {};
}

}  // namespace kv
