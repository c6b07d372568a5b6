// Run-time errors: every failing operation raises its error number, and the one error handler of
// the program catches it. The numbers are those of the program's error table (53 file not found,
// 61 disk full, 64 bad file name, 71 disk not ready, ...).
#pragma once

struct RunError {
  int number;
};

// Raises run-time error `number`; does not return.
[[noreturn]] void raise_run_error(int number);

// The run-time error number for a host errno value (ENOENT 53, EEXIST 58, EXDEV 74, ENOSPC 61,
// EROFS 70, EACCES/EPERM 75, ENAMETOOLONG/EINVAL 64, ENOMEDIUM 71, EPIPE 25, EIO 57, ...).
int run_error_from_errno(int error);
