// The pseudo-terminal harness: a program on a pty, its output fed into a libvterm screen.
// State: per run, the pty pair (the slave end kept open so its settings can be read after the
// program ends), the child, the emulator with its cursor and mode properties, and the output log.
#include "tests/harness/pty_screen.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include "platform/cp437.h"

extern char** environ;

// In xterm's index order, where 1 is red and 4 is blue, the same order in which pty_start reads a
// palette option. vga_palette below is in DOS order, so the two tables cannot stand in for each
// other without dos_from_xterm_index.
const std::vector<unsigned> xterm_default_palette = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// The position is the DOS colour number (1 blue, 4 red): dos_from_rgb returns it as the cell's
// colour, so the order matters as much as the values.
const unsigned vga_palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Made by pty_start and freed by pty_close. libvterm holds its address as the callbacks' user
// pointer, so the object must stay where it was allocated.
struct PtyScreen {
  int master = -1;
  // While this end is open the master gives no end of file when the child ends: reads just find
  // nothing more. The end of the program is therefore told by waitpid, in pty_running.
  int slave = -1;
  pid_t pid = -1;
  // Once set, the system may give the process number to another process, so pid must no longer be
  // waited for or killed.
  bool reaped = false;
  int status = 0;
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  int columns = 80;
  int rows = 25;
  PtyCursor cursor;
  bool altscreen = false;
  int mouse = 0;
  // Every byte read, unchanged and never trimmed; the two scanned_for offsets are positions in it
  // and would be wrong if its front were cut off.
  std::string log;
  std::string initial_settings;
  std::string incomplete;  // the start of a UTF-8 sequence whose rest has not been read yet
  bool follow_resize_requests = true;
  std::size_t scanned_for_resize = 0;  // the log up to here is searched for resize requests
  // The parameters as the program wrote them, rows first: "30;100" asks for 30 rows and 100
  // columns.
  std::vector<std::string> resize_requests;
  PtyAnswers answers;
  std::vector<unsigned> initial_palette;
  // Both palettes go by xterm index 0 to 15. This one follows the program's OSC 4 settings;
  // initial_palette stays fixed and is what OSC 104 goes back to.
  std::vector<unsigned> palette;
  std::size_t scanned_for_queries = 0;  // the log up to here is searched for queries
  std::string held_answers;             // answers that wait for the test's first bytes
  bool sent_anything = false;
};

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as "wait for ever". The waiting loops take
// 0 as the deadline passed.
int ms_left(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

// xterm colour index 0..15 to the DOS colour number: red and blue trade bits 0 and 2.
int dos_from_xterm_index(int index) {
  // Index 1 (red) gives 0 | 4 | 0 = 4, and index 11 (bright yellow, binary 1011) gives 10 | 4 | 0
  // = 14. Bits 1 and 3 stay, so the same swap also turns a DOS number back into an index.
  return (index & 0x0A) | ((index & 1) << 2) | ((index >> 2) & 1);
}

// The 256-colour indices the program picks as the nearest to each VGA colour, by DOS number.
const int cube_index_of_dos[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                   240, 63, 83, 87, 203, 207, 227, 231};

// Exact matches only: a colour that is merely close to a VGA one gives -1, so a test sees that it
// is off.
int dos_from_rgb(unsigned rgb) {
  for (int i = 0; i < 16; ++i)
    if (vga_palette[i] == rgb) return i;
  return -1;
}

// Gives a cell colour as RGB and, where there is one, as a DOS number. A default colour gets its
// RGB value but keeps dos at -1, even if it looks like a VGA colour, since the program did not
// choose it.
void read_colour(const PtyScreen& s, VTermColor colour, bool default_flag, unsigned& rgb,
                 int& dos) {
  dos = -1;
  if (!default_flag && VTERM_COLOR_IS_INDEXED(&colour)) {
    // The index has to be read before the conversion below, which replaces it with RGB. Indices 0
    // to 15 count by their number whatever the palette shows for them; the table's entries all
    // start at 16, so the two cases cannot clash.
    int index = colour.indexed.idx;
    if (index < 16) dos = dos_from_xterm_index(index);
    for (int i = 0; i < 16; ++i)
      if (cube_index_of_dos[i] == index) dos = i;
  }
  vterm_screen_convert_color_to_rgb(s.screen, &colour);
  rgb = (unsigned{colour.rgb.red} << 16) | (unsigned{colour.rgb.green} << 8) | colour.rgb.blue;
  // This is also reached by an indexed colour that matched neither case above, as the conversion
  // has made it RGB by now.
  if (!default_flag && dos < 0 && VTERM_COLOR_IS_RGB(&colour)) dos = dos_from_rgb(rgb);
}

int on_settermprop(VTermProp prop, VTermValue* value, void* user) {
  auto& s = *static_cast<PtyScreen*>(user);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      s.cursor.visible = value->boolean != 0;
      break;
    case VTERM_PROP_ALTSCREEN:
      s.altscreen = value->boolean != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      s.cursor.shape = value->number;
      break;
    case VTERM_PROP_MOUSE:
      s.mouse = value->number;
      break;
    default:
      break;
  }
  // 1 accepts the change, also for properties not noted here; on 0 libvterm would not take the new
  // value over into its own state.
  return 1;
}

