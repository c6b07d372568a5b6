// The drive, directory and file selector, with the drive and path services it shares with the
// program's drive and path commands. State: the selector's colour and style settings; the entry
// list lives only during one call of select_file.
#include "toolkit/selector.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/run_error.h"
#include "toolkit/boxes.h"
#include "toolkit/keyboard.h"
#include "toolkit/text.h"
#include "toolkit/window.h"

namespace {

int selector_style = 4;
int selector_frame_color = 0x30;
int selector_list_color = 0x30;
int selector_title_color = 0x30;
int selector_highlight_color = 0x40;

// The window and its page: 3 columns of 14 rows.
constexpr int window_left = 6, window_top = 4, window_width = 48, window_height = 16;
constexpr int page_rows = 14, page_size = 42;
constexpr int column_lines[] = {22, 37};
constexpr int entry_columns[] = {9, 24, 39};

std::string with_all_files(const std::string& pattern) {
  if (pattern.empty() || pattern.back() == '\\' || pattern.back() == ':') return pattern + "*.*";
  return pattern;
}

bool has_wildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// The entry list of one reading of the directory.
struct EntryList {
  std::vector<std::string> names;
  std::vector<int> attributes;
  int count = 0;  // real entries, before the blank ones that fill the page
};

void draw_frame_joints() {
  static const std::string top_joint = cp437("╤");
  for (int column : column_lines) put_text(column, window_top, top_joint, selector_frame_color);
}

void draw_column_lines() {
  static const std::string line = cp437("│");
  static const std::string bottom_joint = cp437("╧");
  for (int column : column_lines) {
    for (int row = window_top + 1; row < window_top + window_height - 1; ++row)
      put_text(column, row, line, selector_frame_color);
    put_text(column, window_top + window_height - 1, bottom_joint, selector_frame_color);
  }
  draw_frame_joints();
}

// The top edge again, with the drive and directory in the middle.
void draw_title() {
  static const std::string top_left = cp437("╔"), top_right = cp437("╗");
  std::string edge = top_left;
  for (int i = 0; i < window_width - 2; ++i) edge += cp437("═");
  edge += top_right;
  const std::string directory = current_directory();  // may ask for another drive first
  put_text(window_left, window_top, edge, selector_frame_color);
  draw_frame_joints();
  std::string title = " " + dosfs_drive_name(current_drive()) + "\\" + directory + " ";
  if (title.size() > 46) title = title.substr(0, 43) + ".. ";
  put_text(window_left + (window_width - static_cast<int>(title.size())) / 2, window_top, title,
           selector_title_color);
}

// Reads the current directory: its directories as DOS names them, then the files matching
// `file_pattern` in lower case, sorted, "..." after a cut list, blanks up to one page.
EntryList read_directory(const std::string& file_pattern) {
  draw_title();
  EntryList list;
  const int n = 50 + count_entries("*.*", 0x31);
  std::vector<std::string> names;
  std::vector<int> attributes;
  const int directories = list_entries("*.*", 16, n, names, attributes);
  for (int i = 0; i < directories; ++i) {
    const size_t k = static_cast<size_t>(i);
    if (attributes[k] != 16 || names[k].rfind(". ", 0) == 0) continue;
    list.names.push_back(names[k]);
    list.attributes.push_back(16);
  }
  const int limit = n - static_cast<int>(list.names.size()) - 1;
  const int files = list_entries(file_pattern, 33, limit, names, attributes);
  for (int i = 0; i < files; ++i) {
    const size_t k = static_cast<size_t>(i);
    list.names.push_back(pad_right(lower_case(names[k]), 12));
    list.attributes.push_back(attributes[k]);
  }
  sort_entries(list.names, list.attributes, 1, static_cast<int>(list.names.size()));
  if (files >= limit) {
    list.names.push_back(pad_right("...", 12));
    list.attributes.push_back(0);
  }
  list.count = static_cast<int>(list.names.size());
  while (list.names.size() < static_cast<size_t>(page_size)) {
    list.names.push_back(std::string(12, ' '));
    list.attributes.push_back(0);
  }
  return list;
}

void draw_entry(const EntryList& list, int entry, int top, int attribute) {
  const int offset = entry - top;
  put_text(entry_columns[offset / page_rows], window_top + 1 + offset % page_rows,
           list.names[static_cast<size_t>(entry - 1)], attribute);
}

void draw_page(const EntryList& list, int top) {
  for (int k = 0; k < page_size; ++k) draw_entry(list, top + k, top, selector_list_color);
}

// The pattern for the files of the listing: the name part of the mask (its drive and directory
// are entered at the start), "*.*" when it has none.
std::string name_pattern(const std::string& mask) {
  std::string drive, directory, name, extension;
  split_path(mask, drive, directory, name, extension);
  std::string pattern = name;
  if (!extension.empty() || mask.find('.') != std::string::npos) pattern += "." + extension;
  return pattern.empty() ? "*.*" : pattern;
}

// Makes the mask's drive and directory current, as far as they exist.
void enter_mask_directory(const std::string& mask) {
  std::string drive, directory, name, extension;
  split_path(mask, drive, directory, name, extension);
  if (!drive.empty()) {
    const unsigned char letter = static_cast<unsigned char>(upper_case(drive.substr(0, 1))[0]);
    if (letter >= 'A' && letter <= 'Z') select_drive(letter - 'A');
  }
  if (directory.empty()) return;
  try {
    dosfs_change_directory(drive + directory);
  } catch (const RunError& error) {
    if (error.number != error_file_not_found && error.number != error_bad_file_name &&
        error.number != error_disk_not_ready)
      throw;
  }
}

// The selection loop over one call of select_file; returns the chosen path or "".
std::string run_selector(std::string& mask) {
  static const std::string entry_title = " Selektion ";
  static const std::vector<std::string> entry_hints = {" Beliebige Kombinationseingabe aus: ",
                                                       " Laufwerk, Verzeichnis, Maske, Datei "};
  enter_mask_directory(mask);
  std::string file_pattern = name_pattern(mask);
  for (;;) {
    const EntryList list = read_directory(file_pattern);
    const int c = list.count;
    int s = 1, t = 1;
    draw_page(list, t);
    std::string entry;
    for (;;) {
      const int old_top = t;
      if (s > t + page_size - 1) t = s - (page_size - 1);
      if (s < t) t = s;
      if (t != old_top) draw_page(list, t);
      draw_entry(list, s, t, selector_highlight_color);
      const std::string key = read_key();
      draw_entry(list, s, t, selector_list_color);
      if (c >= 1) {
        if (key == key_right)
          s += page_rows;
        else if (key == key_left)
          s -= page_rows;
        else if (key == key_down)
          s += 1;
        else if (key == key_up)
          s -= 1;
        else if (key == key_home)
          s = 1;
        else if (key == key_end)
          s = c;
        s = std::clamp(s, 1, c);
      }
      const std::string& selected = list.names[static_cast<size_t>(s - 1)];
      if (is_typeable(key, text_chars)) {
        int start = 1;
        if (selected[0] == key[0] && s != c) start = s + 1;
        for (int i = start; i <= c; ++i)
          if (list.names[static_cast<size_t>(i - 1)][0] == key[0]) {
            s = i;
            break;
          }
        continue;
      }
      if (key == key_tab) {
        std::string text = mask;
        std::string last_key;
        input_box_bottom(entry_title, entry_hints, 2, "Eingabe", text, 80, 26, text_chars,
                         key_esc + key_return, last_key);
        if (last_key == key_esc) continue;
        entry = text;
        break;
      }
      if (key == key_esc) return "";
      if (key == key_return) {
        entry = selected;
        break;
      }
    }
    trim_right_in_place(entry);
    std::string name = list.names[static_cast<size_t>(s - 1)];
    trim_right_in_place(name);
    if (entry == name && list.attributes[static_cast<size_t>(s - 1)] == 16) {
      dosfs_change_directory(entry);
      continue;
    }
    const std::string old_mask = mask;
    std::string full_path;
    if (apply_path_entry(entry, full_path, mask) == 1) return full_path;
    if (mask != old_mask) file_pattern = mask;
  }
}

}  // namespace

