/*
 * Process entry point: the driver runs the whole job and returns its exit status.
 */
#include "program/driver.h"

int main(int argc, char** argv) { return run_driver(argc, argv); }
