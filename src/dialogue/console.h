// The console layer: the only place that reads the operator's answers and writes the
// transcript. Both streams are process-wide handles so that a caller can point them
// elsewhere (memory, a null sink) before a run.
#pragma once

#include <cstddef>
#include <cstdio>

extern FILE *con_in;  // the operator's answers
extern FILE *con_out; // the console transcript

// Number of numeric answers read successfully since the counter was last set to 0.
extern long con_reads;

// Answers from standard input, transcript to standard output. Standard output is fully
// buffered and flushed whenever a read is about to wait for input, so that every prompt is
// on the screen (or in the pipe) before the program waits for its answer.
void console_open_std();

// Writes `text` to the transcript as it stands.
void put_text(const char *text);

// Reads one number from `in` into `field` exactly as fscanf(in, "%f", &field) does, and
// returns what fscanf returns (1, 0 or EOF): white space skipped, a failed read leaves the
// field and the unread text as they were.
int read_number(FILE *in, float &field);

// Writes the prompt `text`, then reads one number from the answers into `field` as
// `read_number` does.
void ask(const char *text, float &field);

// Writes `question`, passes over the rest of the current input line, and reads one
// character: 1 for "y" or "Y", 0 for anything else and for the end of the input.
int ask_yes_no(const char *question);
