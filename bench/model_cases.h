// Records that the model benchmarks evaluate: the worked record (zenith angle 30 degrees,
// turbidity 0.1) and a sweep over zenith angles and turbidities with its other values.
#pragma once

#include "record/model_state.h"

#include <vector>

struct ModelCase {
    const char *name; // benchmark name suffix
    float z;          // solar zenith angle [deg]
    float beta;       // Angstrom turbidity coefficient [-]
};

extern const ModelCase model_cases[];
extern const int model_case_count;

// Puts the case into the model record as the main loop leaves it just before the model
// runs: typed values, then en0, zr, zcos and pp0 from the record's geometry.
void set_model_case(clearsky::detail::ModelState &ms, const ModelCase &c);

// A minute series as a table of records brings it to the model: the records of 21 June 2008
// from 8 to 12 h local time, one a minute, at the site of set_sun_case, each as the main loop
// leaves it just before the model runs (the sun's position derived, then en0, zr, zcos and
// pp0), with the atmosphere of the worked record, which holds for the whole series.
constexpr int minute_series_length = 240;
std::vector<clearsky::detail::ModelState> minute_series();

// Puts a dated record at a site into the record, ready for universal_time_and_sun: 21 June 2008,
// 9 h local time at 40 N, 105.2 W, 1.6 km, zone -7; 15 degC, 835 hPa.
void set_sun_case(clearsky::detail::ModelState &ms);
