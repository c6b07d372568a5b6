// The file commands of the main menu "File": save, load, the directory listing, the data path,
// the current drive and clearing the book. They read and write data_file_name and data_path.
#pragma once

#include <string>

// Asks for the file name and saves the book to data_path\name.dat; an empty book is refused.
// False only when the user declined to replace a file that another program changed meanwhile.
bool save_dialog();
// Lets the user pick a data file and appends its records to the book.
void load_dialog();
// Lists the files matching a mask that the user may edit (F1 calls the help viewer).
void directory_dialog();
// Sets data_path and the current directory.
void path_dialog();
// Changes the current drive (A to E).
void drive_dialog();
// Empties the book after confirmation.
void clear_dialog();

// data_path keeps a root directory as drive and colon: a three-character text of a letter, ":"
// and "\" loses its "\"; every other text stays as it is.
std::string root_as_drive(const std::string& path);

// The characters the path field accepts: those of text fields without the double quote, which
// no DOS path holds and which the settings file cannot store.
const std::string& path_chars();
