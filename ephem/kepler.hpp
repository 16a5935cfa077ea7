// Kepler's equation: the eccentric anomaly of a mean anomaly.
#pragma once

namespace ephem {

/// Solves Kepler's equation M = E - e sin E by bisection.
///   mean_anomaly_deg: M, degrees, any sign
///   e:                eccentricity, 0 <= e < 1 for a meaningful result
///   returns:          E, degrees, -180 to 180 (on the same side as M reduced
///                     to one turn)
/// Notes:
///   1. Always 53 halvings from E = 90 degrees, step 45 degrees: no starting
///      value, no early exit; the last step is pi * 2^-54 rad.
///   2. The result is finite for every input. A mean anomaly that is not a
///      number or infinite, or an eccentricity that is not a number, drives
///      every step downward and gives a value within 1e-13 degree of 0:
///      positive for not-a-number and -infinity, negative for +infinity.
///   3. M is reduced with a 32-bit count of whole turns; from 2^31 turns on the
///      count is INT_MIN and the result, though finite, is meaningless.
double eccentric_anomaly(double mean_anomaly_deg, double e) noexcept;

}  // namespace ephem
