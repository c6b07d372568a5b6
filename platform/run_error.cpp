// Raising run-time errors and mapping host errors onto their numbers.
#include "platform/run_error.h"

#include <cerrno>

void raise_run_error(int number) { throw RunError{number}; }

int run_error_from_errno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP: return 53;
    case EEXIST:
    case ENOTEMPTY: return 58;
    case EXDEV: return 74;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 61;
    case EROFS: return 70;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
    case ETXTBSY: return 75;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return 64;
    case EMFILE:
    case ENFILE: return 67;
    case ENOMEM: return 7;
    case ENXIO:
    case ENODEV: return 68;
    case ENOMEDIUM: return 71;
    case EPIPE: return 25;
    case EIO:
    default: return 57;
  }
}
