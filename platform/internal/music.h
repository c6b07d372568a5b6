// The music-string notation of the PC speaker, as pure functions: the interpreter from a music
// string to note events, the square-wave synthesiser and the WAV form of its samples. State: none;
// the caller keeps the interpreter's settings from one string to the next, as the speaker did.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The settings a music string changes and the next one starts from.
struct MusicState {
  int octave = 4;           // O: 0 to 6, octave 3 begins at middle C
  int length = 4;           // L: a note is a 1/length note (4: a quarter)
  int tempo = 120;          // T: quarter notes per minute
  int articulation = 7;     // eighths of a note's length that sound: ML 8, MN 7, MS 6
  bool background = false;  // MB: the program goes on while the music plays; MF: it waits
};

// One piece of the sound: a tone of `frequency` Hz or a rest, lasting `milliseconds`.
struct MusicEvent {
  double frequency = 0;
  double milliseconds = 0;
  bool rest = true;
  bool operator==(const MusicEvent&) const = default;
};

// The events of one music string, updating `state`. The commands (case does not matter, blanks
// are ignored): A to G with an optional sharp (# or +) or flat (-), an optional length and dots;
// N n (1 to 84, N0 a rest); P n (a rest of a 1/n note, with dots); L n (1 to 64); O n (0 to 6);
// "<" and ">" (an octave down or up); T n (32 to 255); MN, ML, MS; MF, MB. Each dot makes a note
// or rest half as long again. A note that does not sound for its whole length (MN, MS) is
// followed by a rest for the remainder. Anything else, or a number out of its range, is
// run-time error 5.
std::vector<MusicEvent> music_events(const std::string& music, MusicState& state);

// The frequency of note n (1 to 84, N1 being the C of octave 0): A of octave 3 is 440 Hz, equal
// temperament.
double music_note_frequency(int note);

inline constexpr int music_sample_rate = 44100;

// The events as a square wave, 16-bit mono samples at music_sample_rate. Event boundaries are
// rounded on the running total, so that a long melody keeps its tempo.
std::vector<int16_t> music_samples(const std::vector<MusicEvent>& events);

// The 44-byte header of a WAV file of `sample_count` 16-bit mono samples at music_sample_rate.
std::string music_wav_header(size_t sample_count);
