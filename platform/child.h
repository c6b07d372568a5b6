// Child programs: the help viewer, the command interpreter and the hand-over to another program,
// with the terminal given to the child in its normal mode and taken back afterwards.
// No state of its own; the terminal's state lives in terminal.cpp.
#pragma once

#include <string>
#include <vector>

// Runs `program` (a path; never looked up in PATH) with `args` after its name, the terminal handed
// over meanwhile. Returns the exit status (128 + the signal number when a signal ended it), or -1
// when the program cannot be started.
int child_run(const std::string& program, const std::vector<std::string>& args);

// Replaces this process by `program` after giving the terminal back. Returns only when the exec
// failed: false, with the terminal taken again.
bool child_exec_replace(const std::string& program, const std::vector<std::string>& args);

// Checks that `program` can be handed over to: run-time error 53 when it is no regular file, 75
// when it may not be run.
void child_require_program(const std::string& program);

// Hands the process over to `program` (no arguments) with `variable`=`value` in its environment,
// which then reaches every program it starts. Returns only when the exec failed: false, with the
// variable removed again and the terminal taken again.
bool child_hand_over(const std::string& program, const char* variable, const char* value);

// The value of environment variable `variable` ("" when unset), which is removed so that the
// children of this run do not see it.
std::string child_take_environment(const char* variable);

// The directory of this program's own executable, where its sibling programs and files live.
std::string program_directory();

// The command interpreter: $COMSPEC, else $SHELL, else /bin/sh; a name without "/" is looked up
// in PATH here, so that child_run always gets a path.
std::string command_interpreter();
