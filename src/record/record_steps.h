// The per-record steps of a record that are not site, model or derived quantities. Their
// order is that of pipeline/pipeline.h, which runs them.
#pragma once

#include "record/model_state.h"

namespace clearsky::detail {

void temperature_step(ModelState &ms);    // t (default 15 degC unless typed) and tabs [K]
void per_record_defaults(ModelState &ms); // silent defaults and limits of an accepted record
void record_geometry(ModelState &ms); // en0, zr, zcos and pp0 of a record inside 0 to 90 degrees

// One line of the record test, in the order printed: the condition under which it is printed
// (over the record as it stands after the temperature step and the water), whether that
// condition rejects the record by itself, the console text with the fields its "%f"s show,
// and the same cause in words for a one-line status, whose "%f" shows `word_value`. The
// humidity line rejects nothing and has no words: it reports a value beside a real cause.
struct RejectionLine {
    bool (*holds)(const ModelState &m);
    bool rejects;
    const char *message;
    float ModelState::*first;  // null when the message shows no value
    float ModelState::*second; // null when it shows fewer than two
    const char *words;         // null for a line that does not reject
    float ModelState::*word_value;
};

constexpr int kRejectionLines = 6;
extern const RejectionLine rejection_lines[kRejectionLines];

// Whether the record in `m` is rejected: the condition of a line that rejects holds.
bool rejected(const ModelState &m);

// Whether `line` is printed for the record in `m` once the record test has set flag2: the
// record is rejected and the line's condition holds.
bool printed(const RejectionLine &line, const ModelState &m);

// The record test without its output: flag2 = 1 when the record in `ms` is rejected, else 0.
void record_check(ModelState &ms);

} // namespace clearsky::detail