// libvterm counts from 0 and the harness from 1, so its (0, 0) is column 1, row 1, as in pty_cell.
int on_movecursor(VTermPos pos, VTermPos, int visible, void* user) {
  auto& s = *static_cast<PtyScreen*>(user);
  s.cursor.column = pos.col + 1;
  s.cursor.row = pos.row + 1;
  (void)visible;  // libvterm passes the cursor's visibility here too; settermprop carries it
  return 1;
}

// Carries on after a partial write and gives up the rest on any error but EINTR. It runs inside
// feed, while output is being handled, so unlike pty_send it does not pump when the pty is full.
void write_master(PtyScreen& s, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(s.master, bytes, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

// The emulator's replies (cursor position, mode reports) go back to the program as a real
// terminal's would; the program waits for some of them at its end. Its device attributes are
// answered by the harness instead (answer_queries), in order with the other answers.
void on_output(const char* bytes, size_t length, void* user) {
  auto& s = *static_cast<PtyScreen*>(user);
  const std::string_view reply(bytes, length);
  // Device attributes look like ESC [ ? 1 ; 2 c or ESC [ > 0 ; 100 ; 0 c. A cursor report such as
  // ESC [ 5 ; 10 R has a digit in third place and passes.
  if (reply.size() >= 4 && reply.substr(0, 2) == "\x1b[" && (reply[2] == '?' || reply[2] == '>') &&
      reply.back() == 'c')
    return;
  write_master(s, bytes, length);
}

// The harness's own answers all go through here, so those held back keep the order of their
// queries. Once pty_send has run, they are written at once.
void answer(PtyScreen& s, const std::string& bytes) {
  if (s.answers.after_first_key && !s.sent_anything) {
    s.held_answers += bytes;
    return;
  }
  write_master(s, bytes.data(), bytes.size());
}

// Changes the harness's copy and the emulator's palette together: OSC 4 queries are answered from
// the first, and pty_cell's RGB values come from the second. The index must be 0 to 15, and the
// emulator must exist already.
void set_palette_entry(PtyScreen& s, int index, unsigned rgb) {
  s.palette[static_cast<std::size_t>(index)] = rgb;
  VTermColor colour;
  vterm_color_rgb(&colour, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                  static_cast<uint8_t>(rgb));
  vterm_state_set_palette_color(vterm_obtain_state(s.vt), index, &colour);
}

std::string hex_text(std::string_view text) {
  std::string out;
  char digits[3];
  // Unsigned, so that a byte from 0x80 up gives two digits and not a sign-extended number. "Co"
  // becomes "436F".
  for (unsigned char c : text) {
    std::snprintf(digits, sizeof digits, "%02X", c);
    out += digits;
  }
  return out;
}

// The reverse of hex_text: "436F" becomes "Co". It expects hex digits, and a single digit left at
// the end is dropped.
std::string unhex_text(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

// Writes each 8-bit channel twice to make 16 bits, which keeps its share of the full range (0xAA
// of 0xFF is 0xAAAA of 0xFFFF): 0xAA5500 becomes "rgb:aaaa/5555/0000". The value must not exceed
// 0xFFFFFF, as the red channel is not masked.
std::string rgb_spec(unsigned rgb) {
  char text[32];
  std::snprintf(text, sizeof text, "rgb:%02x%02x/%02x%02x/%02x%02x", rgb >> 16, rgb >> 16,
                (rgb >> 8) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, rgb & 0xFF);
  return text;
}

// "rgb:R/G/B" with 1 to 4 hex digits a channel, as 0xRRGGBB; false for another form.
bool parse_rgb_text(std::string_view text, unsigned& rgb) {
  if (text.substr(0, 4) != "rgb:") return false;
  text.remove_prefix(4);
  rgb = 0;
  for (int k = 0; k < 3; ++k) {
    std::size_t slash = text.find('/');
    std::string part(text.substr(0, slash));
    if (part.empty() || part.size() > 4) return false;
    unsigned value = static_cast<unsigned>(std::stoul(part, nullptr, 16));
    // The largest value with that many digits: 15 for one, 255 for two, 65535 for four. Scaling by
    // it, with half of it added to round, makes "a" (10 * 255 + 7) / 15 = 170, the same 0xAA that
    // "aaaa" gives.
    unsigned top = (1u << (4 * part.size())) - 1;
    rgb = rgb * 256 + (value * 255 + top / 2) / top;
    // After the last channel the text is empty, so a form with too few channels, such as
    // "rgb:ff/ff", fails the empty check on the next turn.
    text = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
  }
  return true;
}

// OSC 4 ; index ; colour-or-? ... : sets, or answers.
void take_osc4(PtyScreen& s, std::string_view body) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t semicolon = body.find(';', start);
    // Without a further semicolon the length is far too large, and substr cuts it to the end of
    // the body. The other parsers here rely on this too.
    parts.emplace_back(body.substr(start, semicolon - start));
    if (semicolon == std::string_view::npos) break;
    start = semicolon + 1;
  }
  // One sequence may hold several pairs, and each is handled by itself: "1;?;4;rgb:00/00/aa"
  // answers for index 1 and sets index 4. A last part without a partner is ignored.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    const int index = std::atoi(parts[i].c_str());
    if (index < 0 || index > 255) continue;
    if (parts[i + 1] == "?") {
      // A group the test has switched off gets no answer at all, like a terminal that does not
      // know the query. Indices 0 to 15 report the palette as it is now, including what the
      // program has set; the higher ones all report one fixed colour.
      const bool known = index < 16 ? s.answers.palette : s.answers.high_colours;
      if (!known) continue;
      const unsigned rgb = index < 16 ? s.palette[static_cast<std::size_t>(index)] : 0xEEEEEE;
      answer(s, "\x1b]4;" + std::to_string(index) + ";" + rgb_spec(rgb) + "\a");
    } else if (index < 16) {
      unsigned rgb = 0;
      // A colour in a form parse_rgb_text does not take leaves the entry as it was.
      if (parse_rgb_text(parts[i + 1], rgb)) set_palette_entry(s, index, rgb);
    }
  }
}

