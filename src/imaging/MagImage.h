// A gridded colour image of the survey lines (total field, gradient, upward, downward).
// Members are filled in by the gridding and colour-table code.
#pragma once

namespace kv {

class CMagImage {
public:
};

}  // namespace kv
