#pragma once
// TK58's command line:
//   TK58 --root DIR --port COM7:=/dev/pts/3 [--port NAME=PATH ...] [--console | --control SOCKET]
//   [--dock-control SOCKET]
// The platform layers read it already when they are loaded (through platform::os::ProgramOptionTable);
// main reads it again strictly and refuses to start on any fault.
#include <string>

#include "platform/os/command_line.h"

// TK58's options and the platform setting each one carries are its platform::os::ProgramOptionTable.
const char* ProgramUsage();

// Reads the command line strictly and checks the program's own rules (a device root that is an
// existing folder, one console at most); the first fault, or empty when TK58 may start.
std::string CheckProgramOptions(int argc, char** argv);
