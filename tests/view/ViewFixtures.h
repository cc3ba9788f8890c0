// Small surveys and picture probes shared by the drawing tests.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <string>

#include "document/KelvorateDoc.h"
#include "model/MagSurvey.h"

namespace kv::test {

constexpr double kLat0 = -33.5;               // degrees
constexpr double kLon0 = 151.0;               // degrees
constexpr double kMetrePerDegLat = 110946.0;  // near 33.5 S, only to lay out test positions
constexpr double kMetrePerDegLon = 92925.0;
constexpr std::int64_t kT0 = 1700000000;  // s

inline CMagRecord Reading(double eastM, double northM, double t, bool enabled, float mag = 50000) {
    CMagRecord r;
    r.Latitude = kLat0 + northM / kMetrePerDegLat;
    r.Longitude = kLon0 + eastM / kMetrePerDegLon;
    r.TimeSeconds = kT0 + static_cast<std::int64_t>(t);
    r.Milliseconds = static_cast<std::uint16_t>((t - static_cast<std::int64_t>(t)) * 1000 + 0.5);
    r.MagValid = enabled;
    r.Mag = mag;
    r.FltMag = mag;
    r.Altitude = 100;
    r.Track = 90;
    return r;
}

// Adds an acquisition and makes it current.
inline CMagAcq& AddAcq(CMagSurvey& s, const std::string& name) {
    s.Acquisitions.emplace_back();
    s.Acquisitions.back().Name = name;
    s.CurrentAcq = static_cast<int>(s.Acquisitions.size()) - 1;
    return s.Acquisitions.back();
}

// A line over records [start, end] of the acquisition at list position acqIndex.
inline void AddLine(CMagSurvey& s, int acqIndex, int start, int end, double azimuth,
                    const std::string& name) {
    SurveyLine l;
    l.Acquisition = s.AcqAt(acqIndex);
    l.AcqIndex = acqIndex;
    l.StartIndex = start;
    l.EndIndex = end;
    l.Azimuth = azimuth;
    l.Name = name;
    s.Lines.push_back(l);
}

// `count` east-going lines of `length` m, `gap` m apart, readings every `step` m, one acquisition.
inline void EastLines(CMagSurvey& s, int count, double length, double gap, double step) {
    CMagAcq& acq = AddAcq(s, "Lines");
    double t = 0;
    for (int k = 0; k < count; ++k) {
        const int start = static_cast<int>(acq.Records.size());
        for (double e = 0; e <= length + 1e-9; e += step, t += 0.1)
            acq.Records.push_back(Reading(e, k * gap, t, true, 50000 + static_cast<float>(e)));
        std::string name = "L";
        name += std::to_string(k + 1);
        AddLine(s, 0, start, static_cast<int>(acq.Records.size()) - 1, 90.0, name);
    }
}

inline QImage WhiteImage(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

inline QColor At(const QImage& img, int x, int y) {
    return QColor(img.pixel(x, y));
}

// Bounding box of the pixels that are not white.
inline QRect InkBox(const QImage& img) {
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace kv::test
