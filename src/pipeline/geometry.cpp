#include "pipeline/geometry.h"

#include "record/format.h"

#include <cmath>
#include <limits>

namespace clearsky::detail {

const GeometryField geometry_fields[kGeometryCount] = {
    {"azimuth", "deg"},    {"zenith", "deg"}, {"apparent_elevation", "deg"},
    {"dni_extra", "W/m2"}, {"airmass", ""},   {"radius", ""},
};

const GeometryField plane_fields[kPlaneCount] = {
    {"aoi", "deg"},
    {"poa_global", "W/m2"},
    {"poa_direct", "W/m2"},
    {"poa_sky_diffuse", "W/m2"},
    {"poa_ground_diffuse", "W/m2"},
    {"poa_par", "W/m2"},
    {"poa_illuminance", "klux"},
};

const char invalid_plane_text[] = "invalid plane";

namespace {

constexpr float none = std::numeric_limits<float>::quiet_NaN();

void append_reason(std::string &reasons, const char *what, float v, const char *range) {
    if (!reasons.empty()) reasons += "; ";
    reasons += what;
    reasons += ' ';
    char text[64];
    reasons.append(text, format_f(text, v));
    reasons += range;
}

// Whether the angle `value` named `what` lies in 0 to `high` [deg] (`range` in words);
// otherwise appends the cause to `reasons`.
inline bool angle_valid(std::string &reasons, const char *what, float value, float high,
                        const char *range) {
    if (value >= 0 && value <= high) return true;
    append_reason(reasons, what, value, std::isnan(value) ? " not a number" : range);
    return false;
}

} // namespace

RecordGeometry record_geometry_of(const ModelState &m, bool derived_sun, RecordOutcome outcome) {
    RecordGeometry g;
    const double z = m.z, radius = m.radius, en0d = m.en0d;
    g.azimuth = derived_sun ? m.azim : none;
    g.zenith = derived_sun ? m.zt : m.z;
    g.apparent_elevation = f32(90 - z);
    // The extraterrestrial irradiance as the model forms it from the distance factor; a
    // modelled record has it stored already.
    g.dni_extra = outcome == RecordOutcome::ok ? m.en0 : f32(en0d / (radius * radius));
    g.airmass = outcome == RecordOutcome::ok ? m.am : none;
    g.radius = m.radius;
    return g;
}

bool plane_reasons(float tilt, float surface_azimuth, std::string &reasons) {
    const bool tilt_valid = angle_valid(reasons, "surface tilt", tilt, 180, " outside 0 to 180");
    const bool azimuth_valid =
        angle_valid(reasons, "surface azimuth", surface_azimuth, 360, " outside 0 to 360");
    return tilt_valid && azimuth_valid;
}

RecordPlane record_plane_of(const ModelState &m, const RecordGeometry &g, RecordOutcome outcome,
                            float tilt, float surface_azimuth, SkyDiffuse model) {
    RecordPlane out{none, none, none, none, none, none, none};
    if (std::isnan(g.azimuth)) return out;
    if (outcome != RecordOutcome::ok) {
        out.aoi = f32(incidence_angle_of(m.z, g.azimuth, tilt, surface_azimuth));
        return out;
    }
    PlaneInput in;
    in.zenith = m.z;
    in.azimuth = g.azimuth;
    in.tilt = tilt;
    in.surface_azimuth = surface_azimuth;
    in.dni = m.DNI;
    in.ghi = m.Glo;
    in.dhi = m.Dif;
    in.dni_extra = m.en0;
    in.airmass = m.am;
    in.albedo = m.rog;
    const PlaneIrradiance p = plane_irradiance(in, model);
    out.aoi = f32(p.aoi);
    out.poa_global = f32(p.global);
    out.poa_direct = f32(p.direct);
    out.poa_sky_diffuse = f32(p.sky_diffuse);
    out.poa_ground_diffuse = f32(p.ground_diffuse);
    // PAR and illuminance split by the same factors as the irradiance. The diffuse PAR that
    // the model holds at 0 where its global PAR lies below the beam is taken as it is,
    // global less beam, so that the plane carries a negative global PAR as the horizontal does.
    const double bpar = m.bpar, gpar = m.gpar, blum = m.blum, dlum = m.dlum;
    const double dpar = m.dpar != 0 ? static_cast<double>(m.dpar) : gpar - bpar;
    out.poa_par = f32(bpar * p.beam_factor + dpar * p.diffuse_factor + gpar * p.ground_factor);
    out.poa_illuminance =
        f32(blum * p.beam_factor + dlum * p.diffuse_factor + (blum + dlum) * p.ground_factor);
    return out;
}

} // namespace clearsky::detail
