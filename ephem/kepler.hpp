#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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

/// The mean anomaly of one turn in [0, pi] on which eccentric_anomaly works.
struct ReducedAnomaly {
    double m;     ///< rad, 0 to pi for a mean anomaly of fewer than 2^31 turns
    double flip;  ///< +1 or -1: E = flip * (the root for m)
};

/// The reduction with which eccentric_anomaly begins.
///   mean_anomaly_deg: M, degrees, any sign
///   returns:          m and flip; eccentric_anomaly returns
///                     (the bisection's root for m) * RAD_TO_DEG * flip
/// Notes:
///   1. Whole turns are removed keeping the sign, the rest brought into
///      [0, 2 pi] and folded onto [0, pi]: E - e sin E is odd in E.
ReducedAnomaly reduce_mean_anomaly(double mean_anomaly_deg) noexcept;

/// How many independent solutions eccentric_anomalies works on side by side.
inline constexpr std::size_t KEPLER_BATCH = 8;

using KeplerLanes = std::array<double, KEPLER_BATCH>;

/// eccentric_anomaly for KEPLER_BATCH independent inputs at once.
///   mean_anomaly_deg: M of each lane, degrees
///   e:                eccentricity of each lane
///   returns:          E of each lane, degrees: bit for bit what
///                     eccentric_anomaly(mean_anomaly_deg[i], e[i]) returns
/// Notes:
///   1. The same 53 bisection steps with the same values of E, but most of
///      them decided without a sine. The root is first estimated (Halley's
///      method on polynomial sines) and bracketed; the library's sine at the
///      two ends of the bracket proves on which side of the root every
///      midpoint outside it lies, so only the last few midpoints, those inside
///      the bracket, have their sine evaluated, exactly as the single
///      solution's steps do. The proof and its margin are in kepler.cpp.
///      eccentric_anomaly keeps every sine and stays the reference that this
///      form is checked against.
///   2. A lane outside 0 <= e < 1, with a mean anomaly that is not a finite
///      number, or whose bracket cannot be proved (an eccentricity very close
///      to 1 near perihelion) takes all 53 steps with their sines.
///   3. The lanes' sines are independent, so the processor overlaps them.
KeplerLanes eccentric_anomalies(const KeplerLanes& mean_anomaly_deg,
                                const KeplerLanes& e) noexcept;

/// The work the batch solver did, summed over calls (for benchmarks and the
/// stress test).
struct KeplerWork {
    std::uint64_t solutions = 0;  ///< lanes solved
    std::uint64_t plain = 0;      ///< lanes that took all 53 steps (no proved bracket)
    std::uint64_t sines = 0;      ///< library sines: bracket ends and bisection steps
};

/// As eccentric_anomalies(mean_anomaly_deg, e), starting the root estimate
/// from a guess.
///   guess_deg: an estimate of each lane's E, degrees (the solution for a
///              nearby mean anomaly, say); it changes only the speed, never
///              the result, whatever it holds
///   work:      when not null, receives the work done
KeplerLanes eccentric_anomalies(const KeplerLanes& mean_anomaly_deg, const KeplerLanes& e,
                                const KeplerLanes& guess_deg, KeplerWork* work = nullptr) noexcept;

/// As eccentric_anomalies(mean_anomaly_deg, e), counting its work into work.
KeplerLanes eccentric_anomalies(const KeplerLanes& mean_anomaly_deg, const KeplerLanes& e,
                                KeplerWork& work) noexcept;

}  // namespace ephem
