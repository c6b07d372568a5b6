// The PC speaker: music strings (platform/internal/music.h) played through ALSA's default device,
// written to a WAV file when VUREDE_SPEAKER names one, or rung as the terminal bell when no device
// opens.
// State: the interpreter's settings between strings, the open device and its background player
// (the program's one other thread), the WAV file being written.
#pragma once

#include <string>

// Plays a music string. After "MB" it returns at once and the sound goes on in the background;
// otherwise ("MF", the start) it returns when the sound is over. Strings follow one another
// without a gap. A device that cannot be opened, is busy or vanishes while playing is no error:
// the phrase rings the terminal bell once instead, or the rest of the sound is dropped. An
// ill-formed music string is run-time error 5.
void speaker_play(const std::string& music);

// Waits until everything handed to the speaker has sounded or was dropped.
void speaker_wait();
