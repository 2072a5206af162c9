// The console layer: the only place that reads the operator's answers and writes the
// transcript. Both streams are process-wide handles so that a caller can point them
// elsewhere (memory, a null sink) before a run.
#pragma once

#include <cstddef>
#include <cstdio>

#include "record/model_state.h"

namespace clearsky::detail {

extern FILE *con_in;  // the operator's answers
extern FILE *con_out; // the console transcript
extern FILE *con_err; // messages about the answers (standard error); none when null

// Number of numeric answers read successfully since the counter was last set to 0.
extern long con_reads;

// Number of answers that were not a number since the counter was last set to 0. The first of
// them gets one line on standard error naming the value asked and the text found; the record
// loop sets it to 0 with each record, so each record tells its first one.
extern long con_unread;

// Answers from standard input, transcript to standard output. Standard output is fully
// buffered and flushed whenever a read is about to wait for input, so that every prompt is
// on the screen (or in the pipe) before the program waits for its answer. When standard
// output is a terminal and the locale's character set is UTF-8, the micro sign of the
// prompts is written in UTF-8; everywhere else it stays the byte 0xB5.
void console_open_std();

// Whether writing the transcript to standard output has failed (one message on standard
// error has then said why); the program's exit status is then 1.
bool console_output_failed();

// Marks the transcript as lost for the reason `err` (standard output was closed when the
// program started) and says so once on standard error.
void console_output_lost(int err);

// Writes `text` to the transcript as it stands (the micro sign as console_open_std chose).
void put_text(const char *text);

// Reads one number from `in` into `field` exactly as fscanf(in, "%f", &field) does, and
// returns what fscanf returns (1, 0 or EOF): white space skipped, a failed read leaves the
// field and the unread text as they were.
int read_number(FILE *in, float &field);

// Writes the prompt `text`, then reads one number from the answers into `field` as
// `read_number` does. A read that fails for lack of memory ends the run with a message and
// exit status 1.
void ask(const char *text, float &field);

// The same for the field `field` of the record `ms`, which the message about an answer that is
// not a number names as the manual page names it.
void ask(const char *text, ModelState &ms, float ModelState::*field);

// Writes `question`, passes over the rest of the current input line, and reads one
// character: 1 for "y" or "Y", 0 for anything else and for the end of the input.
int ask_yes_no(const char *question);

} // namespace clearsky::detail
