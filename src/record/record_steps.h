// The per-record steps of a record that are not site, model or derived quantities. Their
// order is that of record/pipeline.h, which runs them.
#pragma once

#include "dialogue/model_state.h"

void temperature_step();    // t (default 15 degC unless typed) and tabs [K]
void per_record_defaults(); // silent defaults and limits of an accepted record
void record_geometry();     // en0, zr, zcos and pp0 of a record inside 0 to 90 degrees

// One line that the record test prints for a rejected record: the console text with the
// fields its "%f"s show, and the same cause in words for a one-line status, whose "%f" shows
// `word_value`. The humidity line has no words: it reports a value but never rejects a record
// by itself.
struct RejectionLine {
    const char *message;
    float ModelState::*first;  // null when the message shows no value
    float ModelState::*second; // null when it shows fewer than two
    const char *words;
    float ModelState::*word_value;
};

constexpr int kRejectionLines = 5;
extern const RejectionLine rejection_lines[kRejectionLines]; // in the order printed

// The record test without its output: sets flag2 and returns the lines that a rejected record
// prints, bit i for rejection_lines[i]; 0 when the record passes.
unsigned record_check();
