// One base-station reading and one magnetometer reading.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/TimeStamp.h"

namespace kv {

// TimeSeconds and Milliseconds come from the time stamp.
class CMagBase : public TimeStamp {
public:
    float Mag = 0.0f;  // total field, nT
};

// The GGA and RMC sentences of a reading live in the sentence store of the array that holds it
// (RecordArray); the record keeps where they are. ImuTemperature sits beside MagValid so that
// the record has no padding beyond the eight bytes of that place.
class CMagRecord : public CMagBase {
public:
    bool MagValid = false;             // the reading is enabled
    std::int8_t ImuTemperature = 0;    // degrees C as logged
    float LocalX = 0.0f;               // m east of the survey reference corner
    float LocalY = 0.0f;               // m north of the survey reference corner
    double Latitude = 0.0;             // degrees
    double Longitude = 0.0;            // degrees
    float Altitude = 0.0f;             // m (GGA altitude)
    float HeightOverEllipsoid = 0.0f;  // m (GGA geoid separation)
    float SpeedOverGround = 0.0f;      // RMC speed, in the sentence's unit
    float Acceleration = 0.0f;
    float Track = 0.0f;   // flight azimuth, degrees; -9999 where none
    float Base = 0.0f;    // base-station field at the reading's time, nT
    float FltMag = 0.0f;  // low-pass filtered total field, nT
    float CompassX = 0.0f, CompassY = 0.0f, CompassZ = 0.0f;
    float GyroscopeX = 0.0f, GyroscopeY = 0.0f, GyroscopeZ = 0.0f;
    float AccelerometerX = 0.0f, AccelerometerY = 0.0f, AccelerometerZ = 0.0f;
    std::uint64_t SentencesAt = 0;  // place of the sentence pair in the array's store; 0 = none
};

// Every value of two records the same bit for bit (a -0.0 is not 0.0, the padding between
// members does not count); where their sentences are kept is not compared.
inline bool SameRecordValues(const CMagRecord& a, const CMagRecord& b) {
    static_assert(sizeof(CMagRecord) == 120, "a new member of CMagRecord must be compared here");
    const auto same = [](const auto& x, const auto& y) {
        return std::memcmp(&x, &y, sizeof x) == 0;
    };
    return same(a.TimeSeconds, b.TimeSeconds) && same(a.Milliseconds, b.Milliseconds) &&
           same(a.Mag, b.Mag) && same(a.MagValid, b.MagValid) && same(a.LocalX, b.LocalX) &&
           same(a.LocalY, b.LocalY) && same(a.Latitude, b.Latitude) &&
           same(a.Longitude, b.Longitude) && same(a.Altitude, b.Altitude) &&
           same(a.HeightOverEllipsoid, b.HeightOverEllipsoid) &&
           same(a.SpeedOverGround, b.SpeedOverGround) && same(a.Acceleration, b.Acceleration) &&
           same(a.Track, b.Track) && same(a.Base, b.Base) && same(a.FltMag, b.FltMag) &&
           same(a.CompassX, b.CompassX) && same(a.CompassY, b.CompassY) &&
           same(a.CompassZ, b.CompassZ) && same(a.GyroscopeX, b.GyroscopeX) &&
           same(a.GyroscopeY, b.GyroscopeY) && same(a.GyroscopeZ, b.GyroscopeZ) &&
           same(a.AccelerometerX, b.AccelerometerX) && same(a.AccelerometerY, b.AccelerometerY) &&
           same(a.AccelerometerZ, b.AccelerometerZ) && same(a.ImuTemperature, b.ImuTemperature);
}

}  // namespace kv