// OSC 104 without indices gives all 16 back, with indices those.
void take_osc104(PtyScreen& s, std::string_view body) {
  if (body.empty()) {
    for (int i = 0; i < 16; ++i)
      set_palette_entry(s, i, s.initial_palette[static_cast<std::size_t>(i)]);
    return;
  }
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t semicolon = body.find(';', start);
    const int index = std::atoi(std::string(body.substr(start, semicolon - start)).c_str());
    if (index >= 0 && index < 16)
      set_palette_entry(s, index, s.initial_palette[static_cast<std::size_t>(index)]);
    if (semicolon == std::string_view::npos) break;
    start = semicolon + 1;
  }
}

// Answers a request for terminal capabilities, whose names and values travel as hex. With "Co=256"
// among the capabilities, the request "436F" is answered by "1+r436F=323536". With none configured
// the terminal stays silent.
void take_tcap(PtyScreen& s, std::string_view hex_names) {
  if (s.answers.capabilities.empty()) return;
  std::string reply;
  std::size_t start = 0;
  for (;;) {
    std::size_t semicolon = hex_names.find(';', start);
    const std::string name = unhex_text(hex_names.substr(start, semicolon - start));
    std::string found;
    // The "=" is part of the comparison so that a name does not match a longer one that starts
    // with it. If a name is listed twice, the later entry counts.
    for (const auto& c : s.answers.capabilities)
      if (c.compare(0, name.size() + 1, name + "=") == 0) found = c.substr(name.size() + 1);
    // One name that is unknown, or has an empty value, turns the whole reply into the failure
    // form; what was collected for the names before it is dropped.
    if (found.empty()) {
      answer(s, "\x1bP0+r\x1b\\");
      return;
    }
    reply += (reply.empty() ? "" : ";") + hex_text(name) + "=" + hex_text(found);
    if (semicolon == std::string_view::npos) break;
    start = semicolon + 1;
  }
  answer(s, "\x1bP1+r" + reply + "\x1b\\");
}

// The program's queries in its output, answered in order as the fake terminal is told to; an
// incomplete one at the end of the log is looked at again with the next bytes.
void answer_queries(PtyScreen& s) {
  // Each turn takes the next escape sequence and moves scanned_for_queries past it, so a query is
  // answered once. For an incomplete one the position stays on its ESC, and the next feed starts
  // there again.
  for (;;) {
    const std::size_t at = s.log.find('\x1b', s.scanned_for_queries);
    if (at == std::string::npos) {
      s.scanned_for_queries = s.log.size();
      return;
    }
    // This view and the ones cut from it point into s.log, so nothing called from this loop may
    // append to the log.
    const std::string_view rest(s.log.data() + at, s.log.size() - at);
    if (rest.size() < 2) {
      s.scanned_for_queries = at;
      return;
    }
    // For an escape sequence of another kind only the ESC itself is skipped, and the search goes
    // on with the byte after it.
    std::size_t end = 1;
    if (rest[1] == ']' || rest[1] == 'P') {
      std::size_t bel = rest.find('\a');
      std::size_t st = rest.find("\x1b\\", 2);
      if (bel == std::string_view::npos && st == std::string_view::npos) {
        s.scanned_for_queries = at;
        return;
      }
      const bool by_bel =
          st == std::string_view::npos || (bel != std::string_view::npos && bel < st);
      const std::size_t body_end = by_bel ? bel : st;
      end = by_bel ? bel + 1 : st + 2;
      const std::string_view body = rest.substr(2, body_end - 2);
      if (rest[1] == ']' && body.substr(0, 2) == "4;") take_osc4(s, body.substr(2));
      // "104;1;4" passes on "1;4", while plain "104" passes on an empty body, which stands for all
      // 16 entries.
      if (rest[1] == ']' && body.substr(0, 3) == "104")
        take_osc104(s, body.substr(body.size() > 3 ? 4 : 3));
      if (rest[1] == 'P' && body.substr(0, 2) == "+q") take_tcap(s, body.substr(2));
    } else if (rest[1] == '[') {
      // Steps over the parameter and intermediate bytes (0x20 to 0x3F) to the final byte. If that
      // has not been read yet, the sequence waits.
      std::size_t i = 2;
      while (i < rest.size() && rest[i] >= 0x20 && rest[i] <= 0x3F) ++i;
      if (i >= rest.size()) {
        s.scanned_for_queries = at;
        return;
      }
      end = i + 1;
      const std::string_view sequence = rest.substr(0, end);
      if ((sequence == "\x1b[>q" || sequence == "\x1b[>0q") && !s.answers.version.empty())
        answer(s, "\x1bP>|" + s.answers.version + "\x1b\\");
      if ((sequence == "\x1b[>c" || sequence == "\x1b[>0c") && s.answers.device_attributes)
        answer(s, "\x1b[>0;100;0c");
      if ((sequence == "\x1b[c" || sequence == "\x1b[0c") && s.answers.device_attributes)
        answer(s, "\x1b[?1;2c");
    }
    s.scanned_for_queries = at + end;
  }
}

