// File number 1: one file at a time, on a DOS path of the drives (dosfs.h) or a printer port.
// Every failure is a run-time error (run_error.h). State: the one open channel.
#pragma once

#include <string>
#include <vector>

// File number 1: one file at a time. Opening any file closes all files first.
// Opens for reading: a missing file is error 53; a directory, a named pipe or a socket, which no
// program could read as a file, is 75 at once.
void file_open_input(const std::string& dos_path);
// Closing the channel (file_close_all, and every open, which closes first) gives a printer
// command the end of its input and waits for it up to three seconds: one that cannot be started
// (the shell's 126 or 127) is then error 57, one that ends with another failure or by a signal
// error 25; one still running is left to finish on its own and reaped later.
// Opens for writing into a new file beside the target; file_commit() flushes it to the disk and
// only then lets it take the target's place. file_close_all() without a commit throws the new
// file away and leaves the target as it was.
void file_open_output(const std::string& dos_path);
void file_commit();
// Writes out what the new file holds so far and forces it to the disk, without letting it take
// the target's place yet: a full disk shows here, before anything old is touched.
void file_flush();
// A staging file left behind by a save that was killed before its commit: removed when it was
// not yet whole (its save never reached the disk), else kept under a free rescue name
// (VUREDE.SAV, VUREDnnn.SAV) in its directory, since it holds data that never took its target's
// place.
struct StagingFile {
  std::string host_path;  // where it was
  bool whole = false;
  std::string kept_as;  // the host path it now has, when whole
};
// Settles the staging files (".vurede-XXXXXX") of a host directory that no running program owns
// (a program holds a lock on the one it writes). Returns those removed or kept.
std::vector<StagingFile> file_settle_staging(const std::string& host_dir);

// Opens for appending bytes (a printer destination that is a file, for instance).
void file_open_append(const std::string& host_path);
void file_close_all();
bool file_is_open();

// The bytes of the input file not read yet, unchanged: the file formats parse them in memory
// with the item reader (platform/item_reader.h).
// Reading or writing with no file open is error 52, in the wrong direction 54.
std::string file_read_rest();

// Output of the open file: the bytes unchanged (the file formats build theirs in memory).
void file_write_bytes(const std::string& bytes);

// Opens a printer port (LPT1:, LPT2:, LPT3: or PRN, any case, colon optional) as file number 1;
// its destination is VUREDE_LPTn (a file or device path to append to, or "|command"), by default
// lpt1.prn ... in the directory the program was started in (a relative path means that
// directory too). Another name is error 68, a destination that cannot be opened (a named pipe
// nobody reads, an empty command) 57, a command that ends while bytes are still written 25. Bytes
// go out unchanged, but for "text:FILE" and "text|command", which receive the printout as UTF-8
// text, and "pdf:FILE" and "pdf|command", which receive it at its end (file_finish_printer) as
// the PDF of the pages the printer would have printed: the file holds that printout's PDF only,
// the command is started then.
void file_open_printer(const std::string& port);
// Whether file number 1 is open on printer `port`; a name that is none is error 68 while a
// printer is open.
bool file_printer_open(const std::string& port);

// The end of a printout on the printer channel: a file destination is forced to its disk (a
// device that cannot be forced is left as it is) and closed, and a command is given the end of its
// input and waited for, since only then does it print (lp) or fail; as at every close, the wait
// lasts three seconds at most, and a command still running then is left to finish on its own. A
// fault is its run-time error: the file's own, 25 for a command that failed or died, 57 for one
// that could not be started; the channel is closed in every case.
void file_finish_printer();
