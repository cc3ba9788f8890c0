// Records as CSV text in the logger's own column layout, so an exported file imports again.
#pragma once

#include <string>
#include <vector>

#include "model/MagSurvey.h"

namespace kv {

// The header line (62 fields) without its line end.
const std::string& CsvExportHeader();

// One row without its line end: counter, date, time, position with `decimals` decimals, the
// output value v (nT), sensors, GNSS columns from the record's sentences.
std::string ExportRow(const CMagRecord& record, const SentencePair& sentences, long long counter,
                      double v, int decimals);

// Processed output value of a record (nT, single precision) with level correction (nT).
float ExportValue(const CMagAcq& acq, const CMagRecord& record, double levelCorrection,
                  double baseCorrectedOffset);

// Enabled records of the survey (or of its lines when there are lines) with their output value.
std::string WriteTimeSeriesCsv(const std::string& path, const CMagSurvey& survey);

// One acquisition's enabled records with the raw field; never replaces a file (adds "(n)").
std::string WriteAcquisitionCsv(const std::string& path, const RecordArray& records);

// File name of the acquisition numbered from 1: Name + extension, or "Acq<number>" + extension.
std::string AcquisitionFileName(const CMagAcq& acq, int number, const std::string& extension);

}  // namespace kv
