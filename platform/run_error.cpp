// Raising run-time errors and mapping host errors onto their numbers.
#include "platform/run_error.h"

#include <cerrno>

// Throws run-time error numbers as `RunError` and translates host errno values into them. The
// translation itself raises nothing, so a caller hands its result to `raise_run_error` to make it
// an error.
void raise_run_error(int number) { throw RunError{number}; }

int run_error_from_errno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
      return error_file_not_found;
    case EEXIST:
    case ENOTEMPTY:
      return error_file_exists;
    case EXDEV:
      return error_rename_across_disks;
    case ENOSPC:
    case EDQUOT:
    // A file that outgrows the size limit counts as a full disk, like an exhausted quota.
    case EFBIG:
      return error_disk_full;
    case EROFS:
      return error_write_protected;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
      return error_access_denied;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return error_bad_file_name;
    case EMFILE:
    case ENFILE:
      return error_directory_full;
    case ENOMEM:
      return error_out_of_memory;
    case ENXIO:
    case ENODEV:
      return error_device_unavailable;
    case ENOMEDIUM:
      return error_disk_not_ready;
    case EPIPE:
      return error_device_fault;
    case EIO:
    // An errno without a case of its own, 0 included, gives 57; there is no result for "no error".
    default:
      return error_device_io;
  }
}