// The entries go by position in libvterm's struct: cursor movement is third and property changes
// fourth. libvterm keeps the pointer to this table, so it must live as long as any screen.
const VTermScreenCallbacks screen_callbacks = {
    nullptr, nullptr, on_movecursor, on_settermprop, nullptr, nullptr, nullptr, nullptr,
};

// The terminal's modes and control characters as one string, so that tests can compare the
// settings before and after a run. A failure is returned as text as well, not thrown.
std::string settings_text(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return std::string("tcgetattr: ") + std::strerror(errno);
  std::ostringstream out;
  out << std::hex << t.c_iflag << ':' << t.c_oflag << ':' << t.c_cflag << ':' << t.c_lflag;
  for (cc_t c : t.c_cc) out << ':' << static_cast<unsigned>(c);
  return out.str();
}

// The environment of the child: ours, with the terminal defaults and the test's changes.
std::vector<std::string> child_environment(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  // Removes the variable first and adds it again only if the change has a "=", so no name appears
  // twice, the last change wins, and a bare name such as "LC_ALL" just unsets it.
  auto apply = [&env](const std::string& change) {
    std::string name = change.substr(0, change.find('='));
    std::erase_if(env, [&name](const std::string& entry) {
      return entry.compare(0, name.size() + 1, name + "=") == 0;
    });
    if (change.find('=') != std::string::npos) env.push_back(change);
  };
  // The defaults come before the test's changes so that a test can override each of them. LC_ALL
  // and LC_CTYPE are unset because they would take precedence over LANG.
  for (const char* change :
       {"TERM=xterm-256color", "LANG=C.UTF-8", "COLORTERM=truecolor", "LC_ALL", "LC_CTYPE"})
    apply(change);
  for (const auto& change : changes) apply(change);
  return env;
}

// The pointers lead into the strings themselves, so these must outlive the result and stay
// unchanged; exec needs the null at the end.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// The emulator is resized first. The ioctl then sets the pty's size, and the kernel signals a
// change to the program with SIGWINCH, so what it redraws meets a screen that already has the new
// size.
void set_size(PtyScreen& s, int columns, int rows) {
  s.columns = columns;
  s.rows = rows;
  vterm_set_size(s.vt, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(s.master, TIOCSWINSZ, &size);
}

// xterm's window operation CSI 8 ; rows ; columns t, noted, and followed as the VTE terminals
// follow it (an empty or zero value keeps that side as it is).
void take_resize_requests(PtyScreen& s) {
  const std::string_view introducer = "\x1b[8;";
  for (;;) {
    std::size_t at = s.log.find(introducer, s.scanned_for_resize);
    if (at == std::string::npos) {
      // Keep the tail that may be the start of a request still coming.
      const std::size_t tail = introducer.size() - 1;
      // The introducer has 4 bytes, so at most 3 of them can stand at the end without being found:
      // a log of 100 bytes is searched again from 97. The max keeps the position from moving back
      // over a request already taken.
      s.scanned_for_resize =
          std::max(s.scanned_for_resize, s.log.size() > tail ? s.log.size() - tail : 0);
      return;
    }
    std::size_t end = at + introducer.size();
    while (end < s.log.size() && ((s.log[end] >= '0' && s.log[end] <= '9') || s.log[end] == ';'))
      ++end;
    if (end >= s.log.size()) {
      s.scanned_for_resize = at;  // incomplete: looked at again with the next bytes
      return;
    }
    s.scanned_for_resize = end;
    // Other sequences can begin the same way, such as the cursor position ESC [ 8 ; 5 H; only a
    // final "t" makes it a window request.
    if (s.log[end] != 't') continue;
    std::string_view numbers(s.log.data() + at + introducer.size(), end - at - introducer.size());
    std::size_t semicolon = numbers.find(';');
    if (semicolon == std::string_view::npos) continue;
    s.resize_requests.emplace_back(numbers);
    if (!s.follow_resize_requests) continue;
    int rows = std::atoi(std::string(numbers.substr(0, semicolon)).c_str());
    int columns = std::atoi(std::string(numbers.substr(semicolon + 1)).c_str());
    // The request names rows first, set_size takes columns first. "0;100" gives 100 columns and
    // keeps the rows.
    set_size(s, columns > 0 ? columns : s.columns, rows > 0 ? rows : s.rows);
  }
}

// The length of `bytes` without a UTF-8 sequence cut off at its end.
size_t complete_utf8_length(const std::string& bytes) {
  // Three bytes back are enough, as a cut-off sequence has at most 3 of its 4 bytes. For "A" E2 94
  // the second byte from the end is E2, which needs 3 bytes but has 2, so the length is 1; once
  // the third byte is there, everything counts as complete.
  for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    size_t needed = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return needed > back ? bytes.size() - back : bytes.size();
  }
  return bytes.size();
}

