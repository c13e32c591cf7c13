#pragma once
// Where the running program's own file is: the resources and the configuration
// are looked for beside it. Read from the system each call (cheap), any thread.
#include <string>

// The program's absolute path; "" when the system does not tell (no /proc).
std::string ccExecutablePath();

// The folder holding the program, without a trailing "/"; "" when unknown.
std::string ccExecutableFolder();
