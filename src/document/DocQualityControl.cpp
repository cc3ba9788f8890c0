// Quality-control commands of the document: the report and the disabling of the readings out of
// tolerance through the record-editing path, so that Undo brings them back.
#include "document/KelvorateDoc.h"
#include "model/RecordEdit.h"

namespace kv {

QcReport CKelvorateDoc::QualityControl(const QcThresholds& thresholds) const {
    return RunQualityControl(Survey, thresholds);
}

long long CKelvorateDoc::DisableOutOfSpecReadings(const QcThresholds& thresholds,
                                                  bool allAcquisitions) {
    const std::vector<std::vector<int>> out = OutOfSpecRecords(Survey, thresholds);
    long long changed = 0;
    int k = -1;
    for (CMagAcq& acq : Survey.Acquisitions) {
        const std::vector<int>& records = out[static_cast<std::size_t>(++k)];
        if (records.empty() || (!allAcquisitions && k != Survey.CurrentAcq)) continue;
        BeginUndoBatch(acq);
        changed += SetRecordsEnabled(acq, records, false);
    }
    if (changed == 0) return 0;
    MarkChanged(kChangeData);
    NotifyRedraw();
    return changed;
}

}  // namespace kv