// libvterm decodes each write on its own, so a UTF-8 sequence split between two reads would
// show as replacement characters: the cut-off start waits for the next read.
void feed(PtyScreen& s, const char* bytes, size_t length) {
  // The log takes the bytes before the two scans, which read it and not the new bytes alone, so a
  // sequence split between reads is still found. The emulator's own replies go out during
  // vterm_input_write, ahead of the harness's answers to queries from the same read.
  s.log.append(bytes, length);
  s.incomplete.append(bytes, length);
  const size_t complete = complete_utf8_length(s.incomplete);
  vterm_input_write(s.vt, s.incomplete.data(), complete);
  s.incomplete.erase(0, complete);
  take_resize_requests(s);
  answer_queries(s);
}

// Reads everything the master has now, without waiting; true when anything came.
bool drain(PtyScreen& s) {
  // Relies on the master being non-blocking, as pty_start sets it; otherwise the last read would
  // wait for output that may never come.
  bool any = false;
  char buffer[8192];
  for (;;) {
    ssize_t n = read(s.master, buffer, sizeof buffer);
    if (n > 0) {
      feed(s, buffer, static_cast<size_t>(n));
      any = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EAGAIN, or EIO once nobody holds the slave
  }
  if (any) vterm_screen_flush_damage(s.screen);
  return any;
}

}  // namespace

// Sets up the pty and the emulator, then starts the program on it. It returns null, with the
// reason on stderr, when a step fails; otherwise the caller owns the result and must give it to
// pty_close.
PtyScreen* pty_start(const PtyOptions& options) {
  auto s = std::make_unique<PtyScreen>();
  s->columns = options.columns;
  s->rows = options.rows;
  s->follow_resize_requests = options.follow_resize_requests;
  s->answers = options.answers;
  s->initial_palette = options.palette;
  // Any palette that does not have exactly 16 entries, an empty one included, means the VGA
  // colours, reordered here from DOS to xterm order: index 1 gets vga_palette[4], 0xAA0000.
  if (s->initial_palette.size() != 16) {
    s->initial_palette.clear();
    for (int index = 0; index < 16; ++index)
      s->initial_palette.push_back(vga_palette[dos_from_xterm_index(index)]);
  }
  s->palette = s->initial_palette;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (openpty(&s->master, &s->slave, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    return nullptr;
  }
  fcntl(s->master, F_SETFD, FD_CLOEXEC);
  // The program must not inherit the harness's two descriptors; it gets the slave end only as its
  // standard input, output and error.
  fcntl(s->slave, F_SETFD, FD_CLOEXEC);
  // drain ends its loop, and pty_send notices a full pty, by the EAGAIN this makes possible.
  fcntl(s->master, F_SETFL, fcntl(s->master, F_GETFL) | O_NONBLOCK);
  // Taken before the program exists, so that these are the settings it finds and should leave
  // behind.
  s->initial_settings = settings_text(s->slave);

  s->vt = vterm_new(options.rows, options.columns);
  vterm_set_utf8(s->vt, 1);
  vterm_output_set_callback(s->vt, on_output, s.get());
  // Indexed colours 0..15 shown as the terminal's palette (the VGA one unless the test gives
  // another), so that 16-colour mode reads back as RGB too.
  for (int index = 0; index < 16; ++index)
    set_palette_entry(*s, index, s->palette[static_cast<std::size_t>(index)]);
  s->screen = vterm_obtain_screen(s->vt);
  vterm_screen_set_callbacks(s->screen, &screen_callbacks, s.get());
  // Without this libvterm ignores a switch to the alternate screen, and pty_altscreen would never
  // report one.
  vterm_screen_enable_altscreen(s->screen, 1);
  vterm_screen_reset(s->screen, 1);

  std::vector<std::string> argv_strings{options.program};
  argv_strings.insert(argv_strings.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env_strings = child_environment(options.env);
  std::vector<char*> argv = pointers(argv_strings);
  std::vector<char*> envp = pointers(env_strings);

  // A close-on-exec pipe tells the parent whether the exec failed, and why.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    std::perror("pipe2");
    return nullptr;
  }
  pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    close(report[0]);
    close(report[1]);
    return nullptr;
  }
  if (pid == 0) {
    close(report[0]);
    // login_tty starts a new session with this terminal as its controlling one and puts it on
    // descriptors 0 to 2. The new session also makes the child the leader of its own process
    // group, which pty_close kills as a whole.
    int slave = dup(s->slave);
    if (slave < 0 || login_tty(slave) != 0) _exit(126);
    // Blocked and ignored signals survive an exec. Resetting both keeps the test runner's own
    // settings from changing how the program reacts to SIGWINCH or SIGTERM, for instance.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    // Done in the child so that the test's own directory stays as it is. A relative program path
    // is therefore resolved from the new directory, and a failure is reported to the parent like a
    // failed exec.
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
      int error = errno;
      (void)!write(report[1], &error, sizeof error);
      _exit(127);
    }
    execvpe(argv[0], argv.data(), envp.data());
    int error = errno;
    (void)!write(report[1], &error, sizeof error);
    _exit(127);
  }
  // The parent's copy of the write end must be closed before the read below: a successful exec is
  // seen as end of file, which comes only when no writer is left.
  close(report[1]);
  s->pid = pid;
  int error = 0;
  ssize_t n;
  do n = read(report[0], &error, sizeof error);
  while (n < 0 && errno == EINTR);
  close(report[0]);
  // A whole errno value means that the program did not start. End of file, n == 0, means that the
  // exec closed the pipe and the program runs.
  if (n == static_cast<ssize_t>(sizeof error)) {
    std::fprintf(stderr, "pty_start: cannot run %s: %s\n", options.program.c_str(),
                 std::strerror(error));
    // release hands the object over, as pty_close deletes it itself; it also waits for the child
    // that has just exited.
    pty_close(s.release());
    return nullptr;
  }
  return s.release();
}

