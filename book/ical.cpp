// iCalendar (RFC 5545) export and import of appointment records: text escaping, line folding,
// the UID rule, the VCALENDAR writer and a reader of content lines and components.
// No state: every operation works on its arguments only.
#include "book/ical.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "book/entry.h"
#include "platform/cp437.h"
#include "platform/dos_time.h"
#include "platform/utf8.h"
#include "toolkit/text.h"

namespace {

constexpr size_t entry_length = 51;  // the entry lines of the record form
constexpr size_t day_length = 2;     // day and month of the record form
constexpr size_t mark_length = 1;    // "#" or nothing
constexpr int last_year = 9999;      // the last year a DATE value can hold
constexpr int last_leap_year = 9996;

// The private properties that carry what the standard ones cannot: the exact day and month texts
// of older files ("3" for "03") and a mark other than "#".
const char* const x_day = "X-VUREDE-TAG";
const char* const x_month = "X-VUREDE-MONAT";
const char* const x_mark = "X-VUREDE-MARKE";
const char* const marked_category = "Markiert";

int days_in_month(int month, int year) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

// The year from which a yearly series on `day`.`month` starts when asked for `year`: that year,
// but 29 February exists in leap years only, so its series starts in the first leap year from
// `year` on (RFC 5545, 3.3.10, drops the repetitions that fall on an invalid date, so every other
// year is left out). A DATE has four digits of year: where that leap year lies past 9999, the
// series starts in the last one before, 9996, the only one left that it can name.
int series_start_year(int day, int month, int year) {
  if (month != 2 || day != 29) return year;
  while (!is_leap_year(year)) ++year;
  return year > last_year ? last_leap_year : year;
}

std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// A whole number written in a day or month text, as the record's date test reads it.
bool whole_value(const std::string& text, int& value) {
  const double number = text_value(text);
  value = static_cast<int>(number);
  return number == value;
}

// ---------------------------------------------------------------------------------------------
// Export

// The seven texts of a record as one key, each after its length: records have the same key
// exactly when all their texts are the same.
std::string texts_key(const AppointmentRecord& record) {
  std::string key;
  for (const std::string* text : {&record.day, &record.month, &record.entry1, &record.entry2,
                                  &record.entry3, &record.entry4, &record.mark}) {
    key += std::to_string(text->size());
    key += ':';
    key += *text;
  }
  return key;
}

// Appends `line` to `out` folded as ics_fold_line folds it.
void append_folded(std::string& out, std::string_view line) {
  size_t limit = 75;  // octets of the first piece; continuations hold the blank and 74 more
  while (line.size() > limit) {
    size_t cut = limit;
    // Back to the first byte of the character that would be split.
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out += line.substr(0, cut);
    out += "\r\n ";
    line.remove_prefix(cut);
    limit = 74;
  }
  out += line;
  out += "\r\n";
}

// Appends the content line `name` followed by `value`, folded.
void add_line(std::string& out, std::string_view name, std::string_view value = {}) {
  if (name.size() + value.size() <= 75) {
    // One piece: nothing to fold, and no line to put together first.
    out += name;
    out += value;
    out += "\r\n";
    return;
  }
  std::string line(name);
  line += value;
  append_folded(out, line);
}

std::string utf8_text(const std::string& cp437_text) {
  return ics_escape_text(utf8_from_cp437(cp437_text));
}

// Entry lines 2 to 4 in UTF-8, joined by line breaks; empty lines at the end are left off (the
// import fills them in again).
std::string description_of(const AppointmentRecord& record) {
  std::string text = utf8_from_cp437(record.entry2) + "\n" + utf8_from_cp437(record.entry3) + "\n" +
                     utf8_from_cp437(record.entry4);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

void add_event(std::string& out, const AppointmentRecord& record, int day, int month, int year,
               const std::string& uid, const std::string& dtstamp) {
  char start[16];
  std::snprintf(start, sizeof start, "%04d%02d%02d", series_start_year(day, month, year), month,
                day);
  add_line(out, "BEGIN:VEVENT");
  add_line(out, "UID:", uid);
  add_line(out, "DTSTAMP:", dtstamp);
  add_line(out, "DTSTART;VALUE=DATE:", start);
  add_line(out, "DURATION:P1D");
  add_line(out, "RRULE:FREQ=YEARLY");
  add_line(out, "TRANSP:TRANSPARENT");
  add_line(out, "SUMMARY:", utf8_text(record.entry1));
  const std::string description = description_of(record);
  if (!description.empty()) add_line(out, "DESCRIPTION:", ics_escape_text(description));
  if (record.mark == "#") add_line(out, "CATEGORIES:", marked_category);
  if (record.day != two_digits(day)) add_line(out, std::string(x_day) + ":", utf8_text(record.day));
  if (record.month != two_digits(month)) {
    add_line(out, std::string(x_month) + ":", utf8_text(record.month));
  }
  if (!record.mark.empty() && record.mark != "#") {
    add_line(out, std::string(x_mark) + ":", utf8_text(record.mark));
  }
  add_line(out, "END:VEVENT");
}

// ---------------------------------------------------------------------------------------------
// Import: content lines

struct ContentLine {
  std::string name;                                             // upper case
  std::vector<std::pair<std::string, std::string>> parameters;  // names upper case
  std::string value;
  int line = 0;  // where it starts in the file
};

bool name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// name *(";" param) ":" value, a parameter value optionally in double quotes (RFC 5545, 3.1).
bool parse_content_line(std::string_view text, ContentLine& out) {
  size_t i = 0;
  while (i < text.size() && name_char(text[i])) ++i;
  if (i == 0) return false;
  out.name = upper_ascii(text.substr(0, i));
  out.parameters.clear();
  while (i < text.size() && text[i] == ';') {
    const size_t start = ++i;
    while (i < text.size() && name_char(text[i])) ++i;
    if (i == start || i >= text.size() || text[i] != '=') return false;
    std::string name = upper_ascii(text.substr(start, i - start));
    std::string value;
    ++i;
    for (;;) {
      if (i < text.size() && text[i] == '"') {
        const size_t close = text.find('"', i + 1);
        if (close == std::string_view::npos) return false;
        value += text.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        while (i < text.size() && text[i] != ';' && text[i] != ':' && text[i] != ',') {
          value += text[i++];
        }
      }
      if (i < text.size() && text[i] == ',') {
        value += text[i++];
        continue;
      }
      break;
    }
    out.parameters.emplace_back(std::move(name), std::move(value));
  }
  if (i >= text.size() || text[i] != ':') return false;
  out.value.assign(text.substr(i + 1));
  return true;
}

std::string parameter(const ContentLine& line, const std::string& name) {
  for (const auto& [key, value] : line.parameters) {
    if (key == name) return value;
  }
  return "";
}

// The logical lines of the stream, read one by one: physical lines (CR LF, or a bare LF or CR as
// other writers send) joined where a line starts with a blank or a tab (unfolding, RFC 5545 3.1).
// Empty lines are passed over.
struct Unfolder {
  std::string_view bytes;
  size_t position = 0;  // the next physical line
  int number = 0;       // physical lines read
  std::string joined;   // the text of the last logical line when it was folded
};

Unfolder unfolder(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  Unfolder u;
  u.bytes = bytes;
  return u;
}

// The physical line at `at`, without its line end, and where the next one starts; false at the
// end of the stream. CR LF, a bare LF and a bare CR all end a line, as the data file reader takes
// them, and so does a run of CRs before a LF (CR CR LF, from a CR LF file that went through a
// CR LF conversion once more).
bool physical_line(std::string_view bytes, size_t at, std::string_view& line, size_t& next) {
  if (at >= bytes.size()) return false;
  size_t end = bytes.find_first_of("\r\n", at);
  if (end == std::string_view::npos) end = bytes.size();
  line = bytes.substr(at, end - at);
  next = end + 1;  // after a LF, or past the end of the stream
  if (end < bytes.size() && bytes[end] == '\r') {
    next = bytes.find_first_not_of('\r', end);
    if (next == std::string_view::npos) {
      next = bytes.size();
    } else if (bytes[next] == '\n') {
      ++next;
    }
  }
  return true;
}

// The next logical line and the number of its first physical line; false at the end. `text`
// holds until the next call.
bool next_logical_line(Unfolder& u, std::string_view& text, int& line) {
  std::string_view physical;
  size_t next = 0;
  do {
    if (!physical_line(u.bytes, u.position, physical, next)) return false;
    u.position = next;
    ++u.number;
  } while (physical.empty());
  // Only the stream's first line can start with a blank here: every later one continues the line
  // before it and is taken below.
  text = physical;
  line = u.number;
  bool folded = false;
  while (physical_line(u.bytes, u.position, physical, next)) {
    if (!physical.empty() && physical[0] != ' ' && physical[0] != '\t') break;
    u.position = next;
    ++u.number;
    if (physical.empty()) continue;
    if (!folded) u.joined.assign(text);
    folded = true;
    u.joined += physical.substr(1);
  }
  if (folded) text = u.joined;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Import: events

struct EventLines {
  int begin_line = 0;
  bool has_start = false;
  ContentLine start;
  bool has_rrule = false;
  std::string rrule;
  bool has_rdate = false;
  std::string summary, description, categories, day_text, month_text, mark_text;
  bool has_day_text = false, has_month_text = false, has_mark_text = false;
};

// The start date of an event: DATE (20270315) or DATE-TIME (20270315T093000, local, with TZID,
// or UTC with "Z", which is turned into the local date). False when it is no valid date.
bool event_date(const ContentLine& start, int& day, int& month, int& year, bool& timed) {
  const std::string& v = start.value;
  auto digits = [&](size_t from, size_t count) {
    if (from + count > v.size()) return -1;
    int number = 0;
    for (size_t k = from; k < from + count; ++k) {
      if (v[k] < '0' || v[k] > '9') return -1;
      number = number * 10 + (v[k] - '0');
    }
    return number;
  };
  year = digits(0, 4);
  month = digits(4, 2);
  day = digits(6, 2);
  if (year < 0 || month < 1 || month > 12 || day < 1) return false;
  if (day > days_in_month(month, year)) return false;
  const bool date_only = upper_ascii(parameter(start, "VALUE")) == "DATE";
  timed = v.size() > 8;
  if (!timed) return true;
  if (date_only || v[8] != 'T') return false;
  const int hour = digits(9, 2), minute = digits(11, 2), second = digits(13, 2);
  const bool utc = v.size() == 16 && v[15] == 'Z';
  if (!(v.size() == 15 || utc) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 60) {
    return false;
  }
  if (utc) {
    std::tm moment{};
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    moment.tm_sec = second;
    const std::time_t seconds = timegm(&moment);
    std::tm local{};
    if (localtime_r(&seconds, &local) != nullptr) {
      day = local.tm_mday;
      month = local.tm_mon + 1;
      year = local.tm_year + 1900;
    }
  }
  return true;
}

// "Every year on the start's day" is all a record can say; any other rule, count or end is lost.
bool plain_yearly(const std::string& rule, int day, int month) {
  bool yearly = false;
  size_t start = 0;
  const std::string upper = upper_ascii(rule);
  while (start <= upper.size()) {
    size_t end = upper.find(';', start);
    if (end == std::string::npos) end = upper.size();
    const std::string part = upper.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part.rfind("WKST=", 0) == 0) continue;
    if (part == "FREQ=YEARLY") {
      yearly = true;
      continue;
    }
    // The other parts that still say "every year on this day".
    const bool same_day =
        part == "INTERVAL=1" ||
        (part.rfind("BYMONTH=", 0) == 0 && std::to_string(month) == part.substr(8)) ||
        (part.rfind("BYMONTHDAY=", 0) == 0 && std::to_string(day) == part.substr(11));
    if (!same_day) return false;
  }
  return yearly;
}

// The CP437 codes of the table's control range that the data file cannot hold: the line ends
// 10 and 13 would split a record, and 26 is the DOS end-of-file byte, after which the reader
// takes nothing more.
bool storable_code(int code) { return code != 10 && code != 13 && code != 26; }

// UTF-8 text of another program as CP437: the screen's table, then a look-alike, then "?". A
// double quote becomes "'" (the data file cannot hold one); a code the data file cannot hold
// counts as missing, and the arrow that has code 26 becomes ">".
std::string cp437_text(std::string_view utf8, bool& replaced, bool& quote) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = utf8_next(utf8, i);
    int code = cp437_from_unicode(cp);
    if (code >= 0 && !storable_code(code)) code = -1;
    if (code < 0) {
      code = cp == U'\u2192' ? '>' : cp437_look_alike(cp);
      if (code < 0 || !storable_code(code)) code = '?';
      replaced = true;
    }
    if (code == '"') {
      code = '\'';
      quote = true;
    }
    out.push_back(static_cast<char>(code));
  }
  return out;
}

