// The installer `install`: the hardware window, the installation form, the program directory
// (with the handling of an old version), the copy of the distribution, the start hint, the
// unpacking of "termpack" and the start of vurede. State: the drives and the directory name of
// the form, and where the installer was started (install_flow.cpp).
#pragma once

#include <string>
#include <vector>

// The drive texts of the command tail: "a:" or "b:" ("b:" wins) for the source; for the target
// the last of "c:", "d:", "e:" in that order that occurs, else "c:". Any case. The source stays
// as it was when neither "a:" nor "b:" occurs.
void read_drives(const std::string& tail, std::string& source_drive, std::string& target_drive);

// Whether `name` may be the program directory: one DOS directory name of 1 to 8 characters
// without ".", "\", "/", ":", wildcards, blanks or any other character DOS refuses.
bool valid_program_directory(const std::string& name);

// Whether the old version's files in the host directory `program_dir` may be deleted: never in
// one of `protected_dirs` (the drives' roots, the home directory, the source directory).
bool may_empty_directory(const std::string& program_dir,
                         const std::vector<std::string>& protected_dirs);

// Copies one file byte for byte (a link at the target is replaced, never written through).
void copy_file(const std::string& source_path, const std::string& target_path);

// The whole program: takes the terminal, runs the installation and gives the terminal back.
int install_main(int argc, char** argv);
