// The program's stderr held in a memory file while the screen is ours. State: none of its own;
// its descriptors are in the record that the signal handlers share (term_shared), since a
// handler that gives the terminal back releases stderr as well.
#include "platform/internal/held_stderr.h"

#include <cstdio>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/internal/term_signals.h"

void term_hold_stderr() {
  TermSignalShared& shared = term_shared;
  if (shared.stderr_held != 0 || !isatty(STDERR_FILENO)) return;
  if (shared.real_stderr < 0) shared.real_stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (shared.stderr_buffer < 0) shared.stderr_buffer = memfd_create("vurede-stderr", MFD_CLOEXEC);
  if (shared.real_stderr < 0 || shared.stderr_buffer < 0) return;
  std::fflush(stderr);
  if (dup2(shared.stderr_buffer, STDERR_FILENO) >= 0) shared.stderr_held = 1;
}

void term_release_stderr() {
  TermSignalShared& shared = term_shared;
  // Taken in one step, so that a handler that comes in between does not release it twice.
  if (shared.stderr_held.exchange(0) == 0) return;
  dup2(shared.real_stderr, STDERR_FILENO);
  char buffer[1024];
  off_t offset = 0;
  for (;;) {
    ssize_t n = pread(shared.stderr_buffer, buffer, sizeof buffer, offset);
    if (n <= 0) break;
    offset += n;
    ssize_t ignored = ::write(STDERR_FILENO, buffer, static_cast<size_t>(n));
    (void)ignored;
  }
  // Emptied for the next time; the write position is shared with the held descriptor.
  int ignored = ftruncate(shared.stderr_buffer, 0);
  (void)ignored;
  lseek(shared.stderr_buffer, 0, SEEK_SET);
}