struct EventResult {
  AppointmentRecord record;
  std::vector<std::string> warnings;
};

EventResult record_of(const EventLines& event, int number, int day, int month) {
  EventResult result;
  AppointmentRecord& record = result.record;
  bool replaced = false, quote = false;
  record.entry1 = cp437_text(ics_unescape_text(event.summary), replaced, quote);
  std::vector<std::string> lines;
  const std::string description = ics_unescape_text(event.description);
  if (!description.empty()) {
    size_t start = 0;
    for (;;) {
      size_t end = description.find('\n', start);
      std::string line = description.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(cp437_text(line, replaced, quote));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  record.day = two_digits(day);
  record.month = two_digits(month);
  int value = 0;
  // The exact day and month texts of the export, as long as the date itself was not changed.
  if (event.has_day_text) {
    const std::string text = cp437_text(ics_unescape_text(event.day_text), replaced, quote);
    if (text.size() <= day_length && whole_value(text, value) && value == day) record.day = text;
  }
  if (event.has_month_text) {
    const std::string text = cp437_text(ics_unescape_text(event.month_text), replaced, quote);
    if (text.size() <= day_length && whole_value(text, value) && value == month) {
      record.month = text;
    }
  }
  size_t category_start = 0;
  const std::string categories = ics_unescape_text(event.categories);
  while (!event.categories.empty() && category_start <= categories.size()) {
    size_t end = categories.find(',', category_start);
    if (end == std::string::npos) end = categories.size();
    if (upper_ascii(categories.substr(category_start, end - category_start)) ==
        upper_ascii(marked_category)) {
      record.mark = "#";
    }
    category_start = end + 1;
  }
  if (event.has_mark_text) {
    record.mark = cp437_text(ics_unescape_text(event.mark_text), replaced, quote);
  }

  // The event as the warnings name it, made only for an event that has one.
  const auto name = [&] {
    return "Termin " + std::to_string(number) + " (Zeile " + std::to_string(event.begin_line) +
           ", \u201E" + utf8_from_cp437(record.entry1.substr(0, 40)) + "\u201C)";
  };
  std::string* const entries[] = {&record.entry2, &record.entry3, &record.entry4};
  for (size_t k = 0; k < lines.size() && k < 3; ++k) *entries[k] = lines[k];
  if (lines.size() > 3) {
    result.warnings.push_back(name() + ": die Beschreibung hat " + std::to_string(lines.size()) +
                              " Zeilen, nur die ersten drei werden übernommen");
  }
  std::string* const all[] = {&record.entry1, &record.entry2, &record.entry3, &record.entry4};
  for (int k = 0; k < 4; ++k) {
    if (all[k]->size() > entry_length) {
      all[k]->resize(entry_length);
      result.warnings.push_back(name() + ": Zeile " + std::to_string(k + 1) + " auf " +
                                std::to_string(entry_length) + " Zeichen gekürzt");
    }
  }
  if (record.mark.size() > mark_length) {
    record.mark.resize(mark_length);
    result.warnings.push_back(name() + ": die Marke auf " + std::to_string(mark_length) +
                              " Zeichen gekürzt");
  }
  if (replaced) {
    result.warnings.push_back(name() +
                              ": Zeichen ohne Gegenstück in Codepage 437 durch ähnliche oder "
                              "\u201E?\u201C ersetzt");
  }
  if (quote) result.warnings.push_back(name() + ": doppelte Anführungszeichen durch ' ersetzt");
  return result;
}

}  // namespace

std::string ics_escape_text(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '\\' || c == ';' || c == ',') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string ics_unescape_text(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    out += next == 'n' || next == 'N' ? '\n' : next;
  }
  return out;
}

