// The speaker's WAV destination: phrase A and one hour stroke written to VUREDE_SPEAKER, read
// back and checked note by note with a frequency estimate from the zero crossings; and a WAV
// file that cannot be written, which is no error.
#include "platform/speaker.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Wav {
  unsigned data_bytes = 0;  // as the header says
  std::vector<int16_t> samples;
};

Wav read_wav(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string bytes = buffer.str();
  Wav wav;
  if (bytes.size() < 44) return wav;
  for (int i = 3; i >= 0; --i) {
    wav.data_bytes = wav.data_bytes * 256 + static_cast<unsigned char>(bytes[40 + i]);
  }
  for (size_t i = 44; i + 1 < bytes.size(); i += 2) {
    auto low = static_cast<unsigned char>(bytes[i]);
    auto high = static_cast<unsigned char>(bytes[i + 1]);
    wav.samples.push_back(static_cast<int16_t>(low | high << 8));
  }
  return wav;
}

// A stretch of the sound: silent, or a tone whose frequency the zero crossings give.
struct Stretch {
  bool silent = true;
  double hertz = 0;
};

// The samples from `from_ms` to `to_ms`, leaving a few milliseconds at both ends.
Stretch stretch(const std::vector<int16_t>& samples, double from_ms, double to_ms) {
  const auto first = static_cast<size_t>((from_ms + 5) * 44.1);
  const auto last = static_cast<size_t>((to_ms - 5) * 44.1);
  Stretch result;
  int crossings = 0;
  for (size_t i = first; i < last && i < samples.size(); ++i) {
    if (samples[i] != 0) result.silent = false;
    if (i > first && (samples[i] >= 0) != (samples[i - 1] >= 0)) ++crossings;
  }
  result.hertz = crossings / 2.0 / (static_cast<double>(last - first) / 44100.0);
  return result;
}

class SpeakerWav : public ::testing::Test {
 protected:
  fs::path directory;

  void SetUp() override {
    char pattern[] = "/tmp/vurede-speaker-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
  }
  void TearDown() override {
    unsetenv("VUREDE_SPEAKER");
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }
};

TEST_F(SpeakerWav, PhraseAThenOneHourStroke) {
  const fs::path file = directory / "chime.wav";
  setenv("VUREDE_SPEAKER", file.c_str(), 1);
  speaker_play("MbMLP14O4EO4CDO3G");
  speaker_wait();
  // A rest of a fourteenth note at 120 quarters a minute, then four quarters.
  const double rest = 240000.0 / (120 * 14);
  const struct {
    double hertz;  // 0: silent
    double milliseconds;
  } phrase_a[] = {{0, rest}, {659.26, 500}, {523.25, 500}, {587.33, 500}, {392.00, 500}};
  Wav wav = read_wav(file);
  ASSERT_EQ(wav.data_bytes, wav.samples.size() * 2);
  EXPECT_NEAR(static_cast<double>(wav.samples.size()) / 44.1, rest + 2000, 0.1);
  double at = 0;
  for (const auto& note : phrase_a) {
    Stretch s = stretch(wav.samples, at, at + note.milliseconds);
    if (note.hertz == 0) {
      EXPECT_TRUE(s.silent) << "at " << at << " ms";
    } else {
      EXPECT_FALSE(s.silent) << "at " << at << " ms";
      EXPECT_NEAR(s.hertz, note.hertz, note.hertz * 0.01) << "at " << at << " ms";
    }
    at += note.milliseconds;
  }
  // The hour: a half note's pause, then the stroke, middle C and a quarter's rest, appended.
  speaker_play("mbP2");
  speaker_play("MBO3CN0");
  wav = read_wav(file);
  ASSERT_EQ(wav.data_bytes, wav.samples.size() * 2);
  EXPECT_NEAR(static_cast<double>(wav.samples.size()) / 44.1, at + 2000, 0.1);
  EXPECT_TRUE(stretch(wav.samples, at, at + 1000).silent);
  Stretch stroke = stretch(wav.samples, at + 1000, at + 1500);
  EXPECT_FALSE(stroke.silent);
  EXPECT_NEAR(stroke.hertz, 261.63, 261.63 * 0.01);
  EXPECT_TRUE(stretch(wav.samples, at + 1500, at + 2000).silent);
}

TEST_F(SpeakerWav, AFileThatCannotBeWrittenIsNoError) {
  setenv("VUREDE_SPEAKER", (directory / "missing" / "chime.wav").c_str(), 1);
  EXPECT_NO_THROW(speaker_play("MFMLO4C"));
  EXPECT_FALSE(fs::exists(directory / "missing"));
}

}  // namespace
