// Transposition of the horizontal irradiance onto a tilted plane.
//
// References
// ----------
// Hay, J. E., and Davies, J. A. (1980). Calculations of the solar radiation incident on an
//   inclined surface. In: Hay, J. E., and Won, T. K. (eds.), Proceedings of the First Canadian
//   Solar Radiation Data Workshop, pp. 59-72. Ministry of Supply and Services, Canada.
// Perez, R., Ineichen, P., Seals, R., Michalsky, J., and Stewart, R. (1990). Modeling daylight
//   availability and irradiance components from direct and global irradiance. Solar Energy
//   44(5), 271-289.
#include "derived/plane.h"

#include "record/kept.h"
#include "record/units.h"

#include <algorithm>
#include <cmath>

namespace clearsky::detail {

namespace {

const double deg = kDegree;                 // [rad/deg]
const double cos85 = 0.0871557427476581736; // cos 85 deg
// The least horizontal cosine by which a beam is divided, about cos 89 deg (0.0174524): the
// beam near the horizon is too small for its horizontal part to carry it.
const double cos89 = 0.01745;

// `x` held at 0 or above: a zero of either sign gives +0 and NaN stays NaN, in every build
// (std::max(-0.0, 0.0) is -0 with g++ but +0 where the compiler uses the WebAssembly max).
double non_negative(double x) {
    return !(x <= 0) ? x : 0.0;
}

// Perez (1990) all-sites composite coefficients, one row per sky-clearness bin:
// F11 F12 F13 (circumsolar brightening) and F21 F22 F23 (horizon brightening).
const double perez_f[8][6] = {
    {-0.008, 0.588, -0.062, -0.060, 0.072, -0.022}, {0.130, 0.683, -0.151, -0.019, 0.066, -0.029},
    {0.330, 0.487, -0.221, 0.055, -0.064, -0.026},  {0.568, 0.187, -0.295, 0.109, -0.152, -0.014},
    {0.873, -0.392, -0.362, 0.226, -0.462, 0.001},  {1.132, -1.237, -0.412, 0.288, -0.823, 0.056},
    {1.060, -1.600, -0.359, 0.264, -1.127, 0.131},  {0.678, -0.327, -0.250, 0.156, -1.377, 0.251},
};
// Lower edges of the clearness bins 2 to 8 (bin 1 takes everything below 1.065).
const double perez_edges[7] = {1.065, 1.23, 1.5, 1.95, 2.8, 4.5, 6.2};

// The isotropic share of the diffuse horizontal on the plane [W/m2]. It is also what every
// sky model gives where the model's diffuse is not positive (a low sun in turbid air): such a
// sky has no radiance for the model to distribute, and its value passes onto the plane as it
// stands on the horizontal, negative ones included, so that tilt 0 gives the horizontal's.
double isotropic(const PlaneInput &in, double cos_t) {
    return in.dhi * (1 + cos_t) / 2;
}

// Sky diffuse on the plane by Hay and Davies [W/m2]: the anisotropy index AI = dni/dni_extra
// shares the diffuse horizontal between a circumsolar part, projected as beam with the
// ratio rb of plane to horizontal beam (the horizontal cosine kept above cos 89 deg), and an
// isotropic rest.
double haydavies(const PlaneInput &in, double cos_aoi, double cos_z, double cos_t) {
    if (in.dhi <= 0) return isotropic(in, cos_t);
    const double ai = in.dni / in.dni_extra;
    const double rb = non_negative(cos_aoi) / std::max(cos_z, cos89);
    return non_negative(in.dhi * (1 - ai) * (1 + cos_t) / 2) + non_negative(in.dhi * ai * rb);
}

// Sky diffuse on the plane by Perez (1990) [W/m2]. The sky clearness eps (with kappa = 1.041
// for the zenith angle in radians) picks the bin; the brightness delta = dhi * airmass /
// dni_extra and the zenith angle [rad] give the circumsolar (F1) and horizon (F2)
// brightening coefficients. The horizontal cosine is kept above cos 85 deg. A diffuse that is
// not positive takes the isotropic share.
//
// The coefficients come from the horizontal values and the zenith angle alone, before the
// angle of incidence: their divisions then run beside the library calls of the angle.
struct PerezCoefficients {
    double f1 = 0, f2 = 0;
};

PerezCoefficients perez_coefficients(const PlaneInput &in) {
    PerezCoefficients c;
    if (!(in.dhi > 0)) return c; // not used: the sky is isotropic(), or 0 for a NaN diffuse
    const double z = in.zenith * deg;
    const double kz3 = 1.041 * z * z * z;
    const double eps = ((in.dhi + in.dni) / in.dhi + kz3) / (1 + kz3);
    const double delta = in.dhi * in.airmass / in.dni_extra;
    // The bin: how many lower edges eps reaches. The edges rise, so the count is the index of
    // the first edge above eps (0 for a NaN eps, which reaches none), found without a branch
    // on each edge.
    int bin = 0;
    for (double edge : perez_edges)
        bin += eps >= edge ? 1 : 0;
    const double *f = perez_f[bin];
    c.f1 = non_negative(f[0] + f[1] * delta + f[2] * z);
    c.f2 = f[3] + f[4] * delta + f[5] * z;
    return c;
}

double perez(const PlaneInput &in, const PerezCoefficients &c, double cos_aoi, double cos_z,
             double cos_t, double sin_t) {
    if (in.dhi <= 0) return isotropic(in, cos_t);
    if (!(in.dhi > 0)) return 0;
    const double f1 = c.f1, f2 = c.f2;
    const double a = non_negative(cos_aoi);
    const double b = std::max(cos_z, cos85);
    const double sky = in.dhi * ((1 - f1) * (1 + cos_t) / 2 + f1 * a / b + f2 * sin_t);
    return non_negative(sky);
}

} // namespace

namespace {

// The tilt's cosine and sine, kept per thread for the last tilt [deg] asked for, by its exact
// bits: a run's records mostly share one plane.
struct TiltTerms {
    double cos_t = 0, sin_t = 0;
};

struct TiltKept {
    Kept<TiltTerms, 1> last;
};

TiltTerms tilt_terms(double tilt) {
    return with_kept<TiltKept>([tilt](TiltKept &k) {
        return k.last.get({tilt}, [tilt](TiltTerms &v) {
            const double t = tilt * deg;
            v.cos_t = std::cos(t);
            v.sin_t = std::sin(t);
        });
    });
}

// The cosine of the angle of incidence from the sines and cosines of the zenith angle and the
// tilt, held in -1 to 1.
double incidence(double cos_z, double sin_z, double cos_t, double sin_t, double azimuth,
                 double surface_azimuth) {
    const double c = cos_z * cos_t + sin_z * sin_t * std::cos((azimuth - surface_azimuth) * deg);
    return std::min(std::max(c, -1.0), 1.0);
}

} // namespace

double incidence_angle(double cos_aoi, double zenith, double tilt) {
    // A plane facing straight down: the beam meets it at exactly 180 - zenith, a value that
    // lies halfway between two floats for many zenith angles, where the last bit of acos
    // (which differs between C libraries) would pick the float.
    if (tilt == 180) return 180 - zenith;
    return std::acos(cos_aoi) / deg;
}

double cos_incidence(double zenith, double azimuth, double tilt, double surface_azimuth) {
    const double z = zenith * deg;
    const TiltTerms t = tilt_terms(tilt);
    return incidence(std::cos(z), std::sin(z), t.cos_t, t.sin_t, azimuth, surface_azimuth);
}

double incidence_angle_of(double zenith, double azimuth, double tilt, double surface_azimuth) {
    // A plane facing straight down takes 180 - zenith (incidence_angle), whatever the cosine.
    if (tilt == 180) return 180 - zenith;
    return std::acos(cos_incidence(zenith, azimuth, tilt, surface_azimuth)) / deg;
}

PlaneIrradiance plane_irradiance(const PlaneInput &in, SkyDiffuse model) {
    PlaneIrradiance out;
    const PerezCoefficients perez_c =
        model == SkyDiffuse::perez ? perez_coefficients(in) : PerezCoefficients{};
    const double z = in.zenith * deg;
    const double cos_z = std::cos(z), sin_z = std::sin(z);
    const TiltTerms tilt = tilt_terms(in.tilt);
    const double cos_t = tilt.cos_t, sin_t = tilt.sin_t;
    const double cos_aoi = incidence(cos_z, sin_z, cos_t, sin_t, in.azimuth, in.surface_azimuth);
    out.aoi = incidence_angle(cos_aoi, in.zenith, in.tilt);

    // Beam: the normal irradiance projected on the plane, none from behind it.
    out.direct = in.dni * non_negative(cos_aoi);
    // Ground: the global horizontal reflected by a uniform ground that the plane sees over
    // (1 - cos tilt) / 2 of its view.
    out.ground_factor = in.albedo * (1 - cos_t) / 2;
    out.ground_diffuse = in.ghi * out.ground_factor;
    switch (model) {
    case SkyDiffuse::isotropic:
        out.sky_diffuse = isotropic(in, cos_t);
        break;
    case SkyDiffuse::haydavies:
        out.sky_diffuse = haydavies(in, cos_aoi, cos_z, cos_t);
        break;
    case SkyDiffuse::perez:
        out.sky_diffuse = perez(in, perez_c, cos_aoi, cos_z, cos_t, sin_t);
        break;
    }
    out.global = out.direct + out.sky_diffuse + out.ground_diffuse;
    // The beam factor keeps the horizontal cosine above cos 89 deg, as Hay-Davies does: the
    // beam near the horizon is too small for its horizontal part to carry it.
    out.beam_factor = non_negative(cos_aoi) / std::max(cos_z, cos89);
    out.diffuse_factor = in.dhi > 0 ? out.sky_diffuse / in.dhi : (1 + cos_t) / 2;
    return out;
}

} // namespace clearsky::detail