std::string ics_fold_line(std::string_view line) {
  std::string out;
  append_folded(out, line);
  return out;
}

std::string ics_uid(const AppointmentRecord& record, int twin) {
  // FNV-1a (64 bits) over the seven texts, each closed by a zero byte so that moving text from
  // one field into the next gives another value.
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  const std::string* const fields[] = {&record.day,    &record.month,  &record.entry1,
                                       &record.entry2, &record.entry3, &record.entry4,
                                       &record.mark};
  for (const std::string* field : fields) {
    for (char c : *field) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 0x100000001B3ULL;
    }
    hash *= 0x100000001B3ULL;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%016llx-%d@zeitplanordnerei",
                static_cast<unsigned long long>(hash), twin);
  return text;
}

bool ics_record_date(const AppointmentRecord& record, int& day, int& month) {
  if (!whole_value(record.day, day) || !whole_value(record.month, month)) return false;
  if (day < 1 || month < 1) return false;
  // The entry form's own date test, in a year that holds 29 February.
  return test_date_in_year(record.day, record.month, 2024);
}

IcsExport ics_export(const std::vector<AppointmentRecord>& records, int first_year,
                     const std::string& dtstamp) {
  IcsExport result;
  std::string& out = result.text;
  add_line(out, "BEGIN:VCALENDAR");
  add_line(out, "VERSION:2.0");
  add_line(out, "PRODID:-//Vallek Software//Zeitplanordnerei 5.0//DE");
  add_line(out, "CALSCALE:GREGORIAN");
  // How many records with the same seven texts came so far, by texts_key.
  std::unordered_map<std::string, int> twins;
  for (size_t i = 0; i < records.size(); ++i) {
    int day = 0, month = 0;
    if (!ics_record_date(records[i], day, month)) {
      result.left_out.push_back(static_cast<int>(i) + 1);
      continue;
    }
    // Records with the same texts have the same date: every earlier twin is counted here.
    const int twin = ++twins[texts_key(records[i])];
    add_event(out, records[i], day, month, first_year, ics_uid(records[i], twin), dtstamp);
  }
  add_line(out, "END:VCALENDAR");
  return result;
}

