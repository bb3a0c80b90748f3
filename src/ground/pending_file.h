// The temporary file an output is written to before it takes the output's name. Should the run
// end before the rename (an interrupt, a termination, memory running out), the temporary file is
// removed, so a failed run never leaves a stray or half-written file behind.
#pragma once

/// Makes `name` in the folder open as `folder` (a descriptor, or AT_FDCWD) the pending temporary
/// file and, for as long as it is pending, removes it on SIGINT, SIGTERM and SIGHUP before the
/// signal ends the process as it would have. The folder must stay open while the file is pending.
void pending_file_set(int folder, const char* name);
/// The temporary file is pending no more (renamed or removed); the signals act as before.
void pending_file_clear();
/// Removes the pending temporary file, if any; safe inside a signal handler.
void pending_file_remove();
