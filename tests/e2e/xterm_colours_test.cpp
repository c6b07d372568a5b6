// In a real xterm on a virtual X display, started as Debian starts it (TERM=xterm, no
// COLORTERM): screenshots of the hardware window and of the monitor list, whose white on light
// grey must keep at least the contrast of the VGA colours, and the terminal's palette before and
// after each program (its OSC 4 answers), which must be the same. Keys come through the X server
// (xdotool), as a user types them.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/harness/pty_screen.h"

namespace fs = std::filesystem;

namespace {

extern "C" char** environ;

using Clock = std::chrono::steady_clock;

// xterm's default font "fixed": 6 x 13 pixels a cell; with -b 0 the first cell is at (0, 0).
constexpr int cell_width = 6;
constexpr int cell_height = 13;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Starts a program with the environment changed ("NAME=value" sets, "NAME" removes); its output
// goes to `output_fd` when that is not negative. Returns its process number.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& changes,
            int output_fd = -1, int keep_fd = -1) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  for (const auto& change : changes) {
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(env, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  dup2(output_fd >= 0 ? output_fd : null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
  for (int fd = 3; fd < 256; ++fd)
    if (fd != keep_fd) close(fd);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  execvpe(args[0], args.data(), envp.data());
  _exit(127);
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

// Runs a program to its end; its standard output is returned.
std::string run(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int out[2];
  if (pipe(out) != 0) return "";
  const pid_t pid = spawn(argv, env, out[1]);
  close(out[1]);
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return text;
}

struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned> pixels;  // 0xRRGGBB
  unsigned at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

unsigned big_endian(const std::string& bytes, std::size_t at) {
  return (static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) << 24) |
         (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
         (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
         static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 3]));
}

// An X window dump (xwd's format: a header of 32-bit big-endian fields, the colour map, the
// pixels) of a 24-bit TrueColor screen with 32 bits a pixel.
bool parse_xwd(const std::string& bytes, Image& image) {
  if (bytes.size() < 100) return false;
  const unsigned header_size = big_endian(bytes, 0);
  const unsigned width = big_endian(bytes, 16);
  const unsigned height = big_endian(bytes, 20);
  const unsigned byte_order = big_endian(bytes, 28);
  const unsigned bits_per_pixel = big_endian(bytes, 44);
  const unsigned bytes_per_line = big_endian(bytes, 48);
  const unsigned colours = big_endian(bytes, 76);
  if (bits_per_pixel != 32 || width == 0 || width > 4096 || height > 4096) return false;
  const std::size_t start = header_size + colours * 12;
  if (bytes.size() < start + std::size_t{bytes_per_line} * height) return false;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(std::size_t{width} * height);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const std::size_t p = start + std::size_t{y} * bytes_per_line + x * 4;
      unsigned value = big_endian(bytes, p);
      if (byte_order == 0) {  // least significant byte first
        value = ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) |
                (value >> 24);
      }
      image.pixels[std::size_t{y} * width + x] = value & 0xFFFFFF;
    }
  }
  return true;
}

// Writes the image as a PPM file, to look at when a test fails.
void save_ppm(const Image& image, const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << " " << image.height << "\n255\n";
  for (unsigned p : image.pixels) {
    const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                         static_cast<char>(p)};
    out.write(rgb, 3);
  }
}

struct VirtualDisplay {
  pid_t server = -1;
  std::string name;  // ":N"
  ~VirtualDisplay() { stop(server); }
};

// Starts Xvfb on the first free display, which it names itself (-displayfd); no TCP.
bool start_display(VirtualDisplay& display) {
  int names[2];
  if (pipe(names) != 0) return false;
  // -noreset: the server would start over when its last client (one xterm) leaves, and refuse
  // the next one meanwhile.
  display.server = spawn({"Xvfb", "-displayfd", std::to_string(names[1]), "-nolisten", "tcp",
                          "-noreset", "-screen", "0", "640x400x24"},
                         {}, -1, names[1]);
  close(names[1]);
  std::string number;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
    struct pollfd fd {
      names[0], POLLIN, 0
    };
    if (poll(&fd, 1, 200) <= 0) continue;
    char buffer[16];
    const ssize_t n = read(names[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<std::size_t>(n));
  }
  close(names[0]);
  if (number.find('\n') == std::string::npos) return false;
  display.name = ":" + number.substr(0, number.find('\n'));
  return true;
}

