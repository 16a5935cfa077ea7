/*
 * Passes the arguments and standard output to run_program, whose result becomes the exit status.
 */
#include <cstdio>

#include "app/driver.hpp"

int main(int argc, char* argv[]) { return elkard::run_program(argc, argv, stdout); }
