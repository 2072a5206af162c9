// The C calls that the page's WebAssembly module exports. Columns are laid out one after the
// other, `count` floats each: `records` holds cs_record_columns() columns, `results`
// cs_result_columns(), and `status` one int per record (the library's Status: 0 ok,
// 1 rejected, 2 sun below horizon, 3 zenith out of range, 4 invalid plane, 5 not evaluated).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

const char *cs_version(void);
int cs_run_fields(void);
const char *cs_run_field(int k);
int cs_record_columns(void);
const char *cs_record_column(int k);
int cs_result_columns(void);
const char *cs_result_column(int k);
const char *cs_result_unit(int k);
// "result" (the zenith angle and the model's values), "geometry" or "plane".
const char *cs_result_group(int k);
int cs_has_plane(void);
int cs_has_sun_times(void);
// Solar noon, sunrise and sunset [h of the run's clock from the date's 0 h] in out[0..2] on
// the date at the run's site; returns 0 when the sun rises and sets (a sunrise or sunset NaN
// on the day a polar day begins or ends), 1 in polar day, 2 in polar night (both NaN).
int cs_sun_times(const float *run, int year, int month, int day, double out[3]);
// Evaluates `count` records of the run given by cs_run_fields() values; 0 on success.
int cs_evaluate(const float *run, const float *records, int count, float *results, int *status);
// The reasons of record `i` of the last call when it was rejected or its plane invalid, else "".
const char *cs_reasons(int i);
// The inputs that record `i` of the last call took from the typical atmosphere (bit k for the
// library's Input k), with the values taken in out[0..5] (ozone [atm-cm], aod550, Angstrom
// exponent, precipitable water [cm], pressure [hPa], albedo; NaN where none was taken).
int cs_typical(int i, double out[6]);
// The typical atmosphere at the run's site on the date, in out[0..5] as cs_typical gives it.
void cs_typical_atmosphere(const float *run, int year, int month, int day, double out[6]);

#ifdef __cplusplus
}
#endif
