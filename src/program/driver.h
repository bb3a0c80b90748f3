// The program driver: runs the whole job once, in its fixed order, from the command line to the
// artwork terminal file.
#pragma once

/// Runs quorbel with the process arguments; the result is the exit status, 0 on every path.
int run_driver(int argc, char** argv);
