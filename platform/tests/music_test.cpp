// The music-string interpreter: strings to note events (frequency, duration, rest) for every
// command of the notation, the settings carried from one string to the next, and the strings
// it refuses.
#include "platform/internal/music.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_error_of.h"

namespace {

struct Expected {
  double frequency;  // 0 for a rest
  double milliseconds;
};

struct Case {
  const char* music;
  std::vector<Expected> events;
};

constexpr double fourteenth = 240000.0 / (120 * 14);

void expect_events(const std::string& music, MusicState& state,
                   const std::vector<Expected>& expected) {
  const std::vector<MusicEvent> events = music_events(music, state);
  ASSERT_EQ(events.size(), expected.size()) << music;
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].rest, expected[i].frequency == 0) << music << " event " << i;
    EXPECT_NEAR(events[i].frequency, expected[i].frequency, 0.01) << music << " event " << i;
    EXPECT_NEAR(events[i].milliseconds, expected[i].milliseconds, 1e-6) << music << " event " << i;
  }
}

TEST(MusicEvents, EachCommandFromAFreshStart) {
  const Case cases[] = {
      // The chime's phrases and the hour's pause.
      {"MbMLP14O4EO4CDO3G",
       {{0, fourteenth}, {659.26, 500}, {523.25, 500}, {587.33, 500}, {392.00, 500}}},
      {"MbMLP14O3GO4DEC",
       {{0, fourteenth}, {392.00, 500}, {587.33, 500}, {659.26, 500}, {523.25, 500}}},
      {"mbP2", {{0, 1000}}},
      // Normal (the start) sounds seven eighths, staccato six; the rest of the length is silent.
      {"C", {{523.25, 437.5}, {0, 62.5}}},
      {"MS L8 D", {{587.33, 187.5}, {0, 62.5}}},
      {"MN ML E", {{659.26, 500}}},
      // Octave 3 begins at middle C; N counts from the C of octave 0, A of octave 3 is N46.
      {"ML O3 C", {{261.63, 500}}},
      {"ML N46 N37 N1 N84", {{440, 500}, {261.63, 500}, {32.70, 500}, {3951.07, 500}}},
      {"ML N0", {{0, 500}}},
      // Sharps and flats, upper and lower case, blanks anywhere.
      {"ML O2 C# d- c+", {{138.59, 500}, {138.59, 500}, {138.59, 500}}},
      {"ml o 4 b - ", {{932.33, 500}}},
      // "<" and ">" stop at octaves 0 and 6.
      {"ML O3 > A < < A", {{880, 500}, {220, 500}}},
      {"ML O0 < C O6 > B", {{32.70, 500}, {3951.07, 500}}},
      // Lengths on the note, with L, and dots, each half as long again; tempo.
      {"ML C8 L16 C C2.", {{523.25, 250}, {523.25, 125}, {523.25, 1500}}},
      {"ML C4.. P4. N0.", {{523.25, 1125}, {0, 750}, {0, 750}}},
      {"ML T60 A T255 A", {{880, 1000}, {880, 240000.0 / 255 / 4}}},
      // Settings alone sound nothing.
      {"MF MB L8 O2 T200", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    MusicState state;
    expect_events(c.music, state, c.events);
  }
}

// Every note of the range, each semitone of the octave among them, is equal temperament from A.
TEST(MusicEvents, EveryNoteIsEqualTemperamentFromA440) {
  for (int note = 1; note <= 84; ++note) {
    const double exact = 440.0 * std::pow(2.0, (note - 46) / 12.0);
    EXPECT_NEAR(music_note_frequency(note), exact, exact * 1e-12) << "N" << note;
  }
}

TEST(MusicEvents, SettingsCarryOverToTheNextString) {
  MusicState state;
  expect_events("MbMLP14O4EO4CDO3G", state,
                {{0, fourteenth}, {659.26, 500}, {523.25, 500}, {587.33, 500}, {392.00, 500}});
  EXPECT_TRUE(state.background);
  EXPECT_EQ(state.articulation, 8);
  EXPECT_EQ(state.octave, 3);
  // The hour's stroke: middle C, legato from the phrase before, then a quarter's rest.
  expect_events("MBO3CN0", state, {{261.63, 500}, {0, 500}});
  expect_events("MF T60 L2", state, {});
  EXPECT_FALSE(state.background);
  expect_events("E", state, {{329.63, 2000}});
}

TEST(MusicEvents, ANumberOutOfRangeOrAnUnknownCommandIsError5) {
  for (const char* music : {"X", "O7", "O", "L0", "L65", "T31", "T256", "N85", "N", "P0", "P", "MX",
                            "M", "C0", "C65", "O6B+", "O0C-", "C123456", "H"}) {
    MusicState state;
    EXPECT_EQ(error_of([&] { music_events(music, state); }), error_invalid_argument) << music;
  }
}

TEST(MusicSamples, EventsBecomeSamplesOnTheRunningTotal) {
  // Three fourteenths: each alone would round, together they keep the exact length.
  const std::vector<MusicEvent> events = {
      {0, fourteenth, true}, {440, fourteenth, false}, {0, fourteenth, true}};
  const std::vector<int16_t> samples = music_samples(events);
  const size_t one = static_cast<size_t>(fourteenth * music_sample_rate / 1000 + 0.5);
  ASSERT_EQ(samples.size(), static_cast<size_t>(3 * fourteenth * music_sample_rate / 1000 + 0.5));
  for (size_t i = 0; i < one; ++i) ASSERT_EQ(samples[i], 0) << i;
  for (size_t i = one; i < 2 * one; ++i) ASSERT_NE(samples[i], 0) << i;
  for (size_t i = 2 * one + 1; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0) << i;
}

TEST(MusicWav, HeaderDescribesSixteenBitMono) {
  const std::string header = music_wav_header(1000);
  ASSERT_EQ(header.size(), 44u);
  EXPECT_EQ(header.substr(0, 4), "RIFF");
  EXPECT_EQ(header.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(header.substr(36, 4), "data");
  auto number = [&](size_t at, int bytes) {
    unsigned value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
      value = value * 256 + static_cast<unsigned char>(header[at + static_cast<size_t>(i)]);
    }
    return value;
  };
  EXPECT_EQ(number(4, 4), 36u + 2000u);
  EXPECT_EQ(number(20, 2), 1u);  // PCM
  EXPECT_EQ(number(22, 2), 1u);  // one channel
  EXPECT_EQ(number(24, 4), 44100u);
  EXPECT_EQ(number(28, 4), 88200u);
  EXPECT_EQ(number(32, 2), 2u);
  EXPECT_EQ(number(34, 2), 16u);
  EXPECT_EQ(number(40, 4), 2000u);
}

}  // namespace
