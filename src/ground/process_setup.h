// What the process makes sure of before it opens any file: standard input, output and error are
// open, and a console or file write that fails shows as a failed write, not as a signal; and how
// many threads it may compute on.
#pragma once

/// Reopens a closed standard input, output or error on /dev/null, so that no file the program
/// opens takes its number; ignores SIGPIPE (a console reader gone away: console writes are
/// dropped and the run goes on) and SIGXFSZ (a file-size limit: the write fails and is reported).
void process_setup();

/// Most threads a run computes on, whatever the machine.
constexpr int process_threads_largest = 4;

/// The threads a run computes on: QUORBEL_THREADS when it is a whole number from 1 to
/// process_threads_largest, else the processors the process may run on, at most
/// process_threads_largest.
int process_threads();
