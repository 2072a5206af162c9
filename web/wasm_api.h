// The C calls that the page's WebAssembly module exports. Columns are laid out one after the
// other, `count` floats each: `records` holds cs_record_columns() columns, `results`
// cs_result_columns(), and `status` one int per record (the library's Status: 0 ok,
// 1 rejected, 2 sun below horizon, 3 zenith out of range).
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
int cs_has_plane(void);
int cs_has_sun_times(void);
// Evaluates `count` records of the run given by cs_run_fields() values; 0 on success.
int cs_evaluate(const float *run, const float *records, int count, float *results, int *status);
// The reasons of record `i` of the last call when it was rejected, else "".
const char *cs_reasons(int i);

#ifdef __cplusplus
}
#endif