namespace {

// Why a calendar cannot be read: the line named and the text; no text, no error.
struct ImportError {
  int line = 0;
  std::string message;
};

// Where the reading of a calendar stands: the components begun and not yet ended (outermost
// first) and the event being read.
struct ImportState {
  struct Open {
    std::string name;
    int line;
  };
  std::vector<Open> open;
  EventLines event;
  bool calendar_seen = false;
  ContentLine content;  // the line being read, kept from line to line for its buffers
};

const char* const no_calendar = "keine iCalendar-Datei (BEGIN:VCALENDAR fehlt)";

// BEGIN:value (value in upper case) at line.
ImportError begin_component(ImportState& state, const std::string& value, int line) {
  if (value.empty()) return {line, "BEGIN ohne Namen"};
  if (value == "VCALENDAR" && !state.open.empty()) {
    return {line, "VCALENDAR innerhalb von " + state.open.back().name};
  }
  if (value == "VEVENT") {
    if (state.open.size() != 1) return {line, "VEVENT außerhalb von VCALENDAR"};
    state.event = EventLines{};
    state.event.begin_line = line;
  }
  state.calendar_seen = true;
  state.open.push_back({value, line});
  return {};
}

// The event just ended as a record of result, with what its conversion loses counted; an event
// beyond max_records is only counted as refused.
ImportError add_event_record(const EventLines& event, IcsImport& result) {
  ++result.events;
  if (!event.has_start) return {event.begin_line, "Termin ohne Anfangsdatum (DTSTART)"};
  int day = 0, month = 0, year = 0;
  bool timed = false;
  if (!event_date(event.start, day, month, year, timed)) {
    return {event.start.line,
            "ungültiges Datum in DTSTART: \u201E" + event.start.value.substr(0, 40) + "\u201C"};
  }
  if (static_cast<int>(result.records.size()) == max_records) {
    if (result.refused++ == 0) result.first_refused_line = event.begin_line;
    return {};
  }
  if (timed) ++result.lost_time;
  if (!event.has_rrule) {
    ++result.lost_year;
  } else if (!plain_yearly(event.rrule, day, month)) {
    ++result.lost_recurrence;
  }
  if (event.has_rdate) ++result.lost_recurrence;
  EventResult converted = record_of(event, result.events, day, month);
  result.records.push_back(std::move(converted.record));
  for (std::string& warning : converted.warnings) result.warnings.push_back(warning);
  return {};
}

// END:value (upper case; content.value as written, for the message).
ImportError end_component(ImportState& state, const std::string& value, const ContentLine& content,
                          IcsImport& result) {
  if (value != state.open.back().name) {
    return {content.line, "END:" + content.value +
                              " passt nicht zu BEGIN:" + state.open.back().name + " aus Zeile " +
                              std::to_string(state.open.back().line)};
  }
  state.open.pop_back();
  if (value != "VEVENT") return {};
  return add_event_record(state.event, result);
}

// A property of an event itself; those of its alarms and of other components are not read.
void read_event_property(ImportState& state, const ContentLine& content) {
  if (state.open.size() != 2 || state.open.back().name != "VEVENT") return;
  EventLines& event = state.event;
  const std::string_view name = content.name;
  if (name == "DTSTART" && !event.has_start) {
    event.start = content;
    event.has_start = true;
  } else if (name == "RRULE") {
    event.rrule = event.has_rrule ? "FREQ=MANY" : content.value;
    event.has_rrule = true;
  } else if (name == "RDATE") {
    event.has_rdate = true;
  } else if (name == "SUMMARY") {
    event.summary = content.value;
  } else if (name == "DESCRIPTION") {
    event.description = content.value;
  } else if (name == "CATEGORIES") {
    event.categories += (event.categories.empty() ? "" : ",") + content.value;
  } else if (name == x_day) {
    event.day_text = content.value;
    event.has_day_text = true;
  } else if (name == x_month) {
    event.month_text = content.value;
    event.has_month_text = true;
  } else if (name == x_mark) {
    event.mark_text = content.value;
    event.has_mark_text = true;
  }
}

// One logical line of the calendar at line_number.
ImportError read_calendar_line(ImportState& state, std::string_view text, int line_number,
                               IcsImport& result) {
  ContentLine& content = state.content;
  if (!parse_content_line(text, content)) {
    if (!state.calendar_seen) return {line_number, no_calendar};
    return {line_number, "keine gültige Inhaltszeile (NAME:Wert erwartet)"};
  }
  content.line = line_number;
  // The value in upper case names the component of BEGIN and END; other values stay as they are
  // and need no copy.
  // Compared as a view: names of another length are told apart by their length alone.
  const std::string_view name = content.name;
  const bool component_line = name == "BEGIN" || name == "END";
  const std::string value = component_line ? upper_ascii(content.value) : std::string();
  if (state.open.empty() && !(name == "BEGIN" && value == "VCALENDAR")) {
    if (!state.calendar_seen) return {content.line, no_calendar};
    return {content.line, "Inhalt außerhalb von VCALENDAR"};
  }
  if (name == "BEGIN") return begin_component(state, value, content.line);
  if (name == "END") return end_component(state, value, content, result);
  read_event_property(state, content);
  return {};
}

// The whole calendar into result; the first error ends it.
ImportError read_calendar(std::string_view bytes, IcsImport& result) {
  Unfolder lines = unfolder(bytes);
  std::string_view text;
  int line_number = 0;
  if (!next_logical_line(lines, text, line_number)) return {1, no_calendar};
  ImportState state;
  do {
    ImportError error = read_calendar_line(state, text, line_number, result);
    if (!error.message.empty()) return error;
  } while (next_logical_line(lines, text, line_number));
  if (!state.open.empty()) {
    return {state.open.back().line, "BEGIN:" + state.open.back().name + " wird nicht beendet"};
  }
  return {};
}

}  // namespace