void pty_close(PtyScreen* s) {
  if (s == nullptr) return;
  if (s->pid > 0 && !s->reaped) {
    // The whole process group: a wrapper such as faketime runs the program as its own child.
    kill(-s->pid, SIGKILL);
    // The group may not exist yet if the child has not reached login_tty, so the child is also
    // killed by its own number. The wait then takes its status, so that no zombie remains.
    kill(s->pid, SIGKILL);
    while (waitpid(s->pid, &s->status, 0) < 0 && errno == EINTR) {
    }
  }
  // A program killed under libfaketime leaves its shared clock behind, named by its process
  // number; a later program with the same number would then fail to start.
  const std::string pid = std::to_string(s->pid);
  unlink(("/dev/shm/faketime_shm_" + pid).c_str());
  unlink(("/dev/shm/sem.faketime_sem_" + pid).c_str());
  // This frees the screen and the state along with the terminal; neither is freed on its own.
  if (s->vt != nullptr) vterm_free(s->vt);
  if (s->master >= 0) close(s->master);
  if (s->slave >= 0) close(s->slave);
  delete s;
}

pid_t pty_pid(const PtyScreen& s) { return s.pid; }

void pty_send(PtyScreen& s, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(s.master, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // The program is not reading yet: take its output meanwhile so that neither side stalls.
        pty_pump(s, 10);
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  // A terminal that answers late: what it held back comes after the first key.
  if (!s.sent_anything) {
    // Set only after the bytes are written, so answers that arise in pty_pump above are still held
    // and follow the key. From here on answer writes directly. A call with no bytes counts as the
    // first key too.
    s.sent_anything = true;
    const std::string held = std::move(s.held_answers);
    s.held_answers.clear();
    write_master(s, held.data(), held.size());
  }
}

std::vector<unsigned> pty_palette(const PtyScreen& s) { return s.palette; }

// Waits up to timeout_ms for output and takes all there is. False means that nothing came, not
// that the program has ended.
bool pty_pump(PtyScreen& s, int timeout_ms) {
  pollfd p{s.master, POLLIN, 0};
  int ready;
  do ready = poll(&p, 1, timeout_ms);
  while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  return drain(s);
}

// True once no output has come for quiet_ms, false if that has not happened by timeout_ms. With 50
// and 1000, output at 30 ms starts the count again, and the earliest success is at 80 ms.
bool pty_wait_quiet(PtyScreen& s, int quiet_ms, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  auto quiet_since = Clock::now();
  for (;;) {
    int left = ms_left(deadline);
    auto quiet_for =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - quiet_since);
    int quiet_left = quiet_ms - static_cast<int>(quiet_for.count());
    if (quiet_left <= 0) return true;
    if (left == 0) return false;
    if (pty_pump(s, std::min(left, quiet_left))) quiet_since = Clock::now();
  }
}

bool pty_wait_for(PtyScreen& s, const std::function<bool()>& condition, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  drain(s);
  while (!condition()) {
    int left = ms_left(deadline);
    if (left == 0) return false;
    // Waits in steps of at most 20 ms, so that a condition which does not depend on output, such
    // as a file appearing, is also checked again soon. The condition is tested at least once, even
    // with a timeout of 0.
    pty_pump(s, std::min(left, 20));
  }
  return true;
}

