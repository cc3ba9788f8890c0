// The drift of the lines' level corrections that tie-line levelling with a drift model gives
// them. The ".Mag" layout has no place for it, so it lives in the project's sidecar, section
// "line-drift", one text line per drifting line:
//
//     <line> <acquisition> <first record> <last record> <d|t> <rate> <origin>
//
// (line: position in the survey's line list; rate in nT/m or nT/s; origin in m along the line
// or s since 1970). An entry whose line no longer matches (a program that does not know the
// sidecar changed the project) is dropped rather than put on another line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/SurveyLine.h"

namespace kv {

inline constexpr std::string_view kLineDriftSection = "line-drift";

// The section's body for every line with a drift; empty when none has one.
std::string EncodeLineDrifts(const std::vector<SurveyLine>& lines);

// Gives each line the drift of the entry that matches it; returns the entries dropped (no
// such line, another line there now, or an unreadable entry).
int DecodeLineDrifts(std::string_view body, std::vector<SurveyLine>& lines);

}  // namespace kv
