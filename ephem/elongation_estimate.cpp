// The elongation predicate's estimate: LANES bodies at once, in the steps of
// its proof (ephem/internal/elongation_bound.hpp): the frame, the first
// pass, the light-time instant, the second pass and the bound.
#include "ephem/internal/elongation_estimate.hpp"

#include <algorithm>

#include "ephem/internal/elongation_bound.hpp"
#include "ephem/internal/kepler_lanes.hpp"
#include "ephem/internal/lane_math.hpp"
#include "ephem/internal/lanes.hpp"
#include "ephem/internal/rounding_model.hpp"
#include "ephem/internal/shared_steps.hpp"
#include "ephem/time_arguments.hpp"

namespace ephem {

namespace {

// --- The lanes' inputs -----------------------------------------------------------

struct Inputs {
    Vec a;  // AU
    Vec e;
    Vec node;            // rad
    Vec arg_perihelion;  // rad
    Vec inclination;     // rad
    Vec perihelion;      // Julian Day
    Vec jd;
    Vec3 sun;  // AU
    Mask usable;
};

// Lanes outside the domain carry stand-in values from here on, so that no
// lane computes with values the proof does not cover.
[[gnu::always_inline]] inline Inputs load(const PredicateEquinox& equinox,
                                          const LaneBodies& bodies) noexcept {
    LaneArray a, e, inclination, arg_perihelion, node, perihelion, sun_x, sun_y, sun_z;
    std::array<bool, LANES> in;
    for (std::size_t i = 0; i < LANES; ++i) {
        const OrbitElements& el = bodies.el[i];
        in[i] = in_domain(equinox, el, bodies.sun[i]);
        a[i] = el.semimajor_axis;
        e[i] = el.eccentricity;
        inclination[i] = el.inclination;
        arg_perihelion[i] = el.arg_perihelion;
        node[i] = el.node;
        perihelion[i] = el.perihelion_jd;
        sun_x[i] = bodies.sun[i].x;
        sun_y[i] = bodies.sun[i].y;
        sun_z[i] = bodies.sun[i].z;
    }
    const Mask usable = mask_of(in);
    const auto angle = [&](const LaneArray& degrees) {
        return radians_of(select(usable, from_lanes(degrees), splat(0.0)));
    };
    return {select(usable, from_lanes(a), splat(1.0)),
            select(usable, from_lanes(e), splat(0.0)),
            angle(node),
            angle(arg_perihelion),
            angle(inclination),
            select(usable, from_lanes(perihelion), splat(J2000_JD)),
            select(usable, from_lanes(bodies.jd), splat(J2000_JD)),
            {select(usable, from_lanes(sun_x), splat(1.0)),
             select(usable, from_lanes(sun_y), splat(0.0)),
             select(usable, from_lanes(sun_z), splat(0.0))},
            usable};
}

// --- The frame ---------------------------------------------------------------------

struct Frame {
    Vec3 toward_perihelion;  // P
    Vec3 across;             // Q
    Vec b;                   // a sqrt(1 - e^2), AU
    Vec mean_motion;         // degrees per day, the exact path's bits
    Vec inv_one_minus_e;
    Vec R;  // the Sun's distance, the exact path's bits, AU
};

[[gnu::always_inline]] inline Frame frame_of(const Inputs& in, Obliquity obliquity) noexcept {
    Vec sin_node, cos_node, sin_incl, cos_incl, sin_arg, cos_arg;
    sin_cos(in.node, sin_node, cos_node);
    sin_cos(in.inclination, sin_incl, cos_incl);
    sin_cos(in.arg_perihelion, sin_arg, cos_arg);
    // The exact path's orbit-plane matrix, from the polynomial sines.
    const OrbitPlaneMatrix<Vec> k =
        orbit_plane_matrix(sin_node, cos_node, sin_incl, cos_incl, obliquity.sin, obliquity.cos);
    return {{k.f * cos_arg + k.p * sin_arg, k.g * cos_arg + k.q * sin_arg,
             k.h * cos_arg + k.s * sin_arg},
            {k.p * cos_arg - k.f * sin_arg, k.q * cos_arg - k.g * sin_arg,
             k.s * cos_arg - k.h * sin_arg},
            in.a * square_root((1.0 - in.e) * (1.0 + in.e)),
            mean_motion_of(in.a),
            1.0 / (1.0 - in.e),
            sun_distance(in.sun)};
}

// --- One pass: Kepler's equation, the point, its errors -------------------------

/// The mean anomaly reduced as the exact path reduces it, where it lies
/// within the lanes' limit.
struct ReducedLanes {
    Vec m;      // rad, 0 to pi
    Vec flip;   // +1 or -1: E = flip * (the root for m)
    Mask fits;  // |M| <= the limit given; elsewhere m is 0
};

// max_deg must keep |M| / 360 below 2^31, where the lanes' 32-bit count of
// turns and the exact path's agree (whole_turns).
[[gnu::always_inline]] inline ReducedLanes reduce_within(const Vec& mean_anomaly_deg,
                                                         double max_deg) noexcept {
    const Mask fits = magnitude(mean_anomaly_deg) <= max_deg;
    const ReducedAnomaly<Vec> reduced =
        reduce_mean_anomaly(select(fits, mean_anomaly_deg, splat(0.0)));
    return {reduced.m, reduced.flip, fits};
}

// X_e = a (cos E_e - e) P + b sin E_e Q, heliocentric, AU.
[[gnu::always_inline]] inline Vec3 position_at(const Inputs& in, const Frame& frame,
                                               const KeplerEstimate& k) noexcept {
    const Vec along = in.a * (k.cos_e - in.e);
    const Vec side = frame.b * k.sin_e;
    const Vec3& P = frame.toward_perihelion;
    const Vec3& Q = frame.across;
    return {along * P.x + side * Q.x, along * P.y + side * Q.y, along * P.z + side * Q.z};
}

// The pass and the light-time step below are formed in their constructors,
// each member in place from its own expression (members are initialized in
// the order declared, which is the order of the steps). Not by assigning to
// the members of one made beforehand, nor by returning locals copied into
// one: g++ then forms each lane vector in a temporary of the stack frame,
// copies it over and keeps both. The pass's constructor is out of line, so
// that both passes run one copy of it (Halley's steps a loop within it).
struct Pass {
    KeplerEstimate kepler;    // E_e, sin_e, cos_e, q
    AnomalyBound<Vec> bound;  // reach, slope, dE
    Vec3 position;            // X_e, heliocentric, AU
    Vec3 geocentric;          // fl(S + X_e), AU
    Vec D;                    // AU
    Vec r;                    // AU
    Vec rho_e;
    Vec rho_x;
    Vec e_X;
    Mask proved;  // the Kepler requirements and e_X <= D / 16

