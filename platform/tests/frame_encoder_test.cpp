// The frame encoder: exact bytes for small changes, nothing for no change, and whole screens of
// every character and every attribute read back through libvterm in each colour mode.
#include "platform/internal/frame_encoder.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vterm.h>

#include "platform/cp437.h"

namespace {

using Cells = std::array<ScreenCell, screen_columns * screen_rows>;

// Both sides of a comparison go through here, so a mismatch prints as legible text instead of
// moving the cursor of the terminal that shows the test log. The box corner E2 95 94, for example,
// reads \xE2\x95\x94.
std::string printable(const std::string& bytes) {
  std::string out;
  // The loop variable is unsigned so that a byte such as E2h stays 226. As a negative char it
  // would reach %02X sign-extended and print eight digits.
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      out += "\\e";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[6];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Column and row count from 1, as on the DOS screen and in the CUP sequence, while the array
// counts from 0: (40, 12) is element 11 * 80 + 39 = 919. Nothing checks the range, and column 81
// of a row would land in column 1 of the next.
ScreenCell& at(Cells& cells, int column, int row) {
  return cells[static_cast<size_t>((row - 1) * screen_columns + column - 1)];
}

// A terminal that shows blanks in 07h with the cursor hidden, as after a first frame.
TermFrameState settled(const TermFrameOptions& options, const Cells& cells) {
  // The frame goes into a string that is dropped; what matters is the state left behind, which now
  // records these cells, the rendition and the cursor as sent. A test that encodes from it
  // therefore sees the bytes of its own changes and not those of the first full repaint.
  TermFrameState sent;
  std::string ignored;
  term_encode_frame(sent, cells.data(), CursorState{}, options, ignored);
  return sent;
}

// One frame's worth of changes to a blank screen, with the exact bytes they must give. The encoder
// sees the finished cells and not this list, so the order of the entries does not affect the
// output.
struct ChangeCase {
  const char* what;
  ColourMode mode;
  std::vector<std::pair<std::pair<int, int>, ScreenCell>> changes;  // (column, row) -> cell
  const char* bytes;
};

// Each case starts from a freshly settled blank screen, so the rendition in force is 07h and a
// change in 07h needs no SGR. The comparison is byte for byte: a different but equally valid
// sequence fails as well, which pins down the encoder's choice of the shorter form.
TEST(FrameEncoder, ChangedCellsOnly) {
  // The moves follow from counting bytes. Between columns 10 and 12 in 07h the unchanged blank is
  // one byte, shorter than any jump; beside cells in 70h that blank would need its own SGR, so CUF
  // (three bytes) is taken. From (7, 11) to (5, 12), CR LF and CUF 4 take six bytes where CUP
  // takes seven. Colours follow in the same way: from 70h to 74h only the foreground differs, so
  // 31 alone is sent.
  const ChangeCase cases[] = {
      {"one cell", ColourMode::colours16, {{{40, 12}, {'A', 0x1F}}}, "\x1b[12;40H\x1b[97;44mA"},
      {"same rendition: no SGR", ColourMode::colours16, {{{5, 3}, {'x', 0x07}}}, "\x1b[3;5Hx"},
      {"column 1 and the home cell",
       ColourMode::colours16,
       {{{1, 1}, {'a', 0x07}}, {{1, 7}, {'b', 0x07}}},
       "\x1b[Ha\x1b[7Hb"},
      {"attribute change mid-row",
       ColourMode::colours16,
       {{{10, 3}, {'a', 0x07}}, {{11, 3}, {'b', 0x70}}, {{12, 3}, {'c', 0x74}}},
       "\x1b[3;10Ha\x1b[30;47mb\x1b[31m"
       "c"},
      {"short gap sent again",
       ColourMode::colours16,
       {{{10, 3}, {'x', 0x07}}, {{12, 3}, {'y', 0x07}}},
       "\x1b[3;10Hx y"},
      {"long gap jumped on the same row",
       ColourMode::colours16,
       {{{10, 3}, {'x', 0x07}}, {{30, 3}, {'y', 0x07}}},
       "\x1b[3;10Hx\x1b[30Gy"},
      {"next row",
       ColourMode::colours16,
       {{{80, 3}, {'x', 0x07}}, {{1, 4}, {'y', 0x07}}},
       "\x1b[3;80Hx\r\ny"},
      {"next row, further in: CR LF and CUF where shorter than CUP",
       ColourMode::colours16,
       {{{7, 11}, {'x', 0x07}}, {{5, 12}, {'y', 0x07}}},
       "\x1b[11;7Hx\r\n\x1b[4Cy"},
      {"one column on: CUF without its 1",
       ColourMode::colours16,
       {{{10, 3}, {'x', 0x70}}, {{12, 3}, {'y', 0x70}}},
       "\x1b[3;10H\x1b[30;47mx\x1b[Cy"},
      {"box character", ColourMode::colours16, {{{2, 2}, {201, 0x07}}}, "\x1b[2;2H\xe2\x95\x94"},
      {"control-range glyph", ColourMode::colours16, {{{2, 2}, {21, 0x07}}}, "\x1b[2;2H\xc2\xa7"},
      {"code 0 is a blank", ColourMode::colours16, {{{2, 2}, {0, 0x07}}}, "\x1b[2;2H "},
      {"bright background, 16",
       ColourMode::colours16,
       {{{2, 2}, {' ', 0xF0}}},
       "\x1b[2;2H\x1b[30;107m "},
      {"256 colours",
       ColourMode::palette256,
       {{{2, 2}, {'A', 0x1F}}},
       "\x1b[2;2H\x1b[38;5;231;48;5;19mA"},
      {"256 colours, only the part that changes",
       ColourMode::palette256,
       {{{2, 2}, {'A', 0x1F}}, {{3, 2}, {'B', 0x1E}}, {{4, 2}, {'C', 0x3E}}},
       "\x1b[2;2H\x1b[38;5;231;48;5;19mA\x1b[38;5;227mB\x1b[48;5;37mC"},
      {"24-bit, brown",
       ColourMode::truecolor,
       {{{2, 2}, {'A', 0x6E}}},
       "\x1b[2;2H\x1b[38;2;255;255;85;48;2;170;85;0mA"},
      {"24-bit, background only",
       ColourMode::truecolor,
       {{{2, 2}, {'A', 0x6E}}, {{3, 2}, {'B', 0x1E}}},
       "\x1b[2;2H\x1b[38;2;255;255;85;48;2;170;85;0mA\x1b[48;2;0;0;170mB"},
      {"8 colours: bright foreground is bold, taken away by SGR 22",
       ColourMode::colours8,
       {{{2, 2}, {'a', 0x1E}}, {{3, 2}, {'b', 0x16}}, {{4, 2}, {'c', 0x9F}}},
       "\x1b[2;2H\x1b[33;44;1ma\x1b[22mb\x1b[37;1m"
       "c"},
      {"monochrome: what changes, or a reset and what is on where that is shorter",
       ColourMode::monochrome,
       {{{2, 2}, {'a', 0x70}},
        {{3, 2}, {'b', 0x0F}},
        {{4, 2}, {'c', 0x01}},
        {{5, 2}, {'d', 0x7F}},
        {{6, 2}, {'e', 0x17}}},
       "\x1b[2;2H\x1b[7ma\x1b[0;1mb\x1b[0;4mc\x1b[0;1;7md\x1b[0me"},
  };
  for (const auto& c : cases) {
    TermFrameOptions options;
    options.mode = c.mode;
    Cells cells{};
    TermFrameState sent = settled(options, cells);
    // All changes are in place before the encoder runs, so neighbouring ones can share a move or a
    // rendition.
    for (const auto& [position, cell] : c.changes)
      at(cells, position.first, position.second) = cell;
    std::string out;
    term_encode_frame(sent, cells.data(), CursorState{}, options, out);
    EXPECT_EQ(printable(out), printable(c.bytes)) << c.what;
    // Encoding the same cells again shows that the first call recorded what it sent. If a cell,
    // the rendition or the cursor were left out of the state, bytes would appear here.
    std::string again;
    term_encode_frame(sent, cells.data(), CursorState{}, options, again);
    EXPECT_EQ(printable(again), "") << c.what << ": nothing changed the second time";
  }
}

// Runs of one cell as the glyph and REP, only where that is shorter, only with `repeat`; the run
// reaches to its last changed cell and takes the unchanged ones inside along.
TEST(FrameEncoder, RepeatsRunsWhereShorter) {
  // `length` equal cells from a 1-based column to the right. A run has to end by column 80, since
  // at() would carry it on into the next row.
  struct Run {
    int column, row, length;
    ScreenCell cell;
  };
  // The lengths decide each case. Six blanks are one glyph and the four bytes of ESC [5b, five
  // against six. Five letters come to five either way, and a tie goes to the plain glyphs. Three
  // shades of three bytes are 3 + 4 = 7 against 9; for two, ESC [b is as long as the second glyph.
  // A null `without_rep` means that the case is checked with REP alone.
  struct Case {
    const char* what;
    std::vector<Run> before;  // what the terminal already shows (over blanks in 07h)
    std::vector<Run> now;     // what changes then
    const char* with_rep;
    const char* without_rep;
  } cases[] = {
      {"six blanks: glyph and REP",
       {},
       {{10, 3, 6, {' ', 0x1F}}},
       "\x1b[3;10H\x1b[97;44m \x1b[5b",
       "\x1b[3;10H\x1b[97;44m      "},
      {"five letters: REP not shorter",
       {},
       {{10, 3, 5, {'x', 0x07}}},
       "\x1b[3;10Hxxxxx",
       "\x1b[3;10Hxxxxx"},
      {"three shades of three bytes each: the glyph and REP of 2",
       {},
       {{1, 2, 3, {178, 0x17}}},
       "\x1b[2H\x1b[44m\xe2\x96\x93\x1b[2b",
       "\x1b[2H\x1b[44m\xe2\x96\x93\xe2\x96\x93\xe2\x96\x93"},
      {"two shades: one copy by REP ties, so none",
       {},
       {{1, 2, 2, {178, 0x17}}},
       "\x1b[2H\x1b[44m\xe2\x96\x93\xe2\x96\x93",
       "\x1b[2H\x1b[44m\xe2\x96\x93\xe2\x96\x93"},
      {"a whole row to the last column, then CR LF",
       {},
       {{1, 5, 80, {205, 0x1E}}, {1, 6, 1, {'a', 0x1E}}},
       "\x1b[5H\x1b[93;44m\xe2\x95\x90\x1b[79b\r\na",
       nullptr},
      {"unchanged cells inside the run go along, those after it do not",
       {{10, 4, 20, {'-', 0x07}}},
       {{10, 4, 2, {'=', 0x07}}, {20, 4, 1, {'=', 0x07}}, {12, 4, 8, {'=', 0x07}}},
       "\x1b[4;10H=\x1b[10b",
       "\x1b[4;10H==========="},
      {"another cell ends the run",
       {},
       {{10, 3, 8, {' ', 0x70}}, {18, 3, 8, {' ', 0x1F}}},
       "\x1b[3;10H\x1b[30;47m \x1b[7b\x1b[97;44m \x1b[7b",
       nullptr},
  };
  for (const auto& c : cases) {
    for (bool repeat : {true, false}) {
      const char* expected = repeat ? c.with_rep : c.without_rep;
      if (expected == nullptr) continue;
      TermFrameOptions options;
      options.repeat = repeat;
      Cells cells{};
      for (const Run& r : c.before)
        for (int k = 0; k < r.length; ++k) at(cells, r.column + k, r.row) = r.cell;
      // Settling after `before` is drawn makes those cells part of what the terminal shows, so the
      // frame below carries just the difference. In the case with the dashes, columns 10 to 20
      // become "=", one glyph and ten repeats, and the dashes from column 21 on are not sent.
      TermFrameState sent = settled(options, cells);
      for (const Run& r : c.now)
        for (int k = 0; k < r.length; ++k) at(cells, r.column + k, r.row) = r.cell;
      std::string out;
      term_encode_frame(sent, cells.data(), CursorState{}, options, out);
      EXPECT_EQ(printable(out), printable(expected)) << c.what << (repeat ? ", REP" : ", no REP");
      // REP writes cells that have no glyph of their own in the output. An empty second frame
      // shows that the state holds all of the run and not just its first cell.
      std::string again;
      term_encode_frame(sent, cells.data(), CursorState{}, options, again);
      EXPECT_EQ(printable(again), "") << c.what << ": the run was recorded as sent";
    }
  }
}

// REP comes from the terminal's entry in the one form sent, never assumed; VUREDE_REP forces it.
TEST(FrameEncoder, RepeatFromTheTerminfoEntry) {
  TermInfoEntry with_rep;
  with_rep.names = "x";
  // The second parameter of rep is the length of the whole run, and this form takes one off for
  // the glyph already printed: a run of 6 gives the glyph and ESC [5b.
  with_rep.strings["rep"] = "%p1%c\x1b[%p2%{1}%-%db";
  TermInfoEntry other_form = with_rep;
  // Without the subtraction the same run would give ESC [6b, a count that differs by one from what
  // the encoder sends, so this entry must not switch REP on although it has a rep string.
  other_form.strings["rep"] = "%p1%c\x1b[%p2%db";
  TermInfoEntry none;
  none.names = "y";
  EXPECT_TRUE(term_choose_repeat(nullptr, false, with_rep));
  EXPECT_FALSE(term_choose_repeat(nullptr, false, other_form));
  EXPECT_FALSE(term_choose_repeat(nullptr, false, none));
  EXPECT_FALSE(term_choose_repeat(nullptr, false, TermInfoEntry{}));
  // "0" and "1" are each paired with an entry that would give the opposite answer by itself, so
  // the result can come from the override alone.
  EXPECT_FALSE(term_choose_repeat("0", false, with_rep));
  EXPECT_TRUE(term_choose_repeat("1", false, none));
  EXPECT_TRUE(term_choose_repeat("", false, with_rep));
  // Inside tmux or screen the entry TERM names is not the one that reads the bytes.
  EXPECT_FALSE(term_choose_repeat(nullptr, true, with_rep));
  // The override is looked at before the multiplexer is, so "1" still wins inside tmux or screen.
  EXPECT_TRUE(term_choose_repeat("1", true, with_rep));
  // The system's own entries (ncurses-base): xterm has rep; tmux, screen and the Linux console
  // have none.
  struct Case {
    const char* term;
    bool rep;
  } cases[] = {{"xterm", true},   {"xterm-256color", true},   {"tmux-256color", false},
               {"screen", false}, {"screen-256color", false}, {"linux", false}};
  for (const auto& c : cases) {
    TermInfoEntry entry;
    // An entry that cannot be loaded fails the test but does not end it, so the other terminals
    // are still checked. The machine that runs the tests needs these entries installed.
    if (!terminfo_load(c.term, entry)) {
      ADD_FAILURE() << "no terminfo entry for " << c.term;
      continue;
    }
    EXPECT_EQ(term_choose_repeat(nullptr, false, entry), c.rep) << c.term;
  }
}

// The steps share one state, so the bytes expected of a step depend on the one before it; a step
// put in or taken out changes what the next must give. The first frame has already sent the insert
// shape, which is why the first step sends only a move and the sequence that shows the cursor.
TEST(FrameEncoder, CursorVisibilityPositionAndShape) {
  TermFrameOptions options;
  Cells cells{};
  TermFrameState sent = settled(options, cells);
  struct Step {
    CursorState cursor;
    const char* bytes;
  } steps[] = {
      {{5, 6, true, CursorShape::insert}, "\x1b[6;5H\x1b[?25h"},
      {{5, 6, true, CursorShape::insert}, ""},
      {{5, 6, true, CursorShape::overwrite}, "\x1b[1 q"},
      {{9, 6, true, CursorShape::overwrite}, "\x1b[9G"},
      {{8, 6, true, CursorShape::overwrite}, "\b"},
      {{20, 6, true, CursorShape::overwrite}, "\x1b[20G"},
      {{17, 6, true, CursorShape::overwrite}, "\x1b[3D"},
      {{9, 6, false, CursorShape::overwrite}, "\x1b[?25l"},
      {{20, 20, false, CursorShape::insert}, "\x1b[3 q"},
      {{99, 99, true, CursorShape::insert}, "\x1b[25;80H\x1b[?25h"},
  };
  // The moves take the shortest form: from column 9 to 8 a backspace, from 20 to 17 ESC [3D with
  // four bytes where ESC [17G has five. A hidden cursor is not moved, so hiding it at column 9
  // sends no position, and at (20, 20) just the new shape goes out. A position off the screen is
  // clamped, (99, 99) to column 80 of row 25.
  for (const auto& step : steps) {
    std::string out;
    term_encode_frame(sent, cells.data(), step.cursor, options, out);
    EXPECT_EQ(printable(out), printable(step.bytes))
        << "cursor " << step.cursor.column << "," << step.cursor.row;
  }
  // A visible cursor goes back to its place after the cells are written.
  at(cells, 1, 1) = {'z', 0x07};
  // The cursor state is the same as in the last step, yet a move follows the "z": writing the cell
  // took the terminal's cursor away from where it has to be seen.
  std::string out;
  term_encode_frame(sent, cells.data(), {99, 99, true, CursorShape::insert}, options, out);
  EXPECT_EQ(printable(out), printable("\x1b[Hz\x1b[25;80H"));

  // The Linux console sizes its cursor with CSI ? n c and would not know DECSCUSR.
  TermFrameOptions console{ColourMode::colours8, TermCharset::utf8, true};
  // The console starts from a state settled under its own options, because what the first frame
  // sends for the shape depends on them.
  TermFrameState console_sent = settled(console, cells);
  std::string shapes;
  term_encode_frame(console_sent, cells.data(), {1, 1, true, CursorShape::overwrite}, console,
                    shapes);
  // The encoder appends to its output, so `shapes` holds both frames. The second adds nothing but
  // ESC [?2c, as position and visibility stay the same.
  term_encode_frame(console_sent, cells.data(), {1, 1, true, CursorShape::insert}, console, shapes);
  EXPECT_EQ(printable(shapes), printable("\x1b[?4c\x1b[H\x1b[?25h\x1b[?2c"));
}

// After a child program or a resize everything is sent again, from a cleared terminal.
TEST(FrameEncoder, InvalidatedStateRepaintsEverything) {
  TermFrameOptions options;
  Cells cells{};
  TermFrameState sent = settled(options, cells);
  // The cells have not changed, so with `valid` left true this frame would be empty. Clearing the
  // flag is what makes the encoder give up its record of the screen.
  sent.valid = false;
  std::string out;
  term_encode_frame(sent, cells.data(), CursorState{}, options, out);
  // The reset and the clearing come first, since nothing is known of the terminal any more, and
  // the cursor is hidden before the rows are drawn. The colours are then set once, as all 2000
  // blanks are in 07h, and each row after the first is reached by CR LF. REP is off in default
  // options, so the blanks are written out in full.
  std::string expected = "\x1b[0m\x1b[2J\x1b[?25l\x1b[3 q";
  for (int row = 1; row <= screen_rows; ++row) {
    expected += row == 1 ? "\x1b[H" : "\r\n";
    if (row == 1) expected += "\x1b[37;40m";
    expected += std::string(80, ' ');
  }
  EXPECT_EQ(printable(out), printable(expected));
}

// Without UTF-8 every cell is one byte: the character itself where the eight-bit set has it,
// else an ASCII look-alike.
TEST(FrameEncoder, EightBitSetsAndAsciiLookAlikes) {
  // cp437() turns the literal into one byte for each character, 23 codes in all, and each expected
  // string has 23 characters in the same order. The last one, the half, shows the three sets
  // apart: "2", BDh and "2" again.
  const std::string sample = cp437("╔═╗║╚╝┌─┐│└┘▓░█äÖß§¶≡■½");
  struct Case {
    TermCharset charset;
    std::string shown;
  } cases[] = {
      {TermCharset::ascii, "+=+|+++-+|++#.#aOBSP=#2"},
      {TermCharset::latin1, "+=+|+++-+|++#.#\xe4\xd6\xdf\xa7\xb6=#\xbd"},
      // Latin-9 has the euro sign where Latin-1 has the half.
      {TermCharset::latin9, "+=+|+++-+|++#.#\xe4\xd6\xdf\xa7\xb6=#2"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (int i = 0; i < 256; ++i) {
      std::string_view glyph = term_glyph(static_cast<unsigned char>(i), c.charset);
      // An assertion that ends the test, because the next line reads the first byte of the glyph.
      ASSERT_EQ(glyph.size(), 1u) << i;
      unsigned char g = static_cast<unsigned char>(glyph[0]);
      // Bytes below 20h, 7Fh and 80h to 9Fh are control codes that a terminal may act on instead
      // of showing. No code of the 256 may map to one of them, and in ASCII nothing above 7Eh is
      // allowed at all.
      EXPECT_TRUE((g >= 0x20 && g < 0x7F) || (c.charset != TermCharset::ascii && g >= 0xA0))
          << "code " << i << " shows byte " << int{g};
    }
    // Codes from 80h up are negative where char is signed, hence the cast before they are used as
    // a code.
    for (char ch : sample) shown += term_glyph(static_cast<unsigned char>(ch), c.charset);
    EXPECT_EQ(printable(shown), printable(c.shown)) << static_cast<int>(c.charset);
  }
}

// Every SGR parameter list of a frame; 38 and 48 take their colour arguments with them.
std::vector<std::vector<int>> sgr_lists(const std::string& bytes) {
  std::vector<std::vector<int>> lists;
  // Each round starts at the next ESC [ and then steps over these two bytes, so sequences that are
  // not SGR, and the text between them, are passed by.
  for (size_t i = 0; (i = bytes.find("\x1b[", i)) != std::string::npos; i += 2) {
    // The final byte tells the kind of sequence: ESC [?25l ends in "l" and is skipped. The "b" of
    // REP is not in this set, so the frames given to this function have to be encoded with
    // `repeat` off.
    size_t end = bytes.find_first_of("ABCDEFGHJKSTXZfhlmqsu", i + 2);
    if (end == std::string::npos || bytes[end] != 'm') continue;
    std::vector<int> list;
    std::string body = bytes.substr(i + 2, end - i - 2);
    size_t p = 0;
    // With <= an empty parameter still counts as one: ESC [m gives the list {0}, which is what it
    // means to a terminal. "38;5;231;48;5;19" gives six numbers, and after the last p is one past
    // the size, which ends the loop.
    while (p <= body.size()) {
      size_t q = body.find(';', p);
      if (q == std::string::npos) q = body.size();
      list.push_back(std::atoi(body.substr(p, q - p).c_str()));
      p = q + 1;
    }
    lists.push_back(list);
  }
  return lists;
}

// A colour mode together with the console flag that changes how it is encoded; the name appears in
// failure messages.
struct ModeCase {
  const char* name;
  ColourMode mode;
  bool linux_console;
};

// Eight colours stand here twice because the two differ in the backgrounds 8 to 15: the Linux
// console gets blink for the bright bit, while other terminals lose that bit and show the dark
// colour.
const ModeCase modes[] = {
    {"truecolor", ColourMode::truecolor, false},
    {"256", ColourMode::palette256, false},
    {"16", ColourMode::colours16, false},
    {"8", ColourMode::colours8, false},
    {"8 on the Linux console", ColourMode::colours8, true},
    {"monochrome", ColourMode::monochrome, false},
};

// The terminal's default colours are never relied on, and blink only where the Linux console
// needs it for a bright background.
TEST(FrameEncoder, NeverDefaultColoursNorBlink) {
  for (const auto& m : modes) {
    Cells cells{};
    // 2000 cells go through the 256 attributes seven times in full and begin an eighth, so each
    // attribute is sent at least once.
    for (int i = 0; i < 2000; ++i)
      cells[static_cast<size_t>(i)] = {'A', static_cast<unsigned char>(i % 256)};
    TermFrameOptions options{m.mode, TermCharset::utf8, m.linux_console};
    TermFrameState sent;
    std::string out;
    term_encode_frame(sent, cells.data(), CursorState{}, options, out);
    bool saw_blink = false;
    for (const auto& list : sgr_lists(out)) {
      for (size_t k = 0; k < list.size(); ++k) {
        if (list[k] == 38 || list[k] == 48) {
          // Skips the colour's own numbers: four for 38;2;r;g;b, two for 38;5;n, after which the
          // loop's ++k goes to the next parameter. Without this the 5 in 38;5;n would be taken for
          // blink, and a palette index of 39 or 49 for a default colour.
          k += k + 1 < list.size() && list[k + 1] == 2 ? 4 : 2;
          continue;
        }
        EXPECT_NE(list[k], 39) << m.name;
        EXPECT_NE(list[k], 49) << m.name;
        if (list[k] == 5) saw_blink = true;
      }
    }
    // Equality checks both directions: blink must turn up on the Linux console, where bright
    // backgrounds need it, and must be absent in the other modes.
    EXPECT_EQ(saw_blink, m.linux_console) << m.name;
  }
}

// --- Through libvterm -------------------------------------------------------------------------

struct Emulator {
  // The emulator owns `vt` and frees it in the destructor. `screen` is obtained from it and lives
  // as long as it does, so it gets no release of its own.
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  Emulator(int rows, int columns) {
    vt = vterm_new(rows, columns);
    // The frames checked here are encoded in UTF-8. Without this setting the three bytes of a box
    // character would be read as separate characters.
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt); }
  void feed(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
  VTermScreenCell cell(int column, int row) const {
    VTermScreenCell c{};
    // libvterm takes the row first and counts from 0, so column 40 of row 12 is VTermPos{11, 39}.
    vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &c);
    return c;
  }
};

// The colour tables as the VGA palette and xterm define them, kept apart from the encoder's own.
const unsigned vga_rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                              0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                              0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// VGA numbers have blue in bit 0 and red in bit 2, the terminal's numbers the reverse: blue 1
// becomes 4, red 4 becomes 1, and 2, 5 and 7 stay. The bright half follows the same pattern with 8
// added, so 9 becomes 12.
const int xterm_index[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
// Near matches in the fixed part of the 256 colours, whose first 16 entries users often redefine.
// Cube entries are 16 + 36r + 6g + b with levels 0 to 5: brown AA5500 is 16 + 36 * 3 + 6 * 1 =
// 130, which shows as AF5F00. The two greys, 248 and 240, come from the grey ramp.
const int cube_index[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                            240, 63, 83, 87, 203, 207, 227, 231};

// -1 is in neither index table, so a colour sent in another form fails the comparison instead of
// matching by chance.
int indexed(const VTermColor& colour) {
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}

unsigned rgb(const VTermColor& colour) {
  // This value has more than 24 bits and so equals no entry of the VGA table.
  if (!VTERM_COLOR_IS_RGB(&colour)) return 0xFFFFFFFFu;
  return (unsigned{colour.rgb.red} << 16) | (unsigned{colour.rgb.green} << 8) | colour.rgb.blue;
}

// What the emulator's cell must show for a DOS attribute in this mode; empty when it does.
std::string colour_fault(const VTermScreenCell& c, unsigned char attribute, const ModeCase& m) {
  // The low four bits are the foreground and the high four the background, bit 3 of each being the
  // bright one: 6Eh is yellow (14) on brown (6).
  int fg = attribute & 0x0F;
  int bg = attribute >> 4;
  char text[160];
  // Puts the cell's whole state into the message, whichever check failed, because a wrong
  // attribute often explains a wrong colour. The text is copied into a string before the buffer
  // goes out of scope.
  auto fault = [&](const char* what) {
    std::snprintf(text, sizeof text,
                  "%s: attribute %02X shows fg idx %d rgb %06X, bg idx %d rgb "
                  "%06X, bold %u blink %u underline %u reverse %u",
                  what, attribute, indexed(c.fg), rgb(c.fg), indexed(c.bg), rgb(c.bg), c.attrs.bold,
                  c.attrs.blink, c.attrs.underline, c.attrs.reverse);
    return std::string(text);
  };
  switch (m.mode) {
    case ColourMode::truecolor:
      if (rgb(c.fg) != vga_rgb[fg] || rgb(c.bg) != vga_rgb[bg]) return fault("rgb");
      if (c.attrs.bold || c.attrs.blink || c.attrs.reverse) return fault("attributes");
      return "";
    case ColourMode::palette256:
      if (indexed(c.fg) != cube_index[fg] || indexed(c.bg) != cube_index[bg]) return fault("index");
      if (c.attrs.bold || c.attrs.blink || c.attrs.reverse) return fault("attributes");
      return "";
    case ColourMode::colours16:
      if (indexed(c.fg) != xterm_index[fg] || indexed(c.bg) != xterm_index[bg])
        return fault("index");
      if (c.attrs.bold || c.attrs.blink || c.attrs.reverse) return fault("attributes");
      return "";
    // Eight colours leave three bits for each index. The bright bit of the foreground becomes
    // bold; that of the background becomes blink on the Linux console and is dropped elsewhere. So
    // 9Fh has to show index 7 in bold on index 4.
    case ColourMode::colours8:
      if (indexed(c.fg) != xterm_index[fg & 7] || indexed(c.bg) != xterm_index[bg & 7])
        return fault("index");
      if (c.attrs.bold != ((fg & 8) != 0)) return fault("bold");
      if (c.attrs.blink != (m.linux_console && (bg & 8) != 0)) return fault("blink");
      if (c.attrs.reverse) return fault("reverse");
      return "";
    // No colour may be sent here, and the attribute survives as three flags: bold for a bright
    // foreground, underline for foreground 1 or 9, reverse for background 7 or 15. 17h therefore
    // looks the same as 07h, while 7Fh is bold and reversed.
    case ColourMode::monochrome:
      if (!VTERM_COLOR_IS_DEFAULT_FG(&c.fg) || !VTERM_COLOR_IS_DEFAULT_BG(&c.bg))
        return fault("colour");
      if (c.attrs.bold != ((fg & 8) != 0)) return fault("bold");
      if ((c.attrs.underline != 0) != ((fg & 7) == 1)) return fault("underline");
      if (c.attrs.reverse != ((bg & 7) == 7)) return fault("reverse");
      if (c.attrs.blink) return fault("blink");
      return "";
  }
  return "";
}

// Sends `cells` as a first frame and then as a change from `before`, and compares the emulator
// cell by cell: the glyph of each CP437 code and the colours of each attribute.
void check_through_emulator(const Cells& before, const Cells& cells, const ModeCase& m,
                            const char* screen_name, bool repeat = false) {
  Emulator emulator(25, 80);
  // As the terminal layer starts: no autowrap, so that cell (80, 25) does not scroll.
  emulator.feed("\x1b[?7l");
  TermFrameOptions options{m.mode, TermCharset::utf8, m.linux_console, repeat};
  TermFrameState sent;
  std::string out;
  // Both frames go into one string and are fed together. What the emulator shows at the end rests
  // on the second being a correct difference to the first, so a cell wrongly taken as unchanged
  // still shows `before` and is reported.
  term_encode_frame(sent, before.data(), CursorState{}, options, out);
  term_encode_frame(sent, cells.data(), CursorState{}, options, out);
  emulator.feed(out);
  // A single mistake can spoil the whole screen, so the search ends after about five faults; the
  // glyph and the colour of one cell count separately.
  int faults = 0;
  for (int row = 1; row <= screen_rows && faults < 5; ++row) {
    for (int column = 1; column <= screen_columns && faults < 5; ++column) {
      const ScreenCell& want = cells[static_cast<size_t>((row - 1) * 80 + column - 1)];
      VTermScreenCell got = emulator.cell(column, row);
      // A second code point in the cell would be a combining character joined to the glyph, which
      // no CP437 code should produce.
      if (got.chars[0] != cp437_to_unicode(want.character) || got.chars[1] != 0) {
        ADD_FAILURE() << m.name << (repeat ? ", REP, " : ", ") << screen_name << ": cell " << column
                      << "," << row << " code " << int{want.character} << " shows U+" << std::hex
                      << got.chars[0];
        ++faults;
      }
      std::string fault = colour_fault(got, want.attribute, m);
      if (!fault.empty()) {
        ADD_FAILURE() << m.name << (repeat ? ", REP, " : ", ") << screen_name << ": cell " << column
                      << "," << row << " " << fault;
        ++faults;
      }
    }
  }
}

TEST(FrameEncoderThroughEmulator, AllCharactersAndAllAttributesInEveryMode) {
  Cells characters{};
  Cells attributes{};
  Cells mixed{};
  // The index modulo 256 spreads codes and attributes over the screen: cell 300 holds code 44 in
  // the first screen and attribute 2Ch in the second. In `mixed`, 7 and 13 are odd, so both
  // products still reach all 256 values, and neighbouring cells differ in code and attribute: cell
  // 40 has code 24 in 08h.
  for (int i = 0; i < 2000; ++i) {
    auto k = static_cast<size_t>(i);
    characters[k] = {static_cast<unsigned char>(i % 256), 0x1F};
    attributes[k] = {static_cast<unsigned char>('A' + i % 26), static_cast<unsigned char>(i % 256)};
    // Every character on every attribute, in another order than both.
    mixed[k] = {static_cast<unsigned char>((i * 7) % 256),
                static_cast<unsigned char>((i * 13) % 256)};
  }
  Cells blank{};
  for (const auto& m : modes) {
    for (bool repeat : {false, true}) {
      check_through_emulator(blank, characters, m, "all characters", repeat);
      check_through_emulator(blank, attributes, m, "all attributes", repeat);
      // Changes only, over a screen the terminal already shows.
      check_through_emulator(characters, mixed, m, "changes over the characters", repeat);
      check_through_emulator(attributes, characters, m, "changes over the attributes", repeat);
    }
  }
}

// Screens of long runs, as the program draws them (a shaded background, frames, blank window
// insides, runs to the last column), sent with REP and without: the emulator shows each cell as
// it is, and both ways the same.
TEST(FrameEncoderThroughEmulator, RunsWithAndWithoutRepeat) {
  // Counts from 1 like at(), and the caller keeps column + length - 1 within 80: the frame line at
  // column 4 with 74 cells ends at column 77.
  auto fill = [](Cells& cells, int column, int row, int length, ScreenCell cell) {
    for (int k = 0; k < length; ++k) at(cells, column + k, row) = cell;
  };
  Cells title{};
  for (int row = 1; row <= screen_rows; ++row) fill(title, 1, row, 80, {178, 0x17});
  fill(title, 1, 1, 80, {' ', 0x70});
  fill(title, 4, 4, 74, {205, 0x1E});
  for (int row = 5; row <= 10; ++row) {
    fill(title, 4, row, 1, {186, 0x1E});
    fill(title, 5, row, 72, {' ', 0x1F});
    fill(title, 77, row, 1, {186, 0x1E});
  }
  fill(title, 4, 11, 74, {205, 0x1E});
  // Splits the blank inside of the window in row 7 into a run of 15 cells and one of 54 with a
  // short run between them, so REP has to stop and start again within a row.
  fill(title, 20, 7, 3, {'Z', 0x1F});
  // Starts as a copy, so the frame from `title` to `menu` carries the changes below and leaves the
  // rest of the screen alone.
  Cells menu = title;
  fill(menu, 1, 25, 80, {' ', 0x30});
  fill(menu, 30, 14, 30, {196, 0x4F});
  fill(menu, 10, 6, 60, {' ', 0x1F});  // partly the same as before: a run across unchanged cells
  fill(menu, 75, 20, 6, {219, 0xE6});  // to the last column
  // The same cell as at the end of row 20, now at the start of row 21. A run that did not stop at
  // column 80 would repeat across the edge, and with autowrap off these two cells would stay
  // wrong.
  fill(menu, 1, 21, 2, {219, 0xE6});
  Cells stripes{};
  // The character changes every 7 cells and the attribute every 13, so runs are at most 7 long and
  // break at shifting places: cells 7 to 12 form a run of six, and cell 13 is alone in the next
  // attribute.
  for (int i = 0; i < 2000; ++i) {
    stripes[static_cast<size_t>(i)] = {static_cast<unsigned char>(i / 7 % 2 ? 177 : ' '),
                                       static_cast<unsigned char>(i / 13 % 256)};
  }
  Cells blank{};
  // Each screen is drawn over the one before it and the last step returns to the title, so long
  // runs are sent over short ones as well as the other way round.
  for (const auto& m : modes) {
    for (bool repeat : {false, true}) {
      check_through_emulator(blank, title, m, "title", repeat);
      check_through_emulator(title, menu, m, "menu over the title", repeat);
      check_through_emulator(menu, stripes, m, "stripes over the menu", repeat);
      check_through_emulator(stripes, title, m, "title over the stripes", repeat);
    }
  }
}

}  // namespace
