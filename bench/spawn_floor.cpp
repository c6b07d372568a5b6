// The floor of the start-up benchmark: a process that does nothing but write a file's bytes to
// its terminal and wait to be killed. vurede_bench spawns it on the pty with the program's first
// output, and measures it as it measures the program.
// Usage: spawn_floor FILE (without one it only says so, for the run of every benchmark).
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    static const char usage[] = "spawn_floor: the floor of vurede_bench, run by it\n";
    return ::write(STDOUT_FILENO, usage, sizeof usage - 1) < 0 ? 1 : 0;
  }
  const int file = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (file < 0) return 1;
  // The terminal gets the bytes as they are, as from the program: without output processing a
  // line end stays CR LF instead of the CR CR LF that ONLCR would make of it.
  struct termios settings {};
  if (tcgetattr(STDOUT_FILENO, &settings) == 0) {
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(STDOUT_FILENO, TCSANOW, &settings);
  }
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = ::read(file, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t done = 0; done < got;) {
      ssize_t n = ::write(STDOUT_FILENO, buffer + done, static_cast<size_t>(got - done));
      if (n <= 0) return 1;
      done += n;
    }
  }
  pause();
  return 0;
}
