// Constants of the units that every floor shares: pi and the degree, in double.
#pragma once

namespace clearsky::detail {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180; // [rad/deg]

} // namespace clearsky::detail
