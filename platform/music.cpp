// The music-string interpreter, the square-wave synthesiser and the WAV header. No state: the
// interpreter's settings travel in the caller's MusicState.
#include "platform/internal/music.h"

#include <cctype>
#include <cmath>

#include "platform/run_error.h"

namespace {

// Semitones above C of the note letters A to G.
const int letter_semitones[7] = {9, 11, 0, 2, 4, 5, 7};

// 2 to the power of k/12 for the semitones k = 0 to 11 above a note. Tables and plain arithmetic
// instead of pow and llround: without them the program needs no libm, one shared library fewer
// for the dynamic loader at every start.
const double semitone_ratios[12] = {
    1.0,
    1.0594630943592953,
    1.122462048309373,
    1.189207115002721,
    1.2599210498948732,
    1.3348398541700344,
    1.4142135623730951,
    1.4983070768766815,
    1.5874010519681994,
    1.681792830507429,
    1.7817974362806785,
    1.8877486253633868,
};

// The full amplitude of the square wave: a quarter of the 16-bit range, loud enough to hear
// and far from clipping in a mixer.
constexpr int16_t square_amplitude = 8192;

// Reads the string from `position` on, skipping blanks, one command element at a time.
struct Reader {
  const std::string& text;
  size_t position = 0;

  void skip_blanks() {
    while (position < text.size() && text[position] == ' ') ++position;
  }
  bool at_end() {
    skip_blanks();
    return position >= text.size();
  }
  // The next character, upper case, without taking it; 0 at the end.
  char peek() {
    skip_blanks();
    if (position >= text.size()) return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[position])));
  }
  char take() {
    char c = peek();
    if (c != 0) ++position;
    return c;
  }
  bool digit_next() {
    char c = peek();
    return c >= '0' && c <= '9';
  }
  // A number of up to five digits; -1 when no digit follows.
  int number() {
    if (!digit_next()) return -1;
    int value = 0;
    int digits = 0;
    while (digit_next()) {
      if (++digits > 5) raise_run_error(error_invalid_argument);
      value = value * 10 + (take() - '0');
    }
    return value;
  }
  // A number that must follow and lie in [low, high].
  int number_in(int low, int high) {
    int value = number();
    if (value < low || value > high) raise_run_error(error_invalid_argument);
    return value;
  }
  // The dots after a note or rest: each makes it half as long again.
  double dots() {
    double factor = 1;
    while (peek() == '.') {
      take();
      factor *= 1.5;
    }
    return factor;
  }
};

// Milliseconds of a 1/length note at `tempo` quarters a minute.
double note_milliseconds(int length, int tempo) { return 240000.0 / (tempo * length); }

void add_rest(std::vector<MusicEvent>& events, double milliseconds) {
  events.push_back(MusicEvent{0, milliseconds, true});
}

// A tone for the articulated part of its length, the rest of it silent.
void add_tone(std::vector<MusicEvent>& events, int note, double milliseconds,
              const MusicState& state) {
  if (note == 0) {
    add_rest(events, milliseconds);
    return;
  }
  double sounding = milliseconds * state.articulation / 8.0;
  events.push_back(MusicEvent{music_note_frequency(note), sounding, false});
  if (sounding < milliseconds) add_rest(events, milliseconds - sounding);
}

}  // namespace

double music_note_frequency(int note) {
  // Whole octaves from A 440 Hz, then the semitones above: doubling and halving are exact.
  int semitones = note - 46 + 5 * 12;
  double frequency = 440.0 / 32 * semitone_ratios[semitones % 12];
  for (int octave = semitones / 12; octave > 0; --octave) frequency *= 2;
  return frequency;
}

std::vector<MusicEvent> music_events(const std::string& music, MusicState& state) {
  std::vector<MusicEvent> events;
  Reader in{music};
  while (!in.at_end()) {
    char command = in.take();
    if (command >= 'A' && command <= 'G') {
      int note = state.octave * 12 + letter_semitones[command - 'A'] + 1;
      char accidental = in.peek();
      if (accidental == '#' || accidental == '+') {
        in.take();
        ++note;
      } else if (accidental == '-') {
        in.take();
        --note;
      }
      if (note < 1 || note > 84) raise_run_error(error_invalid_argument);
      int length = in.digit_next() ? in.number_in(1, 64) : state.length;
      double milliseconds = note_milliseconds(length, state.tempo) * in.dots();
      add_tone(events, note, milliseconds, state);
    } else if (command == 'N') {
      int note = in.number_in(0, 84);
      add_tone(events, note, note_milliseconds(state.length, state.tempo) * in.dots(), state);
    } else if (command == 'P') {
      int length = in.number_in(1, 64);
      add_rest(events, note_milliseconds(length, state.tempo) * in.dots());
    } else if (command == 'L') {
      state.length = in.number_in(1, 64);
    } else if (command == 'O') {
      state.octave = in.number_in(0, 6);
    } else if (command == 'T') {
      state.tempo = in.number_in(32, 255);
    } else if (command == '<') {
      if (state.octave > 0) --state.octave;
    } else if (command == '>') {
      if (state.octave < 6) ++state.octave;
    } else if (command == 'M') {
      switch (in.take()) {
        case 'N':
          state.articulation = 7;
          break;
        case 'L':
          state.articulation = 8;
          break;
        case 'S':
          state.articulation = 6;
          break;
        case 'F':
          state.background = false;
          break;
        case 'B':
          state.background = true;
          break;
        default:
          raise_run_error(error_invalid_argument);
      }
    } else {
      raise_run_error(error_invalid_argument);
    }
  }
  return events;
}

std::vector<int16_t> music_samples(const std::vector<MusicEvent>& events) {
  std::vector<int16_t> samples;
  double end_ms = 0;
  // The phase runs on across notes: legato notes join without a click.
  double phase = 0;
  for (const MusicEvent& event : events) {
    end_ms += event.milliseconds;
    // Rounded to the nearest sample (end_ms is never negative).
    size_t end = static_cast<size_t>(std::llround(end_ms * music_sample_rate / 1000.0));
    double step = event.rest ? 0 : event.frequency / music_sample_rate;
    while (samples.size() < end) {
      if (event.rest) {
        samples.push_back(0);
        continue;
      }
      samples.push_back(phase < 0.5 ? square_amplitude : static_cast<int16_t>(-square_amplitude));
      phase += step;
      if (phase >= 1) phase -= 1;
    }
  }
  return samples;
}

namespace {

void append_le(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

std::string music_wav_header(size_t sample_count) {
  const uint32_t data_bytes = static_cast<uint32_t>(sample_count * 2);
  std::string header = "RIFF";
  append_le(header, 36 + data_bytes, 4);
  header += "WAVEfmt ";
  append_le(header, 16, 4);                     // size of the format block
  append_le(header, 1, 2);                      // PCM
  append_le(header, 1, 2);                      // mono
  append_le(header, music_sample_rate, 4);      // samples a second
  append_le(header, music_sample_rate * 2, 4);  // bytes a second
  append_le(header, 2, 2);                      // bytes a sample
  append_le(header, 16, 2);                     // bits a sample
  header += "data";
  append_le(header, data_bytes, 4);
  return header;
}
