// Asks the terminal on /dev/tty for its 16 palette colours (OSC 4 queries, then DA1, which every
// terminal answers last) and writes the answers, without DA1's, to the file named by its argument.
// The screenshot test runs it in a real xterm before and after a program to see that the
// program gave the palette back.
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: palette_answers FILE\n");
    return 2;
  }
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (tty < 0) return 1;
  struct termios saved {};
  tcgetattr(tty, &saved);
  struct termios raw = saved;
  cfmakeraw(&raw);
  tcsetattr(tty, TCSANOW, &raw);
  std::string queries;
  for (int index = 0; index < 16; ++index) queries += "\x1b]4;" + std::to_string(index) + ";?\a";
  queries += "\x1b[c";
  if (write(tty, queries.data(), queries.size()) != static_cast<ssize_t>(queries.size())) return 1;
  std::string answers;
  for (;;) {
    struct pollfd fd {
      tty, POLLIN, 0
    };
    if (poll(&fd, 1, 3000) <= 0) break;
    char buffer[1024];
    const ssize_t n = read(tty, buffer, sizeof buffer);
    if (n <= 0) break;
    answers.append(buffer, static_cast<std::size_t>(n));
    const std::size_t da1 = answers.find("\x1b[?");
    if (da1 != std::string::npos && answers.find('c', da1) != std::string::npos) {
      answers.erase(da1);
      break;
    }
  }
  tcsetattr(tty, TCSANOW, &saved);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  std::fwrite(answers.data(), 1, answers.size(), out);
  std::fclose(out);
  return 0;
}