IcsImport ics_import(std::string_view bytes) {
  IcsImport result;
  ImportError error = read_calendar(bytes, result);
  if (!error.message.empty()) {
    result.records.clear();
    result.error = std::move(error.message);
    result.error_line = error.line;
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// One event of a calendar server

namespace {

void add_calendar_head(std::string& out) {
  add_line(out, "BEGIN:VCALENDAR");
  add_line(out, "VERSION:2.0");
  add_line(out, "PRODID:-//Vallek Software//Zeitplanordnerei 5.0//DE");
  add_line(out, "CALSCALE:GREGORIAN");
}

bool same_description(const AppointmentRecord& a, const AppointmentRecord& b) {
  return a.entry2 == b.entry2 && a.entry3 == b.entry3 && a.entry4 == b.entry4;
}

// The values of a CATEGORIES value without "Markiert", joined again; commas escaped as "\,"
// belong to a value.
std::string categories_without_mark(std::string_view value) {
  std::string out, part;
  auto flush = [&] {
    if (upper_ascii(ics_unescape_text(part)) != upper_ascii(marked_category)) {
      if (!out.empty()) out += ',';
      out += part;
    }
    part.clear();
  };
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      part += value[i];
      part += value[++i];
    } else if (value[i] == ',') {
      flush();
    } else {
      part += value[i];
    }
  }
  flush();
  return out;
}

// What an update changes in an event, and what it found of the event's own bookkeeping.
struct EventUpdate {
  const AppointmentRecord& after;
  const std::string& dtstamp;
  bool date_changed = false;
  bool summary_changed = false;
  bool description_changed = false;
  bool mark_changed = false;
  int day = 0, month = 0;
  bool date_ok = false;
  bool has_sequence = false, has_last_modified = false;
  long sequence = 0;
  int year = 0;  // of the old DTSTART
};

// What the record says now, at the end of the event, in place of what was left out.
void add_changed_properties(std::string& out, const EventUpdate& u) {
  const AppointmentRecord& after = u.after;
  add_line(out, "DTSTAMP:", u.dtstamp);
  if (u.has_last_modified) add_line(out, "LAST-MODIFIED:", u.dtstamp);
  if (u.has_sequence) add_line(out, "SEQUENCE:", std::to_string(u.sequence + 1));
  if (u.date_changed && u.date_ok) {
    const int year = u.year < 1583 ? 2000 : u.year;
    char start[16];
    std::snprintf(start, sizeof start, "%04d%02d%02d", series_start_year(u.day, u.month, year),
                  u.month, u.day);
    add_line(out, "DTSTART;VALUE=DATE:", start);
    add_line(out, "DURATION:P1D");
    if (after.day != two_digits(u.day)) {
      add_line(out, std::string(x_day) + ":", utf8_text(after.day));
    }
    if (after.month != two_digits(u.month)) {
      add_line(out, std::string(x_month) + ":", utf8_text(after.month));
    }
  }
  if (u.summary_changed) add_line(out, "SUMMARY:", utf8_text(after.entry1));
  const std::string description = description_of(after);
  if (u.description_changed && !description.empty()) {
    add_line(out, "DESCRIPTION:", ics_escape_text(description));
  }
  if (u.mark_changed && after.mark == "#") add_line(out, "CATEGORIES:", marked_category);
  if (u.mark_changed && !after.mark.empty() && after.mark != "#") {
    add_line(out, std::string(x_mark) + ":", utf8_text(after.mark));
  }
}

// A property of the event itself (its line `text`): kept unless the change replaces it.
void update_property(std::string& out, std::string_view text, const ContentLine& content,
                     EventUpdate& u) {
  const std::string& name = content.name;
  if (name == "DTSTAMP") return;
  if (name == "LAST-MODIFIED") {
    u.has_last_modified = true;
    return;
  }
  if (name == "SEQUENCE") {
    u.has_sequence = true;
    u.sequence = std::strtol(content.value.c_str(), nullptr, 10);
    return;
  }
  if (u.date_changed && name == "DTSTART") {
    // The series keeps its first year (a birthday's year of birth).
    u.year = 0;
    for (size_t k = 0; k < 4 && k < content.value.size(); ++k) {
      if (content.value[k] < '0' || content.value[k] > '9') break;
      u.year = u.year * 10 + (content.value[k] - '0');
    }
    return;
  }
  if (u.date_changed &&
      (name == "DTEND" || name == "DURATION" || name == x_day || name == x_month)) {
    return;
  }
  if (u.summary_changed && name == "SUMMARY") return;
  if (u.description_changed && name == "DESCRIPTION") return;
  if (u.mark_changed && name == x_mark) return;
  if (u.mark_changed && name == "CATEGORIES") {
    const std::string rest = categories_without_mark(content.value);
    if (!rest.empty()) {
      append_folded(out, std::string(text.substr(0, text.size() - content.value.size())) + rest);
    }
    return;
  }
  append_folded(out, text);
}

}  // namespace

