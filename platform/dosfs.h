// DOS drives, paths and files on the host. The drives A: to E: are host directories
// (VUREDE_DRIVE_A ... VUREDE_DRIVE_E; C: defaults to the home directory, D: to the root, A:, B:
// and E: are absent). DOS paths use "\" and are matched without regard to case; nothing outside
// a drive's directory is reachable through it. Every failure is a run-time error (run_error.h).
// State: the drive table, the current drive and each drive's current directory, file number 1.
#pragma once

#include <string>
#include <vector>

// The process's working directory follows the current drive and directory, so that child
// programs start where the user is.

// Reads the drive table from the environment and the current drive and directory from the
// working directory of the process. Called once at start; tests call it again after changing
// the environment.
void dosfs_init();

// Current drive, 0 for A.
int dosfs_current_drive();
// Whether drive `drive` (0 for A) is present.
bool dosfs_drive_present(int drive);
// Makes `drive` current; an absent drive is run-time error 71.
void dosfs_select_drive(int drive);
// Makes `drive` current as DOS selects a drive: any of A: to E:, present or not (an absent one
// then gives error 71 on its next use); other numbers leave the current drive as it is.
void dosfs_make_current(int drive);
// The current directory of `drive` without drive and leading "\", in DOS spelling (upper case);
// an absent drive is run-time error 71.
std::string dosfs_current_directory(int drive);
// Changes the current directory (a DOS path, relative or absolute, with or without drive).
void dosfs_change_directory(const std::string& dos_path);

// The host path for a DOS path, resolved one component at a time without regard to case. The
// last component need not exist (it is then created in lower case); for a missing directory on
// the way, error 53; a name DOS would refuse, 64; an absent drive, 71.
std::string dosfs_host_path(const std::string& dos_path);

// Whether a DOS file name (one component, 8 + 3) is acceptable to DOS.
bool dosfs_valid_name(const std::string& name);

// One directory entry as DOS reports it: an 8.3 name in DOS spelling (upper case) and the
// attribute (16 directory, 32 file, +1 read-only). A host name that is no valid 8.3 name in
// CP437 (too long, characters CP437 lacks or DOS refuses, a second name differing only in case)
// is given a short name "BASE~N.EXT", numbered in the byte order of the directory's host names;
// paths resolve such short names back to the host entry. `host_name` is the name on the host.
struct DosEntry {
  std::string name;
  int attribute;
  std::string host_name{};
};
// The entries matching a pattern such as "C:\DATEN\*.DAT" ("*.*" appended to a pattern that is
// empty or ends in "\" or ":"), with directories when `attribute` includes 16; names beginning
// with "." other than ".." are hidden.
std::vector<DosEntry> dosfs_find(const std::string& pattern, int attribute);

void dosfs_delete(const std::string& dos_path);
void dosfs_rename(const std::string& from, const std::string& to);
bool dosfs_exists(const std::string& dos_path);

// Creates the directory `dos_path`; an entry of that name that exists already is error 58.
void dosfs_make_directory(const std::string& dos_path);

// Whether `dos_path` names a directory itself, not a symbolic link to one nor a file.
bool dosfs_is_plain_directory(const std::string& dos_path);

// Deletes the plain files directly inside the directory `dos_dir` and returns how many went.
// Subdirectories, symbolic links (and what they point to) and other kinds of entries stay; a
// `dos_dir` that is itself a symbolic link is error 75 and nothing is deleted.
int dosfs_delete_plain_files(const std::string& dos_dir);

// Copies the file `from` byte for byte to `to`, created or replaced, with the source's
// permission bits (so that programs stay runnable). The copy is written beside the target and
// then takes its place: a symbolic link standing at the target is replaced, never written
// through. A target that is the source file itself stays as it is.
void dosfs_copy_file(const std::string& from, const std::string& to);

// Whether two host paths name the same directory or file (one device, one inode).
bool dosfs_same_host_entry(const std::string& host_a, const std::string& host_b);

// Free bytes on the drive's file system.
long long dosfs_free_space(int drive);

// The current drive and the current directory of every drive, noted to be made current again.
struct DosfsPlaces {
  int drive = 2;
  std::vector<std::vector<std::string>> host_dirs;
  std::vector<std::vector<std::string>> dos_dirs;
};
DosfsPlaces dosfs_save_places();
// Makes the noted drive and directories current again; never raises (it runs on the way out of
// an error too). False when the noted directory cannot be entered any more.
bool dosfs_restore_places(const DosfsPlaces& places);

// File number 1: one file at a time. Opening any file closes all files first.
void file_open_input(const std::string& dos_path);
// Opens for writing into a new file beside the target; file_commit() flushes it to the disk and
// only then lets it take the target's place. file_close_all() without a commit throws the new
// file away and leaves the target as it was.
void file_open_output(const std::string& dos_path);
void file_commit();
// Writes out what the new file holds so far and forces it to the disk, without letting it take
// the target's place yet: a full disk shows here, before anything old is touched.
void file_flush();
// Opens for appending bytes (a printer destination that is a file, for instance).
void file_open_append(const std::string& host_path);
void file_close_all();
bool file_is_open();

// Whether the input file has nothing left but blanks and line ends.
bool file_at_end();
// The next item of the input file: commas and line ends separate items; an item that begins with
// a double quote (after blanks) runs to the next double quote and the rest up to the separator
// is ignored. Leading blanks and line ends are passed over; a bare LF ends a line like CR LF;
// bytes pass unchanged. Reading past the end is error 62; an item above 32767 bytes, error 14.
// Reading or writing with no file open is error 52, in the wrong direction 54.
std::string file_read_item();

// Output of the open file: a quoted text, a number in plain digits, a comma, CR LF, raw bytes.
void file_write_quoted(const std::string& text);
void file_write_number(long number);
void file_write_comma();
void file_write_line_end();
void file_write_bytes(const std::string& bytes);

// Opens a printer port (LPT1:, LPT2:, LPT3: or PRN, any case, colon optional) as file number 1;
// its destination is VUREDE_LPTn (a file or device path to append to, or "|command"), by default
// lpt1.prn ... in the working directory. Another name is error 68, a destination that cannot be
// opened 57, a command that ends while bytes are still written 25. Bytes go out unchanged, but
// for "text:FILE" and "text|command", which receive the printout as UTF-8 text.
void file_open_printer(const std::string& port);
// Whether file number 1 is open on printer `port`; a name that is none is error 68 while a
// printer is open.
bool file_printer_open(const std::string& port);

// The end of a printout on the printer channel: a file destination is forced to its disk (a
// device that cannot be forced is left as it is), and a command is given the end of its input
// and waited for, since only then does it print (lp) or fail. A fault is its run-time error: the
// file's own, 25 for a command that failed; the channel is closed after a command.
void file_finish_printer();
