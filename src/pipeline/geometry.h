// The geometry of a record (where the sun stands, the extraterrestrial irradiance and the air
// mass) and the irradiance on a tilted plane, read from a record that the pipeline has
// evaluated. Every client reports them from here, so that they agree to the bit.
#pragma once

#include "derived/plane.h"
#include "pipeline/pipeline.h"
#include "record/model_state.h"

#include <string>

namespace clearsky::detail {

// The geometry values, in the order the clients report them.
struct GeometryField {
    const char *name; // column of the table program
    const char *unit; // "" for none
};
constexpr int kGeometryCount = 6;
extern const GeometryField geometry_fields[kGeometryCount];

struct RecordGeometry {
    float azimuth;            // solar azimuth, clockwise from north [deg]
    float zenith;             // true solar zenith angle, without refraction [deg]
    float apparent_elevation; // 90 - the apparent zenith angle z [deg]
    float dni_extra;          // extraterrestrial normal irradiance [W/m2]
    float airmass;            // the model's relative optical air mass [-]
    float radius;             // sun-earth distance factor [-]
};

// The plane values, in the order the clients report them.
constexpr int kPlaneCount = 7;
extern const GeometryField plane_fields[kPlaneCount];

struct RecordPlane {
    float aoi;                // angle of incidence of the beam [deg]
    float poa_global;         // global irradiance on the plane [W/m2]
    float poa_direct;         // beam on the plane [W/m2]
    float poa_sky_diffuse;    // sky diffuse on the plane [W/m2]
    float poa_ground_diffuse; // ground-reflected on the plane [W/m2]
    float poa_par;            // global PAR on the plane [W/m2]
    float poa_illuminance;    // global illuminance on the plane [klux]
};

// The geometry of the record in `m` evaluated with `outcome` (not rejected). With the sun
// derived from the date (`derived_sun`) every value is known, the air mass only for a
// modelled record; with a typed zenith angle the azimuth is not known (NaN), the true zenith
// angle is the typed one and the distance factor is the mean distance's 1, as the model
// takes them.
RecordGeometry record_geometry_of(const ModelState &m, bool derived_sun, RecordOutcome outcome);

// Whether a plane of `tilt` and `surface_azimuth` [deg] can be evaluated: both numbers, the
// tilt 0 to 180 and the azimuth 0 to 360. Otherwise appends the cause in words to `reasons`
// (for instance "surface tilt 95.000000 outside 0 to 180", or "surface azimuth nan not a
// number"; several separated by "; "). plane_reasons is the same test, out of line.
bool plane_reasons(float tilt, float surface_azimuth, std::string &reasons);
inline bool plane_valid(float tilt, float surface_azimuth, std::string &reasons) {
    // The common case, a valid plane, without a call; plane_reasons words the others.
    if (tilt >= 0 && tilt <= 180 && surface_azimuth >= 0 && surface_azimuth <= 360) return true;
    return plane_reasons(tilt, surface_azimuth, reasons);
}

// The status of a record whose plane is not valid, before ": " and the reasons.
extern const char invalid_plane_text[]; // "invalid plane"

// The plane values of the record in `m` with geometry `g`: the angle of incidence whenever
// the azimuth is known, the irradiance only for a modelled record (otherwise NaN).
RecordPlane record_plane_of(const ModelState &m, const RecordGeometry &g, RecordOutcome outcome,
                            float tilt, float surface_azimuth, SkyDiffuse model);

// The values of every geometry and plane field, in the tables' order.
inline void geometry_values(const RecordGeometry &g, float out[kGeometryCount]) {
    const float v[kGeometryCount] = {g.azimuth,   g.zenith,  g.apparent_elevation,
                                     g.dni_extra, g.airmass, g.radius};
    for (int k = 0; k < kGeometryCount; ++k)
        out[k] = v[k];
}
inline void plane_values(const RecordPlane &p, float out[kPlaneCount]) {
    const float v[kPlaneCount] = {
        p.aoi,     p.poa_global,     p.poa_direct, p.poa_sky_diffuse, p.poa_ground_diffuse,
        p.poa_par, p.poa_illuminance};
    for (int k = 0; k < kPlaneCount; ++k)
        out[k] = v[k];
}

} // namespace clearsky::detail
