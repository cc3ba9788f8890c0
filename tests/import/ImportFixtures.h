// Small fixtures for the import tests: a temporary folder and logger rows built field by field.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/Nmea.h"

namespace kv::testing {

// A fresh folder under the system temp folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kvimportXXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes `text` to `name` in the folder and returns the full path.
    std::string Write(const std::string& name, const std::string& text) const {
        const std::string p = (path_ / name).string();
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    std::string PathOf(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline const char* kStandardHeader =
    "Counter,Date,Time,Latitude,Longitude,Mag,MagValid,CompassX,CompassY,CompassZ,GyroscopeX,"
    "GyroscopeY,GyroscopeZ,AccelerometerX,AccelerometerY,AccelerometerZ,ImuTemperature,Track,"
    "LocationSource,Hdop,FixQuality,SatellitesUsed,Altitude,HeightOverEllipsoid,SpeedOverGround,"
    "MagneticVariation,VariationDirection,ModeIndicator,GGA,RMC";

inline const char* kSignalHeader =
    "Counter,Date,Time,Latitude,Longitude,Mag,MagValid,Signal,CompassX,CompassY,CompassZ,"
    "GyroscopeX,GyroscopeY,GyroscopeZ,AccelerometerX,AccelerometerY,AccelerometerZ,"
    "ImuTemperature,Track,LocationSource,Hdop,FixQuality,SatellitesUsed,Altitude,"
    "HeightOverEllipsoid,SpeedOverGround,MagneticVariation,VariationDirection,ModeIndicator";

// The logger's sentences, with their checksums.
inline std::string Sentence(const std::string& body) {
    return "$" + body + "*" + NmeaChecksum(body);
}

inline std::string Gga(double altitudeM, double separationM) {
    return Sentence("GNGGA,140709.00,4506.000,N,07512.000,W,1,08,0.9," + std::to_string(altitudeM) +
                    ",M," + std::to_string(separationM) + ",M,,");
}

inline std::string Rmc(double speed) {
    return Sentence("GNRMC,140709.00,A,4506.000,N,07512.000,W," + std::to_string(speed) +
                    ",54.7,030521,,,A");
}

struct LogRow {
    std::string Date = "2021/05/03";
    std::string Time = "14:07:09.000";
    double Latitude = 45.1;
    double Longitude = -75.2;
    double Mag = 51234.5;
    std::string Valid = "1";
    double Altitude = 100.0;
    double Separation = -34.0;
    double Speed = 10.0;
    bool Sentences = true;
};

// One standard-layout row as the logger writes it: fields, then 'GGA','RMC', then an event.
inline std::string StandardRow(const LogRow& r, int counter = 1) {
    char fields[512];
    std::snprintf(fields, sizeof fields,
                  "%d,%s,%s,%.9f,%.9f,%.3f,%s,1.5,2.5,3.5,4.5,5.5,6.5,7.5,8.5,9.5,25.7,123.0,GPS,"
                  "0.9,1,8,1.0,2.0,3.0,0.000, ,A,",
                  counter, r.Date.c_str(), r.Time.c_str(), r.Latitude, r.Longitude, r.Mag,
                  r.Valid.c_str());
    std::string row = fields;
    if (r.Sentences)
        row += std::string("'") + Gga(r.Altitude, r.Separation) + "','" + Rmc(r.Speed) + "',0";
    return row;
}

// "hh:mm:ss.mmm" of a time `ms` milliseconds after 14:00:00.
inline std::string ClockAt(long ms) {
    char t[32];
    std::snprintf(t, sizeof t, "%02ld:%02ld:%02ld.%03ld", 14 + ms / 3600000, ms / 60000 % 60,
                  ms / 1000 % 60, ms % 1000);
    return t;
}

inline std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    return text;
}

}  // namespace kv::testing