std::string select_file(std::string& mask) {
  const DosfsPlaces places = dosfs_save_places();
  save_region(window_left, window_top, window_width + 1, window_height + 1);
  draw_window(window_left, window_top, window_width, window_height, "", selector_frame_color,
              selector_list_color, selector_style, 1);
  draw_column_lines();
  std::string result;
  try {
    result = run_selector(mask);
  } catch (const RunError&) {
    // Whatever ends the selector, the user is back where the call found him.
    dosfs_restore_places(places);
    restore_region(window_left, window_top, window_width + 1, window_height + 1);
    throw;
  } catch (...) {
    // Not a run-time error (input that ran out, memory): the places are restored, the screen is
    // left as it stood.
    dosfs_restore_places(places);
    throw;
  }
  dosfs_restore_places(places);
  restore_region(window_left, window_top, window_width + 1, window_height + 1);
  return result;
}

int current_drive() { return dosfs_current_drive(); }

int select_drive(int drive) {
  dosfs_make_current(drive);
  return 5;
}

std::string current_directory() {
  static const std::vector<std::string> hints = {" Fehler beim Laufwerkszugriff "};
  for (;;) {
    try {
      return dosfs_current_directory(dosfs_current_drive());
    } catch (const RunError& error) {
      if (error.number != error_disk_not_ready) throw;
    }
    std::string letter = "c";
    std::string last_key;
    input_box_bottom("", hints, 1, "Neues Laufwerk ?", letter, 1, 1, text_chars,
                     key_esc + key_return, last_key);
    // Only a letter names a drive; anything else (an emptied field, a digit, an umlaut) tries
    // the same drive again.
    const std::string upper = upper_case(letter);
    if (!upper.empty() && upper[0] >= 'A' && upper[0] <= 'Z') select_drive(upper[0] - 'A');
  }
}

