// The names of the grid transforms: the words the command line takes, the titles a product
// carries, and the unit of its values.
#include <algorithm>
#include <string>
#include <utility>

#include "imaging/GridTransforms.h"

namespace kv {

// Each op maps to the one word the command line takes; ParseTransformOp reads through this same
// table, so a word changed here changes what is parsed.
const char* TransformOpName(TransformOp op) {
    switch (op) {
        case TransformOp::Upward:
            return "upward";
        case TransformOp::VerticalDerivative:
            return "vd";
        case TransformOp::DerivativeEast:
            return "dx";
        case TransformOp::DerivativeNorth:
            return "dy";
        case TransformOp::ReduceToPole:
            return "rtp";
        case TransformOp::TotalGradient:
            return "tga";
        case TransformOp::Tilt:
            return "tilt";
        case TransformOp::MicroLevel:
            return "microlevel";
    }
    return "";
}

bool ParseTransformOp(const std::string& name, TransformOp& op) {
    // Each op is compared with its word in turn, and the match is case-sensitive, so "VD" or
    // "Tilt" is rejected.
    for (TransformOp o :
         {TransformOp::Upward, TransformOp::VerticalDerivative, TransformOp::DerivativeEast,
          TransformOp::DerivativeNorth, TransformOp::ReduceToPole, TransformOp::TotalGradient,
          TransformOp::Tilt, TransformOp::MicroLevel})
        if (name == TransformOpName(o)) {
            // The output is written only on a match; on failure it keeps its earlier value.
            op = o;
            return true;
        }
    return false;
}

std::string TransformTitle(const TransformParams& p) {
    char height[32];
    // %g drops trailing zeros, so a height of 500 gives "Upward Continuation (500 m)" and 12.5
    // gives "(12.5 m)".
    std::snprintf(height, sizeof height, "%g", p.Height);
    switch (p.Op) {
        case TransformOp::Upward:
            return std::string("Upward Continuation (") + height + " m)";
        case TransformOp::VerticalDerivative:
            // Only order 1 gets the short title; any other order, including 0, is spelled out, as
            // in "Vertical Derivative (order 2)".
            return p.Order == 1 ? "First Vertical Derivative"
                                : "Vertical Derivative (order " + std::to_string(p.Order) + ")";
        case TransformOp::DerivativeEast:
            return "East Derivative";
        case TransformOp::DerivativeNorth:
            return "North Derivative";
        case TransformOp::ReduceToPole:
            return "Reduced to the Pole";
        case TransformOp::TotalGradient:
            return "Total Gradient Amplitude";
        case TransformOp::Tilt:
            return "Tilt Derivative";
        case TransformOp::MicroLevel:
            return "Micro-Levelled";
    }
    return {};
}

namespace {

// A unit as its quantity and the power of the metres below it: "nT/m^2" is nT and 2.
std::pair<std::string, int> PerMetres(const std::string& unit) {
    // A size above 2 keeps a bare "/m" from yielding an empty quantity; "nT/m" gives nT and 1.
    if (unit.size() > 2 && unit.ends_with("/m")) return {unit.substr(0, unit.size() - 2), 1};
    const std::size_t at = unit.rfind("/m^");
    // The power must be one or two digits with a quantity before it: "nT/m^2" gives nT and 2,
    // while "nT/m^123" or "nT/m^x" stays whole with power 0.
    if (at != std::string::npos && at > 0 && at + 3 < unit.size() &&
        unit.find_first_not_of("0123456789", at + 3) == std::string::npos && unit.size() - at < 6)
        return {unit.substr(0, at), std::stoi(unit.substr(at + 3))};
    return {unit, 0};
}

std::string WithPerMetres(const std::string& quantity, int power) {
    if (power == 0) return quantity;
    return quantity + (power == 1 ? "/m" : "/m^" + std::to_string(power));
}

}  // namespace

std::string TransformUnit(const TransformParams& p, const std::string& input) {
    // A grid without a unit is taken for the total field.
    const auto [quantity, power] = PerMetres(input.empty() ? std::string("nT") : input);
    switch (p.Op) {
        case TransformOp::Upward:
        case TransformOp::ReduceToPole:
            return WithPerMetres(quantity, power);
        case TransformOp::VerticalDerivative:
            // Every order adds one metre power, and an order below 1 counts as 1: "nT" at order 2
            // gives "nT/m^2", and "nT/m" at order 1 also gives "nT/m^2".
            return WithPerMetres(quantity, power + std::max(p.Order, 1));
        case TransformOp::Tilt:
            return "rad";
        case TransformOp::MicroLevel:
            // A micro-levelled grid carries no unit, whatever the input's unit.
            return {};
        default:
            // The east and north derivatives and the total gradient are first-order, adding one
            // power: "nT" becomes "nT/m".
            return WithPerMetres(quantity, power + 1);
    }
}

}  // namespace kv
