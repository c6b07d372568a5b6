// DOS drives, paths and files on the host. The drives A: to E: are host directories
// (VUREDE_DRIVE_A ... VUREDE_DRIVE_E; C: defaults to the home directory, D: to the root, A:, B:
// and E: are absent). DOS paths use "\" and are matched without regard to case; nothing outside
// a drive's directory is reachable through it. Every failure is a run-time error (run_error.h).
// State: the drive table, the current drive and each drive's current directory. File number 1
// and the printer ports are in file_channel.h.
#pragma once

#include <string>
#include <vector>

// The process's working directory follows the current drive and directory, so that child
// programs start where the user is.

// Reads the drive table from the environment and the current drive and directory from the
// working directory of the process. Called once at start; tests call it again after changing
// the environment.
void dosfs_init();

// A relative host path (a printer destination from the environment) taken against the working
// directory that dosfs_init found, since the program's own directory changes follow the DOS
// drives; an absolute path unchanged.
std::string dosfs_from_start_directory(const std::string& host_path);

// Current drive, 0 for A.
int dosfs_current_drive();
// The name of drive `drive` (0 for A) with its colon, "A:" to "E:"; "" for no drive.
std::string dosfs_drive_name(int drive);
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

// The DOS path of a host directory ("C:" for a drive's root, "C:\DATEN" below it), or "" when
// the directory lies on no drive.
std::string dosfs_dos_directory(const std::string& host_dir);

// Whether a DOS file name (one component, 8 + 3) is acceptable to DOS: the drives' own rule, the
// one way for callers outside platform/ to ask it.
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
bool dosfs_exists(const std::string& dos_path);

// Creates the directory `dos_path`; an entry of that name that exists already is error 58.
void dosfs_make_directory(const std::string& dos_path);

// Whether `dos_path` names a directory itself, not a symbolic link to one nor a file.
bool dosfs_is_plain_directory(const std::string& dos_path);

// Deletes the plain files directly inside the directory `dos_dir` whose host names are among
// `names` (matched without regard to case) and returns how many went. Every other file,
// subdirectories, symbolic links (and what they point to) and other kinds of entries stay; a
// `dos_dir` that is itself a symbolic link is error 75 and nothing is deleted.
int dosfs_delete_plain_files(const std::string& dos_dir, const std::vector<std::string>& names);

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

// For the file channel (file_channel.cpp): where a DOS path to a file lies on the host, the
// host directory, the host path it has or would get, and what the entry is if it exists. The
// errors of the walk are those of dosfs_host_path.
struct DosFileTarget {
  std::string dir;
  std::string host_path;
  bool exists = false;
  bool directory = false;
  bool read_only = false;
};
DosFileTarget dosfs_file_target(const std::string& dos_path);
// A file that may not be written: on a read-only file system that is a write-protected disk
// (70), otherwise the file's own protection (75).
[[noreturn]] void dosfs_raise_not_writable(const std::string& host_path);

// The host path a host path finally names, symbolic links followed (the path itself when it
// cannot be resolved).
std::string dosfs_real_path(const std::string& host_path);

// Makes `backup` (a DOS path that must not exist: else error 58) hold what `file` (which must
// exist: else 53) holds now, leaving `file` in place: a hard link to the file `file` finally
// names, or a copy where the file system has no such link. So a save can then replace `file`
// with one rename, and a whole file stands under its name at every moment.
void dosfs_keep_backup(const std::string& file, const std::string& backup);

// What a file on disk looks like, to notice that another program has replaced or changed it.
struct DosFileStamp {
  std::string real_path;  // the host file finally named (symbolic links followed)
  unsigned long long device = 0, inode = 0;
  long long size = 0, modified_ns = 0;
  bool operator==(const DosFileStamp&) const = default;
};
// The stamp of the file a DOS path names; false when there is no such file.
bool dosfs_file_stamp(const std::string& dos_path, DosFileStamp& stamp);

// Gives the host file `from` the first free name of `dir` (a host directory ending in "/"):
// BASE.EXT, then BASEnnn.EXT with BASE cut to five characters and nnn from 001, in lower case.
// Nothing is ever replaced. Returns the new host path, or "" when no name could be taken.
std::string dosfs_place_under_free_name(const std::string& from, const std::string& dir,
                                        const std::string& base, const std::string& ext);
// The same for new bytes: `bytes` are written whole into a hidden staging file of `dir` (named
// `staging_prefix` and six characters), forced to the disk with the permission bits of a new
// file, and then given the first free name. The new host path, or "" when nothing could be
// written (and nothing is left behind).
std::string dosfs_write_under_free_name(const std::string& dir, const std::string& staging_prefix,
                                        const std::string& bytes, const std::string& base,
                                        const std::string& ext);