std::string ics_event_calendar(const AppointmentRecord& record, const std::string& uid,
                               int first_year, const std::string& dtstamp) {
  std::string out;
  add_calendar_head(out);
  int day = 0, month = 0;
  if (ics_record_date(record, day, month)) {
    add_event(out, record, day, month, first_year, uid, dtstamp);
  }
  add_line(out, "END:VCALENDAR");
  return out;
}

std::string ics_update_event(std::string_view bytes, const AppointmentRecord& before,
                             const AppointmentRecord& after, const std::string& dtstamp) {
  EventUpdate u{after, dtstamp};
  u.date_changed = before.day != after.day || before.month != after.month;
  u.summary_changed = before.entry1 != after.entry1;
  u.description_changed = !same_description(before, after);
  u.mark_changed = before.mark != after.mark;
  u.date_ok = ics_record_date(after, u.day, u.month);

  Unfolder lines = unfolder(bytes);
  std::string out;
  std::string_view text;
  int line_number = 0;
  std::vector<std::string> open;
  bool in_event = false, event_done = false;
  ContentLine content;
  while (next_logical_line(lines, text, line_number)) {
    if (!parse_content_line(text, content)) {
      append_folded(out, text);
      continue;
    }
    const std::string& name = content.name;
    if (name == "BEGIN") {
      open.push_back(upper_ascii(content.value));
      if (open.size() == 2 && open.back() == "VEVENT" && !event_done) in_event = true;
      append_folded(out, text);
    } else if (name == "END") {
      if (in_event && open.size() == 2) {
        add_changed_properties(out, u);
        in_event = false;
        event_done = true;
      }
      if (!open.empty()) open.pop_back();
      append_folded(out, text);
    } else if (in_event && open.size() == 2) {
      update_property(out, text, content, u);
    } else {
      append_folded(out, text);
    }
  }
  return out;
}

std::string ics_event_uid(std::string_view bytes) {
  Unfolder lines = unfolder(bytes);
  std::string_view text;
  int line_number = 0;
  int depth = 0;
  bool in_event = false;
  ContentLine content;
  while (next_logical_line(lines, text, line_number)) {
    if (!parse_content_line(text, content)) continue;
    if (content.name == "BEGIN") {
      ++depth;
      in_event = depth == 2 && upper_ascii(content.value) == "VEVENT";
    } else if (content.name == "END") {
      --depth;
      if (depth < 2) in_event = false;
    } else if (in_event && depth == 2 && content.name == "UID") {
      return content.value;
    }
  }
  return "";
}
