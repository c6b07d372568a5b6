// The state file of a sync: lines of tab-separated fields, "\" escaping tab, line ends and
// itself; a last line "ende" with the number of pairs tells a whole file from a cut-off one.
#include "ics/sync_state.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host_files.h"

namespace {

// The first line of a state file. parse_sync_state compares the whole line with it, so a file that
// begins in any other way counts as damaged.
const char* const magic = "VUREDE-SYNC 1";

// Turns each character that shapes the file into two, so "Tab<tab>here" is written as "Tab\there".
// A written field thus holds no raw tab or line end, and the reader can cut lines and fields first
// and unescape afterwards.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The reverse of escaped. False for a backslash that ends the field or stands before a character
// escaped never writes; `out` then holds only the part read so far.
bool unescaped(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        return false;
    }
  }
  return true;
}

// Keeps empty fields, so an unknown ETag still holds its place and the field counts stay right.
// Even an empty line gives one field, which is why the parser may read fields[0] unchecked.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(
        line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// Takes pointers to spare copies of the strings; they need to live only until the call returns.
void add_fields(std::string& out, const std::vector<const std::string*>& fields) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += '\t';
    out += escaped(*fields[i]);
  }
  out += "\r\n";
}

}  // namespace

std::string sync_state_path(const std::string& data_file) {
  std::filesystem::path path(data_file);
  path.replace_extension(".syn");
  return path.string();
}

std::string format_sync_state(const SyncState& state) {
  std::string out = std::string(magic) + "\r\n";
  const std::string url = "url", token = "token", auth = "auth", pair = "paar", foreign = "fremd";
  add_fields(out, {&url, &state.url});
  add_fields(out, {&token, &state.token});
  add_fields(out, {&auth, &state.auth});
  for (const SyncPair& p : state.pairs) {
    if (p.foreign) {
      add_fields(out, {&foreign, &p.href, &p.etag, &p.uid});
    } else {
      // Eleven fields with the kind: href, ETag, UID and seven texts. The parser checks that count
      // and fills the record by position, so both places must change together.
      const AppointmentRecord& r = p.texts;
      add_fields(out, {&pair, &p.href, &p.etag, &p.uid, &r.day, &r.month, &r.entry1, &r.entry2,
                       &r.entry3, &r.entry4, &r.mark});
    }
  }
  // The count covers both kinds of pair, "paar" and "fremd".
  out += "ende\t" + std::to_string(state.pairs.size()) + "\r\n";
  return out;
}

// Collects into `read` and hands it over only after the end line was seen, so that each early
// return leaves `state` empty.
bool parse_sync_state(const std::string& bytes, SyncState& state) {
  state = SyncState{};
  SyncState read;
  std::istringstream in(bytes);
  std::string line;
  bool first = true, ended = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (ended) return false;  // nothing may follow the end line
    if (first) {
      if (line != magic) return false;
      first = false;
      continue;
    }
    std::vector<std::string> fields = split_tabs(line);
    // Unescaped only after the split: a tab that belongs to a text must not part two fields.
    for (std::string& field : fields) {
      std::string plain;
      if (!unescaped(field, plain)) return false;
      field = plain;
    }
    const std::string& kind = fields[0];
    if (kind == "url" && fields.size() == 2) {
      read.url = fields[1];
    } else if (kind == "token" && fields.size() == 2) {
      read.token = fields[1];
    } else if (kind == "auth" && fields.size() == 2) {
      read.auth = fields[1];
    } else if (kind == "paar" && fields.size() == 11) {
      SyncPair p;
      p.href = fields[1];
      p.etag = fields[2];
      p.uid = fields[3];
      p.texts = {fields[4], fields[5], fields[6], fields[7], fields[8], fields[9], fields[10]};
      read.pairs.push_back(std::move(p));
    } else if (kind == "fremd" && fields.size() == 4) {
      SyncPair p;
      p.href = fields[1];
      p.etag = fields[2];
      p.uid = fields[3];
      p.foreign = true;
      read.pairs.push_back(std::move(p));
    } else if (kind == "ende" && fields.size() == 2) {
      // Compared as text, so the number must be spelled as it is written: "2", not "02".
      if (fields[1] != std::to_string(read.pairs.size())) return false;
      ended = true;
    } else {
      return false;
    }
    // Only "paar" and "fremd" get past the kinds named here, and both have just added a pair, so
    // back() exists. A pair without an href is refused.
    if (kind != "ende" && kind != "url" && kind != "token" && kind != "auth" &&
        read.pairs.back().href.empty()) {
      return false;
    }
  }
  if (!ended) return false;
  state = std::move(read);
  return true;
}

// Relies on the errno that host_read_file leaves behind. Only a file that does not exist is
// missing; any other failure to read counts as damaged.
SyncStateRead read_sync_state(const std::string& path, SyncState& state) {
  state = SyncState{};
  std::string bytes, error;
  if (!host_read_file(path, bytes, error))
    return errno == ENOENT ? SyncStateRead::missing : SyncStateRead::damaged;
  return parse_sync_state(bytes, state) ? SyncStateRead::ok : SyncStateRead::damaged;
}

bool write_sync_state(const std::string& path, const SyncState& state, std::string& problem) {
  const std::filesystem::path where(path);
  // The state holds the token: readable by its owner only.
  constexpr unsigned owner_only = 0600;
  HostStage stage;
  // For plan.syn the staged name begins with "plan.syn.neu-", in the same directory as the state,
  // so the final rename stays within one file system.
  const std::string prefix = where.filename().string() + ".neu-";
  if (const int error = host_stage_open(where.parent_path().string(), prefix, stage); error != 0) {
    problem = "kann " + (where.parent_path() / (prefix + "XXXXXX")).string() +
              " nicht anlegen: " + std::strerror(error);
    return false;
  }
  // EIO stands in when a failed write left errno at 0; otherwise the failure would pass for
  // success and a partly written stage would be committed.
  int error = host_write_all(stage.fd, format_sync_state(state)) ? 0 : (errno != 0 ? errno : EIO);
  if (error != 0)
    host_stage_abandon(stage);
  else
    error = host_stage_commit(stage, path, owner_only);
  if (error != 0) {
    problem = "kann " + path + " nicht schreiben: " + std::strerror(error);
    return false;
  }
  return true;
}
