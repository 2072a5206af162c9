// Irradiance on a tilted plane from the sun's position and the horizontal irradiance: the
// beam projected on the plane, the sky diffuse part by one of three sky models, and the part
// reflected by the ground. Plain formulas over values, evaluated in double and returned
// unrounded; the caller stores them.
#pragma once

#include "clearsky/clearsky.hpp"

namespace clearsky::detail {

// The sky-diffuse model that moves the diffuse horizontal irradiance onto the plane: the
// public enum, one for every floor (isotropic; Hay and Davies, a circumsolar part in
// proportion to the beam's transmittance seen as beam and an isotropic rest; Perez et al.
// 1990, the all-sites composite coefficients, circumsolar and horizon-brightening parts from
// the sky's clearness and brightness).
using SkyDiffuse = clearsky::Transposition;

// The sun, the plane and the horizontal irradiance.
struct PlaneInput {
    double zenith = 0;          // solar zenith angle [deg]
    double azimuth = 0;         // solar azimuth, clockwise from north [deg]
    double tilt = 0;            // plane tilt from horizontal [deg], 0 to 180
    double surface_azimuth = 0; // azimuth the plane's normal faces, clockwise from north [deg]
    double dni = 0;             // direct normal irradiance [W/m2]
    double ghi = 0;             // global horizontal irradiance [W/m2]
    double dhi = 0;             // diffuse horizontal irradiance [W/m2]
    double dni_extra = 0;       // extraterrestrial normal irradiance [W/m2] (Hay-Davies, Perez)
    double airmass = 0;         // relative optical air mass [-] (Perez)
    double albedo = 0;          // ground albedo [-]
};

struct PlaneIrradiance {
    double aoi = 0;            // angle of incidence of the beam on the plane [deg]
    double global = 0;         // direct + sky diffuse + ground diffuse [W/m2]
    double direct = 0;         // beam on the plane [W/m2]
    double sky_diffuse = 0;    // sky diffuse on the plane [W/m2]
    double ground_diffuse = 0; // ground-reflected on the plane [W/m2]
    // Factors that carry a horizontal quantity onto the plane: its beam part (beam horizontal
    // to beam on the plane, the horizontal cosine held above cos 89 deg), its diffuse part and
    // its global part (ground reflection), so that plane = beam*fb + diffuse*fd + global*fg.
    double beam_factor = 0;
    double diffuse_factor = 0;
    double ground_factor = 0;
};

// Cosine of the angle of incidence of the beam from the sun at `zenith` and `azimuth` on a
// plane of `tilt` facing `surface_azimuth` [deg each], held in -1 to 1.
double cos_incidence(double zenith, double azimuth, double tilt, double surface_azimuth);

// The angle of incidence [deg] whose cosine is `cos_aoi`, on a plane of `tilt` with the sun at
// `zenith` [deg each]: the one formula of the angle for every client and every outcome.
double incidence_angle(double cos_aoi, double zenith, double tilt);

// The angle of incidence [deg] of the beam from the sun at `zenith` and `azimuth` on a plane of
// `tilt` facing `surface_azimuth` [deg each]: incidence_angle of cos_incidence, in one call.
double incidence_angle_of(double zenith, double azimuth, double tilt, double surface_azimuth);

// The irradiance on the plane by the sky model `model`.
PlaneIrradiance plane_irradiance(const PlaneInput &in, SkyDiffuse model);

} // namespace clearsky::detail
