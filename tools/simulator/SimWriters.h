// Text of the simulated files: logger rows of the three layouts with their NMEA sentences, and
// the rows of the three base-station kinds. Numbers are written locale-independently.
#pragma once

#include <cstdint>
#include <string>

#include "common/Nmea.h"

namespace kv {

// Everything one logger row carries.
struct SimLogRow {
    long long Counter = 0;
    std::int64_t TimeMs = 0;  // ms since 1970 of the logged clock
    double Latitude = 0.0;    // degrees, as logged (inertial during a dropout)
    double Longitude = 0.0;
    double Mag = 0.0;  // nT
    bool MagValid = true;
    int Signal = 0;                 // signal-strength column of the second layout
    double Compass[3] = {0, 0, 0};  // body-frame field, in units of 100 nT
    double Gyro[3] = {0, 0, 0};     // degrees/s
    double Accel[3] = {0, 0, 0};    // g
    double ImuTemperature = 0.0;    // degrees C
    double Course = 0.0;            // degrees
    bool HasFix = true;             // GNSS fix: sentences present, LocationSource G
    double Hdop = 0.0;
    int Satellites = 0;
    double AltitudeMsl = 0.0;      // m
    double GeoidSeparation = 0.0;  // m
    double SpeedKnots = 0.0;
};

// Fixed notation with `decimals` decimals, '.' whatever the process locale.
std::string Fixed(double value, int decimals);

std::string GgaSentenceOf(const SimLogRow& row);
std::string RmcSentenceOf(const SimLogRow& row);

// Header and data row of the logger layouts (0 standard, 1 with Signal, 2 seven-column); rows
// end with CR LF.
std::string LoggerHeader(int csvFormat);
std::string LoggerRow(const SimLogRow& row, int csvFormat);

// Calendar parts of ms since 1970 (proleptic Gregorian).
struct SimDateTime {
    int Year = 1970, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};
SimDateTime SplitTimeMs(std::int64_t timeMs);
// Seconds since 1970 of a calendar date at midnight.
std::int64_t DaySeconds(int year, int month, int day);

// Base-station rows: T314 ".txt" ("$" lines), T209 ".stn", Bexora ".csv" with a backup sensor.
std::string T314Header();
std::string T314Row(std::int64_t timeSeconds, double fieldNt);
std::string T209Header();
std::string T209Row(std::int64_t timeSeconds, double fieldNt, int station);
std::string BexoraHeader();
std::string BexoraRow(std::int64_t timeSeconds, double mainNt, double backupNt,
                      double temperatureC);

}  // namespace kv
