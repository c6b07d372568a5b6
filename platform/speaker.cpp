// The speaker's three destinations. ALSA: the samples of each string go into a queue that one
// background thread writes to the default device, opened when sound starts and closed when the
// queue has run dry, so that the device is free between chimes. WAV: each string's samples are
// appended at once and the header updated. Bell: the terminal's, once per string.
#include "platform/speaker.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/host_files.h"
#include "platform/internal/music.h"
#include "platform/shared_library.h"
#include "platform/terminal.h"

namespace {

MusicState music_state;

// ---- WAV ----------------------------------------------------------------------------------

// The working directory at start: the program changes directory with the DOS drive, and a
// relative VUREDE_SPEAKER still means the file where the program was started.
const std::string start_directory = host_working_directory();

std::string wav_path;  // the file being written, "" before the first string
size_t wav_sample_count = 0;

std::string wav_destination() {
  const char* value = std::getenv("VUREDE_SPEAKER");
  if (value == nullptr || *value == 0) return {};
  std::string path = value;
  if (path[0] != '/' && !start_directory.empty()) path = start_directory + "/" + path;
  return path;
}

// Appends the samples to the WAV file, which the first string of the run creates anew.
bool wav_append(const std::string& path, const std::vector<int16_t>& samples) {
  bool fresh = path != wav_path;
  // A pipe cannot take a WAV file, whose header is written again at the end, and would hold the
  // program in its open while nobody reads it.
  const int fd = host_open_file(path, fresh ? O_WRONLY | O_CREAT | O_TRUNC : O_RDWR);
  FILE* file = fd >= 0 ? fdopen(fd, fresh ? "wb" : "r+b") : nullptr;
  if (file == nullptr) {
    if (fd >= 0) close(fd);
    return false;
  }
  size_t count = fresh ? 0 : wav_sample_count;
  std::string bytes;
  bytes.reserve(samples.size() * 2);
  for (int16_t sample : samples) {
    auto value = static_cast<uint16_t>(sample);
    bytes += static_cast<char>(value & 0xff);
    bytes += static_cast<char>(value >> 8);
  }
  bool ok = std::fseek(file, static_cast<long>(44 + count * 2), SEEK_SET) == 0 &&
            std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  count += samples.size();
  std::string header = music_wav_header(count);
  ok = ok && std::fseek(file, 0, SEEK_SET) == 0 &&
       std::fwrite(header.data(), 1, header.size(), file) == header.size();
  ok = std::fclose(file) == 0 && ok;
  if (!ok) return false;
  wav_path = path;
  wav_sample_count = count;
  return true;
}

// ---- ALSA ---------------------------------------------------------------------------------

// Shared between speaker_play and the player thread, under `lock`. Never destroyed: the thread
// may still be writing while the program ends.
struct Player {
  std::mutex lock;
  std::condition_variable work;  // samples were queued
  std::condition_variable done;  // the queue ran dry and the device was closed
  std::deque<std::vector<int16_t>> queue;
  snd_pcm_t* device = nullptr;  // open while sound is queued or playing
  bool thread_started = false;
};

Player& player() {
  static Player* shared = new Player;
  return *shared;
}

// libasound is loaded at the first sound, not linked: loading it at start (its relocations and
// its constructor) cost every start of the program a good part of the time to the title screen,
// also the many starts that never sound. Without the library, or without one of its functions,
// there is no device, as when none opens.
struct Alsa {
  decltype(&snd_lib_error_set_handler) lib_error_set_handler;
  decltype(&snd_pcm_open) pcm_open;
  decltype(&snd_pcm_set_params) pcm_set_params;
  decltype(&snd_pcm_nonblock) pcm_nonblock;
  decltype(&snd_pcm_writei) pcm_writei;
  decltype(&snd_pcm_recover) pcm_recover;
  decltype(&snd_pcm_drain) pcm_drain;
  decltype(&snd_pcm_prepare) pcm_prepare;
  decltype(&snd_pcm_close) pcm_close;
};

// Loads the library and finds its functions; false when either fails.
bool load_alsa(Alsa& f) {
  void* library = host_open_library("libasound.so.2");
  return library != nullptr &&
         host_library_function(library, "snd_lib_error_set_handler", f.lib_error_set_handler) &&
         host_library_function(library, "snd_pcm_open", f.pcm_open) &&
         host_library_function(library, "snd_pcm_set_params", f.pcm_set_params) &&
         host_library_function(library, "snd_pcm_nonblock", f.pcm_nonblock) &&
         host_library_function(library, "snd_pcm_writei", f.pcm_writei) &&
         host_library_function(library, "snd_pcm_recover", f.pcm_recover) &&
         host_library_function(library, "snd_pcm_drain", f.pcm_drain) &&
         host_library_function(library, "snd_pcm_prepare", f.pcm_prepare) &&
         host_library_function(library, "snd_pcm_close", f.pcm_close);
}

// The library's functions, loaded at the first call; nullptr when they cannot be had.
const Alsa* alsa() {
  static Alsa functions;
  static const bool loaded = load_alsa(functions);
  return loaded ? &functions : nullptr;
}

// ALSA reports its failures on stderr by default; here they only mean "no sound".
void quiet_alsa_errors(const char*, int, const char*, int, const char*, ...) {}

// The default device, set up for our samples; nullptr when it cannot be had. Opened without
// blocking, so that a device that another program holds fails at once instead of waiting.
snd_pcm_t* open_device() {
  const Alsa* a = alsa();
  if (a == nullptr) return nullptr;
  a->lib_error_set_handler(quiet_alsa_errors);
  snd_pcm_t* device = nullptr;
  if (a->pcm_open(&device, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    return nullptr;
  }
  // A tenth of a second of latency: the chimes need no more, and no less is needed.
  if (a->pcm_set_params(device, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                        music_sample_rate, 1, 100000) < 0 ||
      a->pcm_nonblock(device, 0) < 0) {
    a->pcm_close(device);
    return nullptr;
  }
  return device;
}

// Writes the samples, waiting as the device plays them. An underrun (the thread came late) or a
// suspended device is recovered; any other failure, a vanished device among them, gives false.
bool write_samples(snd_pcm_t* device, const std::vector<int16_t>& samples) {
  size_t done = 0;
  while (done < samples.size()) {
    snd_pcm_sframes_t written =
        alsa()->pcm_writei(device, samples.data() + done, samples.size() - done);
    if (written < 0) {
      if (alsa()->pcm_recover(device, static_cast<int>(written), 1) < 0) return false;
      continue;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}

void player_thread() {
  Player& p = player();
  std::unique_lock<std::mutex> held(p.lock);
  for (;;) {
    p.work.wait(held, [&] { return !p.queue.empty(); });
    std::vector<int16_t> samples = std::move(p.queue.front());
    p.queue.pop_front();
    snd_pcm_t* device = p.device;
    held.unlock();
    bool ok = write_samples(device, samples);
    held.lock();
    if (ok && !p.queue.empty()) continue;
    if (ok) {
      held.unlock();
      alsa()->pcm_drain(device);
      held.lock();
      if (!p.queue.empty()) {
        // More came while the last samples drained: the device plays on.
        alsa()->pcm_prepare(device);
        continue;
      }
    }
    p.queue.clear();
    alsa()->pcm_close(device);
    p.device = nullptr;
    p.done.notify_all();
  }
}

// Starts the player with every signal blocked, so that the main thread's poll is the one that
// the terminal's signals interrupt.
void start_player_thread() {
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  std::thread(player_thread).detach();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Queues the samples on the device, opening it first when it is closed; false when it cannot.
bool alsa_queue(std::vector<int16_t> samples) {
  Player& p = player();
  std::lock_guard<std::mutex> held(p.lock);
  if (p.device == nullptr) {
    p.device = open_device();
    if (p.device == nullptr) return false;
  }
  if (!p.thread_started) {
    start_player_thread();
    p.thread_started = true;
  }
  p.queue.push_back(std::move(samples));
  p.work.notify_one();
  return true;
}

}  // namespace

void speaker_play(const std::string& music) {
  std::vector<MusicEvent> events = music_events(music, music_state);
  if (events.empty()) return;
  std::vector<int16_t> samples = music_samples(events);
  std::string wav = wav_destination();
  bool played = wav.empty() ? alsa_queue(std::move(samples)) : wav_append(wav, samples);
  if (!played) {
    term_bell();
    return;
  }
  if (!music_state.background) speaker_wait();
}

void speaker_wait() {
  Player& p = player();
  std::unique_lock<std::mutex> held(p.lock);
  p.done.wait(held, [&] { return p.device == nullptr; });
}