bool pty_wait_text(PtyScreen& s, std::string_view cp437_text, int timeout_ms) {
  auto shown = [&] { return pty_screen_contains(s, cp437_text); };
  if (!pty_wait_for(s, shown, timeout_ms)) return false;
  // The text may be drawn before the rest of its screen; this lets the drawing settle. Its result
  // is not used: a program that keeps drawing still counts as showing the text.
  pty_wait_quiet(s, 50, 1000);
  return true;
}

// Collects the exit status as a side effect. That can be done only once per child, so the status
// is kept and later calls answer from reaped.
bool pty_running(PtyScreen& s) {
  if (s.reaped) return false;
  pid_t r = waitpid(s.pid, &s.status, WNOHANG);
  if (r == s.pid) s.reaped = true;
  return !s.reaped;
}

bool pty_wait_exit(PtyScreen& s, int& status, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (pty_running(s)) {
    int left = ms_left(deadline);
    if (left == 0) return false;
    // Output must be read while waiting: a program that writes to a full pty blocks and would
    // never reach its end.
    pty_pump(s, std::min(left, 10));
  }
  // Takes what the program wrote just before it ended. The status handed out is the raw one from
  // waitpid, to be read with WIFEXITED and WEXITSTATUS; on a timeout it is left untouched.
  drain(s);
  status = s.status;
  return true;
}

void pty_resize(PtyScreen& s, int columns, int rows) {
  // What was written for the old size is drawn at the old size first.
  drain(s);
  set_size(s, columns, rows);
}

// Columns and rows count from 1; a place outside the screen gives a default cell and no error.
PtyCell pty_cell(const PtyScreen& s, int column, int row) {
  PtyCell cell;
  if (column < 1 || row < 1 || column > s.columns || row > s.rows) return cell;
  VTermScreenCell vc{};
  VTermPos pos{row - 1, column - 1};
  vterm_screen_get_cell(s.screen, pos, &vc);
  // libvterm marks a cell never written to with 0, shown here as a blank. Only the first code
  // point counts; combining characters after it are left out.
  cell.unicode = vc.chars[0] == 0 ? U' ' : static_cast<char32_t>(vc.chars[0]);
  int code = cp437_from_unicode(cell.unicode);
  // A character outside code page 437 becomes "?" here, while the unicode field still tells which
  // one it was.
  cell.cp437 = code < 0 ? static_cast<unsigned char>('?') : static_cast<unsigned char>(code);
  // Colours are given as the program set them: for reversed text they are not swapped, only the
  // reverse flag is set.
  read_colour(s, vc.fg, VTERM_COLOR_IS_DEFAULT_FG(&vc.fg), cell.foreground_rgb, cell.foreground);
  read_colour(s, vc.bg, VTERM_COLOR_IS_DEFAULT_BG(&vc.bg), cell.background_rgb, cell.background);
  cell.bold = vc.attrs.bold != 0;
  cell.underline = vc.attrs.underline != 0;
  cell.blink = vc.attrs.blink != 0;
  cell.reverse = vc.attrs.reverse != 0;
  return cell;
}

// One byte a column, whatever the character, so position n of the string is column n + 1.
std::string pty_row_text(const PtyScreen& s, int row) {
  std::string text;
  for (int column = 1; column <= s.columns; ++column)
    text.push_back(static_cast<char>(pty_cell(s, column, row).cp437));
  return text;
}

std::string pty_row_attributes(const PtyScreen& s, int row) {
  std::string text;
  char hex[12];
  for (int column = 1; column <= s.columns; ++column) {
    int attribute = pty_cell(s, column, row).attribute();
    if (attribute < 0) {
      // Two characters, as for a real attribute, so that column c always starts at position 2 * (c
      // - 1).
      text += "--";
    } else {
      std::snprintf(hex, sizeof hex, "%02X", attribute);
      text += hex;
    }
  }
  return text;
}

// For people to read in a failure message, hence UTF-8 and row numbers, unlike pty_row_text with
// its code page 437 bytes.
std::string pty_screen_dump(const PtyScreen& s) {
  std::string out;
  for (int row = 1; row <= s.rows; ++row) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d|", row);
    out += label;
    for (int column = 1; column <= s.columns; ++column)
      append_utf8(out, pty_cell(s, column, row).unicode);
    out += "|\n";
  }
  return out;
}

// Searches row by row, so text that runs on into the next row is not found.
bool pty_screen_contains(const PtyScreen& s, std::string_view cp437_text) {
  for (int row = 1; row <= s.rows; ++row)
    if (pty_row_text(s, row).find(cp437_text) != std::string::npos) return true;
  return false;
}

PtyCursor pty_cursor(const PtyScreen& s) { return s.cursor; }

bool pty_altscreen(const PtyScreen& s) { return s.altscreen; }

int pty_mouse_mode(const PtyScreen& s) { return s.mouse; }

const std::vector<std::string>& pty_resize_requests(const PtyScreen& s) {
  return s.resize_requests;
}

// A reference to the live log: it grows with each pump, so a position noted in it stays valid, but
// a view or pointer into it may not.
const std::string& pty_output_log(const PtyScreen& s) { return s.log; }

std::string pty_initial_tty_settings(const PtyScreen& s) { return s.initial_settings; }