Image screenshot(const VirtualDisplay& display) {
  Image image;
  parse_xwd(run({"xwd", "-display", display.name, "-root", "-silent"}, {}), image);
  return image;
}

// The colours of the cells from (column, row) to (last_column, last_row) by how many pixels
// show each.
std::map<unsigned, int> colours_in(const Image& image, int column, int row, int last_column,
                                   int last_row) {
  std::map<unsigned, int> counts;
  for (int y = (row - 1) * cell_height; y < last_row * cell_height && y < image.height; ++y)
    for (int x = (column - 1) * cell_width; x < last_column * cell_width && x < image.width; ++x)
      ++counts[image.at(x, y)];
  return counts;
}

// The background (the colour of most pixels) and the text (the next) of a region of text.
std::pair<unsigned, unsigned> text_colours(const std::map<unsigned, int>& counts) {
  std::pair<unsigned, int> first{0, -1};
  std::pair<unsigned, int> second{0, -1};
  for (const auto& [colour, n] : counts) {
    if (n > first.second) {
      second = first;
      first = {colour, n};
    } else if (n > second.second) {
      second = {colour, n};
    }
  }
  return {first.first, second.first};
}

// Relative luminance and contrast as the web's accessibility guidelines have them.
double channel(unsigned c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
double contrast(unsigned a, unsigned b) {
  auto lum = [](unsigned rgb) {
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel((rgb >> 8) & 0xFF) +
           0.0722 * channel(rgb & 0xFF);
  };
  const double la = lum(a) + 0.05;
  const double lb = lum(b) + 0.05;
  return la > lb ? la / lb : lb / la;
}

class RealXterm : public ::testing::Test {
 protected:
  VirtualDisplay display;
  pid_t terminal = -1;
  fs::path directory;

  void SetUp() override {
    directory = fs::temp_directory_path() / ("vurede-xterm-" + std::to_string(getpid()));
    fs::remove_all(directory);
    fs::create_directories(directory);
    for (const char* program : {"vurede", "info", "ter.hlp"})
      fs::copy_file(pty_built_program(std::string("programs/") + program), directory / program);
    fs::copy_file(fs::path(VUREDE_SOURCE_DIR) / "data" / "term.prt", directory / "term.prt");
    fs::copy_file(fs::path(VUREDE_SOURCE_DIR) / "tests" / "e2e" / "fixtures" / "lists" / "many.dat",
                  directory / "many.dat");
    ASSERT_TRUE(start_display(display)) << "Xvfb did not start";
  }

  void TearDown() override {
    stop(terminal);
    fs::remove_all(directory);
  }

  // Runs `command` in a new xterm: the palette's answers before it go to before.txt, those after
  // it to after.txt, and the file "done" marks the end.
  void start_xterm(const std::string& command, const std::vector<std::string>& env) {
    const std::string answers = pty_built_program("tests/palette_answers");
    for (const char* file : {"before.txt", "after.txt", "done"}) fs::remove(directory / file);
    std::ofstream(directory / "run.sh") << "cd '" << directory.string() << "'\n"
                                        << "'" << answers << "' before.txt\n"
                                        << command << "\n"
                                        << "'" << answers << "' after.txt\n"
                                        << "touch done\n";
    std::vector<std::string> changes = {"DISPLAY=" + display.name,
                                        "COLORTERM",
                                        "TERM",
                                        "LANG=C.UTF-8",
                                        "LC_ALL",
                                        "HOME=" + directory.string(),
                                        "VUREDE_DRIVE_C=" + directory.string()};
    changes.insert(changes.end(), env.begin(), env.end());
    terminal = spawn({"xterm", "-display", display.name, "-geometry", "80x25+0+0", "-b", "0", "-fn",
                      "fixed", "-u8", "+sb", "-e", "/bin/sh", (directory / "run.sh").string()},
                     changes);
    // Keys go to the window under the pointer (no window manager).
    for (int i = 0; i < 50 && !fs::exists(directory / "before.txt"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    run({"xdotool", "mousemove", "100", "100"}, {"DISPLAY=" + display.name});
  }

  void keys(const std::vector<std::string>& names, int pause_ms = 700) {
    for (const auto& name : names) {
      if (name.size() > 1 && name[0] == '=') {
        run({"xdotool", "type", "--delay", "50", name.substr(1)}, {"DISPLAY=" + display.name});
      } else {
        run({"xdotool", "key", name}, {"DISPLAY=" + display.name});
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    }
  }

  // Waits until the cells' region shows the two colours, or ten seconds.
  Image wait_for_colours(int column, int row, int last_column, int last_row, unsigned background,
                         unsigned text) {
    Image image;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      image = screenshot(display);
      const auto counts = colours_in(image, column, row, last_column, last_row);
      if (counts.count(background) != 0 && counts.count(text) != 0 &&
          text_colours(counts).first == background)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return image;
  }

  bool wait_done() {
    for (int i = 0; i < 150; ++i) {
      if (fs::exists(directory / "done")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const fs::path shot = fs::temp_directory_path() / "vurede-xterm-failure.ppm";
    save_ppm(screenshot(display), shot);
    ADD_FAILURE() << "the screen then: " << shot.string();
    return false;
  }

  void expect_palette_back() {
    const std::string before = read_file(directory / "before.txt");
    const std::string after = read_file(directory / "after.txt");
    EXPECT_NE(before.find("\x1b]4;15;rgb:"), std::string::npos) << "xterm gave no palette";
    EXPECT_EQ(before, after) << "the palette is not the terminal's own again";
  }

  void expect_readable(const Image& image, int column, int row, int last_column, int last_row,
                       const char* what) {
    const auto [background, text] =
        text_colours(colours_in(image, column, row, last_column, last_row));
    EXPECT_GE(contrast(text, background), 2.3)
        << what << std::hex << ": text " << text << " on " << background;
  }
};

// The hardware window's labels, white on light grey: xterm tells its version, so the program
// draws the VGA colours themselves; with VUREDE_COLOUR=16 it sets xterm's palette to them and
// gives xterm's own back at the end.
TEST_F(RealXterm, HardwareWindowLabelsKeepTheirContrastAndThePaletteComesBack) {
  for (const char* setting : {"VUREDE_PALETTE=", "VUREDE_COLOUR=16"}) {
    SCOPED_TRACE(setting);
    start_xterm("./info", {setting});
    const Image image = wait_for_colours(25, 5, 54, 17, 0xAAAAAA, 0xFFFFFF);
    expect_readable(image, 25, 5, 54, 17, "labels of the hardware window");
    const auto counts = colours_in(image, 25, 5, 54, 17);
    EXPECT_NE(counts.count(0xAAAAAA), 0u) << "light grey is not the VGA colour";
    keys({"space"});
    ASSERT_TRUE(wait_done()) << "info did not end";
    expect_palette_back();
    stop(terminal);
    terminal = -1;
  }
}

// The monitor list of a data file: its lines are white on light grey (role 1 of the distributed
// settings).
TEST_F(RealXterm, MonitorListKeepsItsContrastAndThePaletteComesBack) {
  start_xterm("./vurede /a", {});
  // Keys typed before the program has taken the terminal would be flushed with its raw mode:
  // the first waits for the title's top line, white on blue.
  wait_for_colours(1, 1, 80, 1, 0x0000AA, 0xFFFFFF);
  keys({"x"}, 1500);  // the title screen
  keys({"Tab", "=C:\\many.dat", "Return"}, 1000);
  keys({"V", "m", "Return", "Return", "Return", "Return"});
  const Image image = wait_for_colours(1, 3, 40, 10, 0xAAAAAA, 0xFFFFFF);
  expect_readable(image, 1, 3, 40, 10, "lines of the monitor list");
  keys({"Escape", "x", "Escape", "p"}, 1000);
  keys({"x"}, 300);  // the closing screen
  ASSERT_TRUE(wait_done()) << "vurede did not end";
  expect_palette_back();
}

}  // namespace
