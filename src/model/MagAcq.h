// One acquisition: the readings of one logger file (or one part of it after a split).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/RecordArray.h"

namespace kv {

// BaseMode: what the base-station values of an acquisition give (stored as these integers).
enum BaseModeCode : int {
    kBaseModeNone = 0,          // no base values
    kBaseModeApplied = 1,       // base values present, no correction chosen
    kBaseModeFromMag = 2,       // corrected value from the raw field: Mag - Base
    kBaseModeFromFiltered = 3,  // corrected value from the filtered field: FltMag - Base
};

// LevelSource: the field that line levelling corrects (stored as these integers).
enum LevelSourceCode : int {
    kLevelSourceMag = 0,
    kLevelSourceFiltered = 1,
    kLevelSourceBaseCorrected = 2,
};

class CMagAcq {
public:
    int CsvFormat = 0;  // 0 standard, 1 standard with Signal, 2 seven-column
    int Reserved1 = 0;
    int AutoLineMethod = 0;                  // 0 azimuth diff., 1 reading space, 2 both
    int BaseMode = kBaseModeFromFiltered;    // a BaseModeCode
    int LevelSource = kLevelSourceFiltered;  // a LevelSourceCode
    std::string Text1;
    std::string Name;
    int Reserved2 = 0;
    std::string Text2;
    std::string Text3;
    int Reserved3 = 0;
    double SampleRate = 0.0;       // Hz
    double BaseSampleRate = 0.0;   // Hz
    double AzimuthDiff = 45.0;     // degrees
    double MinReadSpace = 5.0;     // m
    double MedianReadSpace = 0.0;  // m
    double MinLineLength = 20.0;   // m
    std::array<double, 6> ImportStats{};
    bool HasBase = false;
    bool RecordsDeleted = false;
    RecordArray Records;
    std::vector<int> UndoList;  // last batch of enable/disable changes; never copied or stored

    CMagAcq() = default;
    CMagAcq(const CMagAcq& other) { CopyFrom(other); }
    CMagAcq& operator=(const CMagAcq& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }
    CMagAcq(CMagAcq&&) noexcept = default;
    CMagAcq& operator=(CMagAcq&&) noexcept = default;

private:
    void CopyFrom(const CMagAcq& o) {
        CsvFormat = o.CsvFormat;
        Reserved1 = o.Reserved1;
        AutoLineMethod = o.AutoLineMethod;
        BaseMode = o.BaseMode;
        LevelSource = o.LevelSource;
        Text1 = o.Text1;
        Name = o.Name;
        Reserved2 = o.Reserved2;
        Text2 = o.Text2;
        Text3 = o.Text3;
        Reserved3 = o.Reserved3;
        SampleRate = o.SampleRate;
        BaseSampleRate = o.BaseSampleRate;
        AzimuthDiff = o.AzimuthDiff;
        MinReadSpace = o.MinReadSpace;
        MedianReadSpace = o.MedianReadSpace;
        MinLineLength = o.MinLineLength;
        ImportStats = o.ImportStats;
        HasBase = o.HasBase;
        RecordsDeleted = o.RecordsDeleted;
        Records = o.Records;
        UndoList.clear();
    }
};

}  // namespace kv