std::string pty_tty_settings(const PtyScreen& s) { return settings_text(s.slave); }

// Processor time used by the process itself, user and system together, without its children; -1 if
// there is no such process. At 100 ticks a second, 200 + 50 ticks give 2.5.
double pty_cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  // The command name in parentheses may hold blanks; the fields count from the last ')'.
  size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  // Skips the parenthesis and the blank after it, so that reading starts at the state.
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // Field 3 (state) is the first after the name; utime and stime are fields 14 and 15.
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 14) utime = std::stoull(field);
    if (number == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

namespace {

struct NamedKey {
  const char* name;
  const char* bytes;
};

// What xterm sends (measured), with the tmux/kitty and rxvt variants the key decoder also knows.
const NamedKey named_keys[] = {
    {"Return", "\r"},
    {"Esc", "\x1b"},
    {"Tab", "\t"},
    {"Backspace", "\x7f"},
    {"Up", "\x1b[A"},
    {"Down", "\x1b[B"},
    {"Right", "\x1b[C"},
    {"Left", "\x1b[D"},
    {"ss3:Up", "\x1bOA"},
    {"ss3:Down", "\x1bOB"},
    {"ss3:Right", "\x1bOC"},
    {"ss3:Left", "\x1bOD"},
    {"Home", "\x1b[H"},
    {"End", "\x1b[F"},
    {"Insert", "\x1b[2~"},
    {"Delete", "\x1b[3~"},
    {"PgUp", "\x1b[5~"},
    {"PgDn", "\x1b[6~"},
    {"Shift+Tab", "\x1b[Z"},
    {"Ctrl+Left", "\x1b[1;5D"},
    {"Ctrl+Right", "\x1b[1;5C"},
    {"Ctrl+Home", "\x1b[1;5H"},
    {"Ctrl+End", "\x1b[1;5F"},
    {"Alt+X", "\x1bx"},
    {"F1", "\x1bOP"},
    {"F2", "\x1bOQ"},
    {"F3", "\x1bOR"},
    {"F4", "\x1bOS"},
    {"F5", "\x1b[15~"},
    {"F6", "\x1b[17~"},
    {"F7", "\x1b[18~"},
    {"F8", "\x1b[19~"},
    {"F9", "\x1b[20~"},
    {"F10", "\x1b[21~"},
    {"Ctrl+Return", "\x1b[27;5;13~"},
    {"Ctrl+Return/u", "\x1b[13;5u"},
    {"Ctrl+J/u", "\x1b[106;5u"},
    {"rxvt:F1", "\x1b[11~"},
    {"rxvt:F2", "\x1b[12~"},
    {"rxvt:F3", "\x1b[13~"},
    {"rxvt:F4", "\x1b[14~"},
    {"rxvt:Home", "\x1b[7~"},
    {"rxvt:End", "\x1b[8~"},
    {"rxvt:Ctrl+Left", "\x1bOd"},
    {"rxvt:Ctrl+Right", "\x1bOc"},
    {"rxvt:Ctrl+Home", "\x1b[7^"},
    {"rxvt:Ctrl+End", "\x1b[8^"},
};

}  // namespace

// The table comes first, then Ctrl with a capital letter, whose low five bits are the control
// code: "Ctrl+C" is 0x43 & 0x1F = 3. An unknown name throws, so a misspelt key fails at once and
// does not send nothing.
std::string pty_key(std::string_view name) {
  for (const auto& key : named_keys)
    if (name == key.name) return key.bytes;
  if (name.size() == 6 && name.substr(0, 5) == "Ctrl+" && name[5] >= 'A' && name[5] <= 'Z')
    return std::string(1, static_cast<char>(name[5] & 0x1F));
  throw std::invalid_argument("pty_key: no key named " + std::string(name));
}

// A mouse report in the SGR form, with places counted from 1 and the final letter telling press
// from release: button 0 let go at column 5, row 3 is ESC [ < 0 ; 5 ; 3 m.
std::string pty_mouse_button(int button, int column, int row, bool press) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
         std::to_string(row) + (press ? "M" : "m");
}

std::string pty_mouse_move(int column, int row) { return pty_mouse_button(35, column, row, true); }

std::string pty_typed(std::string_view cp437_text) { return utf8_from_cp437(cp437_text); }

// Makes the program see `when` as the time at its start. It only adds to options.env, so it must
// be called before pty_start, and the harness's own clock and deadlines stay real.
void pty_fake_time(PtyOptions& options, const std::string& when) {
  static const char* const libraries[] = {
      "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
      "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
      "/usr/lib/faketime/libfaketime.so.1",
  };
  // If none of the known paths can be read, the bare name leaves the search to the dynamic linker.
  std::string library = "libfaketime.so.1";
  for (const char* candidate : libraries) {
    if (access(candidate, R_OK) == 0) {
      library = candidate;
      break;
    }
  }
  options.env.push_back("LD_PRELOAD=" + library);
  // With the "@" libfaketime lets the clock run on from that time; without it the clock would
  // stand still.
  options.env.push_back("FAKETIME=@" + when);
}
