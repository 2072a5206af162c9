// The per-record steps of the main loop, in the order it runs them. A program that evaluates
// records without the dialogue runs the same steps in the same order.
#pragma once

void temperature_step();    // t (default 15 degC unless typed) and tabs [K]
void record_test();         // sets flag2 and prints the rejection messages
void per_record_defaults(); // silent defaults and limits of an accepted record
void record_geometry();     // en0, zr, zcos and pp0 of a record inside 0 to 90 degrees