    [[gnu::noinline]] Pass(const Inputs& in, const Frame& frame, const ReducedLanes& m,
                           const Vec& start) noexcept
        : kepler(solve_kepler(m.m, m.flip, in.e, start)),
          bound(anomaly_bound(kepler.residual, in.e, kepler.cos_e, frame.inv_one_minus_e,
                              ROUNDED)),
          position(position_at(in, frame, kepler)),
          geocentric{in.sun.x + position.x, in.sun.y + position.y, in.sun.z + position.z},
          D(length_of(geocentric)),
          r(radius_at(in.a, in.e, kepler.cos_e)),
          rho_e(estimate_position_rounding(in.a, r)),
          rho_x(exact_position_rounding(in.a, exact_radius_bound(in.a, bound.dE, r),
                                        in.arg_perihelion)),
          e_X(position_error(in.a, bound.dE, rho_e, rho_x, D)),
          proved(kepler.converged & (bound.slope > 0.0) & (bound.reach <= MAX_REACH) &
                 (e_X <= D / 16.0) & m.fits) {}
};

// --- The light-time instant ------------------------------------------------------

struct LightTime {
    Vec B1;  // AU
    Vec t;   // the exact path's instant once proved, Julian Day
    Mask proved;

    [[gnu::always_inline]] LightTime(const Vec& jd, const Pass& at_jd) noexcept
        : B1(light_time_band(at_jd.e_X, at_jd.D, ROUNDED)),
          t(emission_instant(jd, at_jd.D)),
          proved((emission_instant(jd, at_jd.D + B1) == t) &
                 (emission_instant(jd, at_jd.D - B1) == t)) {}
};

// --- The bound and the cosine ----------------------------------------------------

// The estimates of the lanes, certified where certified holds: the cosine
// from the pass at emission and its bound.
[[gnu::always_inline]] inline LaneEstimates certified_estimates(const Inputs& in,
                                                                const Frame& frame,
                                                                const Pass& at_emission,
                                                                Mask certified) noexcept {
    const Pass& p = at_emission;
    const Vec cosine = cosine_between(in.sun, p.geocentric, frame.R, p.D);
    const Vec B = cosine_bound(
        CosineTerms<Vec>{in.a, p.bound.dE, p.rho_e, p.rho_x, p.e_X, p.D, p.r, frame.R}, ROUNDED);
    const std::array<bool, LANES> is_certified = lanes_of(certified);
    const LaneArray cosines = to_lanes(cosine), bounds = to_lanes(B), distances = to_lanes(p.D);
    LaneEstimates estimates;
    for (std::size_t i = 0; i < LANES; ++i) {
        estimates[i] = {is_certified[i], cosines[i], bounds[i], distances[i]};
    }
    return estimates;
}

// What the tests see of a body's estimate; flip: the sign the second pass's
// anomaly takes.
LaneDetails details_of(const Pass& at_jd, const LightTime& light, const Pass& at_emission,
                       const Vec& flip) noexcept {
    const Pass& p = at_emission;
    const LaneArray light_distances = to_lanes(at_jd.D), bands = to_lanes(light.B1),
                    anomalies = to_lanes(p.kepler.anomaly * flip), radii = to_lanes(p.r),
                    x = to_lanes(p.position.x), y = to_lanes(p.position.y),
                    z = to_lanes(p.position.z);
    LaneDetails details;
    for (std::size_t i = 0; i < LANES; ++i) {
        details[i] = {light_distances[i], bands[i], anomalies[i], radii[i], {x[i], y[i], z[i]}};
    }
    return details;
}

}  // namespace

LaneEstimates estimate_lanes(const PredicateEquinox& equinox, const LaneBodies& bodies,
                             LaneDetails* details) noexcept {
    const Inputs in = load(equinox, bodies);
    const Frame frame = frame_of(in, PredicateEquinoxAccess::obliquity(equinox));

    // The first pass: the body at jd, for the light-time.
    const ReducedLanes m1 =
        reduce_within(mean_anomaly_at(in.jd, in.perihelion, frame.mean_motion),
                      MAX_MEAN_ANOMALY_DEG);
    Vec sin_m1, cos_m1;
    sin_cos(m1.m, sin_m1, cos_m1);
    const Pass at_jd(in, frame, m1, kepler_start(m1.m, in.e, sin_m1, cos_m1));

    const LightTime light(in.jd, at_jd);

    // The second pass, when the light left the body: started from the first
    // pass's root moved on by dE = dM / (1 - e cos E), about.
    const ReducedLanes m2 =
        reduce_within(mean_anomaly_at(light.t, in.perihelion, frame.mean_motion),
                      MAX_MEAN_ANOMALY_DEG);
    const Vec start = select(m2.flip == m1.flip,
                             at_jd.kepler.anomaly + (m2.m - m1.m) * at_jd.bound.inv_slope, m2.m);
    const Pass at_emission(in, frame, m2, start);

    if (details != nullptr) *details = details_of(at_jd, light, at_emission, m2.flip);
    return certified_estimates(in, frame, at_emission,
                               in.usable & at_jd.proved & light.proved & at_emission.proved);
}

void estimate_elongation_cosines(const PredicateEquinox& equinox, std::span<const OrbitElements> el,
                                 std::span<const double> jd, std::span<const Vector3> sun,
                                 std::span<ElongationEstimate> estimates,
                                 std::span<EstimateDetails> details) noexcept {
    const std::size_t count = std::min({el.size(), jd.size(), sun.size(), estimates.size()});
    const bool with_details = details.size() >= count && count > 0;
    for (std::size_t first = 0; first < count; first += LANES) {
        std::array<OrbitElements, LANES> lane_el;
        std::array<double, LANES> lane_jd;
        std::array<Vector3, LANES> lane_sun;
        for (std::size_t i = 0; i < LANES; ++i) {
            const std::size_t k = first + i < count ? first + i : first;  // spare lanes: copies
            lane_el[i] = el[k];
            lane_jd[i] = jd[k];
            lane_sun[i] = sun[k];
        }
        LaneDetails lane_details;
        const LaneEstimates lanes = estimate_lanes(equinox, {lane_el, lane_jd, lane_sun},
                                                   with_details ? &lane_details : nullptr);
        for (std::size_t i = 0; i < LANES && first + i < count; ++i) {
            estimates[first + i] = lanes[i];
            if (with_details) details[first + i] = lane_details[i];
        }
    }
}

}  // namespace ephem
