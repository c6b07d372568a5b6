// Run-time errors: every failing operation raises its error number, and the one error handler of
// the program catches it. The numbers are those of the program's error table (53 file not found,
// 61 disk full, 64 bad file name, 71 disk not ready, ...).
#pragma once

// The numbers of the error table, by meaning.
enum RunErrorNumber : int {
  error_internal_control = 3,
  error_invalid_argument = 5,
  error_overflow = 6,
  error_out_of_memory = 7,
  error_internal_definition = 10,
  error_string_space = 14,
  error_device_fault = 25,
  error_out_of_paper = 27,
  error_internal_file_number = 51,
  error_bad_file_number = 52,
  error_file_not_found = 53,
  error_bad_file_mode = 54,
  error_file_already_open = 55,
  error_device_io = 57,
  error_file_exists = 58,
  error_disk_full = 61,
  error_read_past_end = 62,
  error_bad_file_name = 64,
  error_directory_full = 67,
  error_device_unavailable = 68,
  error_write_protected = 70,
  error_disk_not_ready = 71,
  error_disk_media = 72,
  error_rename_across_disks = 74,
  error_access_denied = 75,
  error_string_space_full = 201,
  error_string_space_damaged = 242,
};

struct RunError {
  int number;
};

// Raises run-time error `number`; does not return.
[[noreturn]] void raise_run_error(int number);

// The run-time error number for a host errno value (ENOENT 53, EEXIST 58, EXDEV 74, ENOSPC 61,
// EROFS 70, EACCES/EPERM 75, ENAMETOOLONG/EINVAL 64, ENOMEDIUM 71, EPIPE 25, EIO 57, ...).
int run_error_from_errno(int error);
