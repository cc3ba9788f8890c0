// Quality-control commands of the document: the report and the disabling of the readings out of
// tolerance through the record-editing path, so that Undo brings them back.
#include "document/KelvorateDoc.h"
#include "model/RecordEdit.h"

namespace kv {

QcReport CKelvorateDoc::QualityControl(const QcThresholds& thresholds) const {
    return RunQualityControl(Survey, thresholds);
}

long long CKelvorateDoc::DisableOutOfSpecReadings(const QcThresholds& thresholds) {
    const std::vector<std::vector<int>> out = OutOfSpecRecords(Survey, thresholds);
    long long changed = 0;
    std::size_t k = 0;
    for (CMagAcq& acq : Survey.Acquisitions) {
        const std::vector<int>& records = out[k++];
        if (records.empty()) continue;
        BeginUndoBatch(acq);
        changed += SetRecordsEnabled(acq, records, false);
    }
    if (changed == 0) return 0;
    MarkChanged(kChangeData);
    NotifyRedraw();
    return changed;
}

}  // namespace kv
