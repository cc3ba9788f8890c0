// Export commands of the document: each takes the path or folder the user chose and returns the
// messages to show.
#include "common/SafeFile.h"
#include "common/Text.h"
#include "document/KelvorateDoc.h"
#include "export/CsvExport.h"
#include "export/GisExport.h"
#include "export/GpxExport.h"
#include "export/GridExport.h"
#include "export/KmlExport.h"
#include "export/TextExport.h"
#include "export/XyzExport.h"

namespace kv {

namespace {

// Tests the suffix without regard to case. The size test keeps the substring start in range for
// paths shorter than the extension.
bool EndsWithNoCase(const std::string& path, std::string_view extension) {
    return path.size() >= extension.size() &&
           EqualsNoCase(std::string_view(path).substr(path.size() - extension.size()), extension);
}

bool EndsWithCsv(const std::string& path) {
    return EndsWithNoCase(path, ".csv");
}

// One file per acquisition in the folder, named after it; every failure is reported, the other
// acquisitions are still written.
std::vector<std::string> WritePerAcquisition(
    const CKelvorateDoc& doc, const std::string& folder, const std::string& extension,
    std::string (*write)(const std::string&, const RecordArray&), const ProgressFn& progress) {
    std::vector<std::string> messages;
    const std::string base = WithTrailingSeparator(folder);
    // The count is a double so that the progress fraction is not cut to zero. With 4 acquisitions,
    // progress goes 0, 0.25, 0.5, 0.75 and then 1.0. With none, the loop never divides.
    const double count = static_cast<double>(doc.Survey.Acquisitions.size());
    int number = 1;
    for (const CMagAcq& acq : doc.Survey.Acquisitions) {
        // A cancel stops the loop, but files already written stay, and the final report of 1.0
        // still runs.
        if (!Report(progress, (number - 1) / count)) break;
        // The number is taken before it is incremented, so the files are numbered from 1 in survey
        // order.
        const std::string path = base + AcquisitionFileName(acq, number++, extension);
        // The writer's safe path refuses the open project and anything but a regular file.
        if (std::string error = write(path, acq.Records); !error.empty())
            messages.push_back(std::move(error));
    }
    Report(progress, 1.0);
    return messages;
}

}  // namespace

// A non-empty result means the path must not be written. Callers return it as their only message.
std::string CKelvorateDoc::RefuseOverwritingProject(const std::string& path) const {
    return CheckWriteTarget(path);
}

std::vector<std::string> CKelvorateDoc::ExportTimeSeriesCsv(const std::string& path,
                                                            const ProgressFn& progress) {
    std::vector<std::string> messages;
    // With no acquisitions, or a cancel at the start, the list comes back empty and there is
    // nothing to show. Here the cancel check comes before the overwrite check.
    if (!HasAcquisitions() || !Report(progress, 0.0)) return messages;
    if (std::string refused = RefuseOverwritingProject(path); !refused.empty()) return {refused};
    if (std::string error = WriteTimeSeriesCsv(path, Survey); !error.empty())
        messages.push_back(std::move(error));
    Report(progress, 1.0);
    return messages;
}

std::vector<std::string> CKelvorateDoc::ExportAcquisitionCsvFiles(const std::string& folder,
                                                                  const ProgressFn& progress) {
    return WritePerAcquisition(*this, folder, ".csv", WriteAcquisitionCsv, progress);
}

std::vector<std::string> CKelvorateDoc::ExportGpx(const std::string& folder,
                                                  const ProgressFn& progress) {
    return WritePerAcquisition(*this, folder, ".gpx", WriteAcquisitionGpx, progress);
}

std::vector<std::string> CKelvorateDoc::ExportXyz(const std::string& path, double spacingM,
                                                  const ProgressFn& progress) {
    std::vector<std::string> messages;
    if (!HasAcquisitions()) return messages;
    // Written as a negation so that NaN is refused too; a plain test for zero or less would let it
    // through.
    if (!(spacingM > 0)) return {"The resampling distance must be positive."};
    if (std::string refused = RefuseOverwritingProject(path); !refused.empty()) return {refused};
    // The refusals come before the first progress report, so a bad request returns its message
    // without starting the progress display.
    if (!Report(progress, 0.0)) return messages;
    const auto rows = BuildXyzRows(Survey, spacingM);
    // Resampling is the long part; once it is done the file is written whole.
    if (!Report(progress, 0.9)) return messages;
    if (std::string error = WriteTextLines(path, rows); !error.empty())
        messages.push_back(std::move(error));
    Report(progress, 1.0);
    return messages;
}

std::vector<std::string> CKelvorateDoc::ExportGrid(int plotType, const std::string& path,
                                                   const ProgressFn& progress) {
    // GeoTIFF targets are handed over whole, because that export does its own image and overwrite
    // checks.
    if (EndsWithNoCase(path, ".tif") || EndsWithNoCase(path, ".tiff"))
        return ExportGeoTiff(plotType, path, progress);
    CMagImage* image = ImageOfPlotType(plotType);
    if (!image) return {"The plot is not an image."};
    // Every file the export writes is checked before the first is written.
    for (const std::string& file : {path, path + ".txt", PrjPath(path)})
        if (std::string refused = RefuseOverwritingProject(file); !refused.empty())
            return {refused};
    if (image->Grid.empty() || image->NeedsRegrid) {
        // PrepareImage returns whether it drew, not whether it was cancelled. This wrapper records
        // the caller's cancel so the export can stop with no message.
        bool cancelled = false;
        const ProgressFn watched = [&](double fraction) {
            cancelled = !Report(progress, fraction);
            return !cancelled;
        };
        PrepareImage(plotType, watched);
        if (cancelled) return {};
    }
    // Any path ending in ".csv", in any case, gets the CSV grid. Every other path gets the Surfer
    // grid, followed by its ".prj".
    std::string error =
        EndsWithCsv(path) ? WriteGridCsv(path, *image) : WriteSurferGrid(path, *image);
    // The coordinate system beside the text grid, for the GIS tools that read a ".prj".
    if (error.empty()) error = WriteGridPrj(path, *image);
    if (error.empty()) return {};
    return {error};
}

std::vector<std::string> CKelvorateDoc::WriteKmlDocument(int plotType, const std::string& kmlPath) {
    const CMagImage* image = ImageOfPlotType(plotType);
    // A plot type without an image returns no message, unlike the grid exports.
    if (!image) return {};
    if (std::string refused = RefuseOverwritingProject(kmlPath); !refused.empty()) return {refused};
    // The box takes the image's latitude and longitude limits, each maximum before its minimum.
    const LatLonBox box{image->LatMax, image->LatMin, image->LonMax, image->LonMin};
    if (std::string error = WriteKml(kmlPath, KmlPicturePath(kmlPath), box); !error.empty())
        return {std::move(error)};
    return {};
}

}  // namespace kv