void split_path(const std::string& path, std::string& drive, std::string& directory,
                std::string& name, std::string& extension) {
  std::string rest = path;
  const size_t colon = rest.find(':');
  if (colon != std::string::npos) {
    drive = rest.substr(0, colon + 1);
    rest = rest.substr(colon + 1);
  }
  const size_t slash = rest.rfind('\\');
  if (slash != std::string::npos) {
    directory = rest.substr(0, slash + 1);
    rest = rest.substr(slash + 1);
  }
  if (rest.empty()) return;
  const size_t dot = rest.find('.');
  if (dot == std::string::npos) {
    name = rest;
    return;
  }
  if (dot > 0) name = rest.substr(0, dot);
  extension = rest.substr(dot + 1);
}

int count_entries(const std::string& pattern, int attribute) {
  return static_cast<int>(dosfs_find(with_all_files(pattern), attribute).size());
}

int list_entries(const std::string& pattern, int attribute, int limit,
                 std::vector<std::string>& names, std::vector<int>& attributes) {
  names.clear();
  attributes.clear();
  for (const DosEntry& entry : dosfs_find(with_all_files(pattern), attribute)) {
    if (static_cast<int>(names.size()) >= limit) break;
    names.push_back(pad_right(entry.name, 12));
    attributes.push_back(entry.attribute);
  }
  return static_cast<int>(names.size());
}

void sort_entries(std::vector<std::string>& names, std::vector<int>& attributes, int first,
                  int last) {
  const int size = static_cast<int>(std::min(names.size(), attributes.size()));
  first = std::max(first, 1);
  last = std::min(last, size);
  if (first >= last) return;
  const auto begin = static_cast<size_t>(first - 1), end = static_cast<size_t>(last);
  // Byte order of the names (std::string compares its characters as unsigned), a shorter name
  // before a longer one with the same beginning.
  std::vector<size_t> order(end - begin);
  std::iota(order.begin(), order.end(), begin);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return names[a] < names[b]; });
  std::vector<std::string> sorted_names;
  std::vector<int> sorted_attributes;
  for (size_t k : order) {
    sorted_names.push_back(std::move(names[k]));
    sorted_attributes.push_back(attributes[k]);
  }
  for (size_t k = 0; k < order.size(); ++k) {
    names[begin + k] = std::move(sorted_names[k]);
    attributes[begin + k] = sorted_attributes[k];
  }
}

int path_matches_files(const std::string& path) {
  if (has_wildcard(path)) return 0;
  try {
    return dosfs_find(with_all_files(path), 0).empty() ? 0 : 1;
  } catch (const RunError& error) {
    if (error.number == error_disk_not_ready) return 0;
    throw;
  }
}

int apply_path_entry(const std::string& entry, std::string& full_path, std::string& mask) {
  std::string drive, directory, name, extension;
  split_path(entry, drive, directory, name, extension);
  if (!drive.empty()) {
    const std::string letter = upper_case(drive.substr(0, 1));
    if (letter[0] >= 'A' && letter[0] <= 'Z') select_drive(letter[0] - 'A');
  }
  bool directory_found = true;
  if (!directory.empty()) {
    // The directory part ends with "\"; the old program tried once more without it.
    directory_found = false;
    for (const std::string& attempt : {directory, directory.substr(0, directory.size() - 1)}) {
      try {
        dosfs_change_directory(drive + attempt);
        directory_found = true;
        break;
      } catch (const RunError& error) {
        if (error.number != error_file_not_found && error.number != error_bad_file_name &&
            error.number != error_disk_not_ready)
          throw;
      }
    }
  }
  const std::string file = name + "." + extension;
  if (!name.empty() || !extension.empty()) {
    if (has_wildcard(file) && file.find_first_of("\\:") == std::string::npos) mask = file;
  }
  if (entry.empty() || entry.back() == '\\' || entry.back() == ':') return 0;
  // The file is looked for where the entry led: in the directory just made current, so that a
  // relative directory is not applied twice, and nowhere when that directory does not exist.
  if (!directory_found || has_wildcard(entry) || path_matches_files(file) == 0) return 0;
  std::string directory_now = current_directory();
  std::string path =
      std::string(1, static_cast<char>('a' + current_drive())) + ":\\" + directory_now;
  if (!directory_now.empty()) path += "\\";
  full_path = lower_case(path + file);
  return 1;
}

int set_selector_style(int value) { return std::exchange(selector_style, value); }
int set_selector_frame_color(int value) { return std::exchange(selector_frame_color, value); }
int set_selector_list_color(int value) { return std::exchange(selector_list_color, value); }
int set_selector_title_color(int value) { return std::exchange(selector_title_color, value); }
int set_selector_highlight_color(int value) {
  return std::exchange(selector_highlight_color, value);
}
