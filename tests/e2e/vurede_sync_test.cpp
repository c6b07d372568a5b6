// vurede-ics sync against a real Radicale: each test starts its own server on 127.0.0.1 (a free
// port, a fresh storage, htpasswd users) and kills its process group at the end whatever
// happens. The rules run as a table of steps, each checking the book's bytes and the
// collection's events exactly; a second client changes the collection between the syncs with
// plain HTTP requests; a small proxy in front of the server counts the requests and injects
// faults (503, cut answers, garbage, another client's change just before a request).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/vurede_support.h"

namespace {

using vurede_e2e::Outcome;
namespace fs = std::filesystem;
using vurede_e2e::read_file;
using vurede_e2e::write_file;

// Starts argv with `env` added, in `cwd`, output to files; the pid is returned.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const fs::path& cwd, const fs::path& out, const fs::path& err) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    dup2(e, 2);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    for (const std::string& variable : env) putenv(const_cast<char*>(variable.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

int wait_status(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Outcome run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const fs::path& cwd) {
  // Named for each run: the proxy's hook runs the second client during a sync.
  static std::atomic<int> runs{0};
  const std::string number = std::to_string(++runs);
  const fs::path out = cwd / (".run" + number + ".out"), err = cwd / (".run" + number + ".err");
  Outcome outcome;
  outcome.status = wait_status(spawn(argv, env, cwd, out, err));
  outcome.out = read_file(out);
  outcome.err = read_file(err);
  fs::remove(out);
  fs::remove(err);
  return outcome;
}

int free_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

int connect_to(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The body of an MKCOL that makes a calendar collection (RFC 5689).
const char* const mkcol_calendar =
    "<?xml version=\"1.0\"?><D:mkcol xmlns:D=\"DAV:\" "
    "xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:set><D:prop><D:resourcetype>"
    "<D:collection/><C:calendar/></D:resourcetype></D:prop></D:set></D:mkcol>";

// A request of the second client (curl as user anna); the HTTP status. `scratch` holds the body
// for the length of the request; `insecure` takes any certificate.
int http_request(const std::string& url, const std::string& method, const std::string& body,
                 const std::vector<std::string>& headers, const fs::path& scratch,
                 bool insecure = false) {
  static std::atomic<int> bodies{0};
  const fs::path body_file = scratch / (".body" + std::to_string(++bodies));
  write_file(body_file, body);
  std::vector<std::string> argv = {"curl", "-s",          "-o", "/dev/null", "-w", "%{http_code}",
                                   "-u",   "anna:geheim", "-X", method,      "-g"};
  if (insecure) argv.push_back("-k");
  for (const std::string& header : headers) {
    argv.push_back("-H");
    argv.push_back(header);
  }
  if (!body.empty()) {
    argv.push_back("--data-binary");
    argv.push_back("@" + body_file.string());
  }
  argv.push_back(url);
  const Outcome outcome = run(argv, {}, scratch);
  fs::remove(body_file);
  return std::atoi(outcome.out.c_str());
}

// The server: Radicale in a process group of its own, which dies with the test process too.
struct Radicale {
  pid_t group = -1;
  int port = 0;
  fs::path root;

  // With `tls`, the server answers HTTPS only, with a certificate of its own (cert.pem).
  void start(const fs::path& directory, bool tls = false) {
    root = directory / "radicale";
    fs::create_directories(root / "storage");
    write_file(root / "users", "anna:geheim\n");
    port = free_port();
    std::string server_tls;
    if (tls) {
      const std::string made =
          "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
          "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
          (root / "key.pem").string() + "' -out '" + (root / "cert.pem").string() +
          "' >/dev/null 2>&1";
      ASSERT_EQ(std::system(made.c_str()), 0);
      server_tls = "ssl = True\ncertificate = " + (root / "cert.pem").string() +
                   "\nkey = " + (root / "key.pem").string() + "\n";
    }
    write_file(root / "config",
               "[server]\n" + server_tls + "hosts = 127.0.0.1:" + std::to_string(port) +
                   "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " + (root / "users").string() +
                   "\nhtpasswd_encryption = plain\n[storage]\nfilesystem_folder = " +
                   (root / "storage").string() + "\n[logging]\nlevel = warning\n");
    group = fork();
    if (group == 0) {
      setpgid(0, 0);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int log = open((root / "log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(log, 1);
      dup2(log, 2);
      execlp("radicale", "radicale", "--config", (root / "config").c_str(), nullptr);
      _exit(127);
    }
    setpgid(group, group);
    for (int k = 0; k < 200; ++k) {
      const int fd = connect_to(port);
      if (fd >= 0) {
        close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    FAIL() << "Radicale did not start: " << read_file(root / "log");
  }

  void stop() {
    if (group <= 0) return;
    kill(-group, SIGKILL);
    waitpid(group, nullptr, 0);
    group = -1;
  }

  ~Radicale() { stop(); }
};

enum class Fault { none, refuse_503, cut_answer, garbage, silence };

// A proxy before the server: one request per connection (Radicale answers HTTP/1.0 and closes),
// each counted, each passed on or answered with a fault that `decide` picks.
struct Proxy {
  int port = 0;
  int upstream = 0;
  int listener = -1;
  std::thread thread;
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  std::vector<std::string> requests;  // request lines
  std::function<Fault(int number, const std::string& head)> decide;

  void start(int upstream_port) {
    upstream = upstream_port;
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    listen(listener, 64);
    thread = std::thread([this] { serve(); });
  }

  void stop() {
    if (listener < 0) return;
    stopping = true;
    thread.join();
    close(listener);
    listener = -1;
  }

  int count() {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(requests.size());
  }

  void serve() {
    while (!stopping) {
      pollfd p{listener, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      handle(client);
      close(client);
    }
  }

  static bool read_request(int fd, std::string& request) {
    char buffer[65536];
    size_t header_end = std::string::npos, need = 0;
    for (;;) {
      if (header_end != std::string::npos && request.size() >= need) return true;
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return false;
      request.append(buffer, static_cast<size_t>(n));
      if (header_end == std::string::npos) {
        header_end = request.find("\r\n\r\n");
        if (header_end == std::string::npos) continue;
        size_t length = 0;
        std::string lower = request.substr(0, header_end);
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        const size_t at = lower.find("content-length:");
        if (at != std::string::npos) length = std::stoul(lower.substr(at + 15));
        need = header_end + 4 + length;
      }
    }
  }

  static void write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }

  void handle(int client) {
    std::string request;
    if (!read_request(client, request)) return;
    const std::string head = request.substr(0, request.find("\r\n\r\n"));
    int number = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      requests.push_back(head.substr(0, head.find("\r\n")));
      number = static_cast<int>(requests.size());
    }
    const Fault fault = decide ? decide(number, head) : Fault::none;
    if (fault == Fault::refuse_503) {
      write_all(client,
                "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                "Connection: close\r\n\r\n");
      return;
    }
    if (fault == Fault::garbage) {
      const std::string body = "<?xml version=\"1.0\"?><multistatus xmlns=\"DAV:\"><response>";
      write_all(client,
                "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\n"
                "Content-Length: " +
                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
      return;
    }
    if (fault == Fault::silence) {
      std::this_thread::sleep_for(std::chrono::seconds(3));
      return;
    }
    const int server = connect_to(upstream);
    if (server < 0) return;
    write_all(server, request);
    std::string answer;
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(server, buffer, sizeof buffer);
      if (n <= 0) break;
      answer.append(buffer, static_cast<size_t>(n));
    }
    close(server);
    if (fault == Fault::cut_answer) answer.resize(answer.size() / 2);
    write_all(client, answer);
  }
};

// One data-file record as the program writes it, from "DD.MM|entry1|entry2|mark".
std::string record_bytes(const std::string& row) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t bar = row.find('|', start);
    parts.push_back(row.substr(start, bar == std::string::npos ? bar : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  parts.resize(4);
  return cp437("\"" + parts[0].substr(0, 2) + "\",\"" + parts[0].substr(3, 2) + "\",\"" + parts[1] +
               "\",\"" + parts[2] + "\",\"\",\"\"\r\n\"" + parts[3] + "\"\r\n");
}

std::string book_bytes(const std::vector<std::string>& records) {
  std::string bytes;
  for (const std::string& row : records) bytes += record_bytes(row);
  return bytes;
}

std::string ics_event(const std::string& uid, const std::string& start, const std::string& summary,
                      const std::string& description = "", bool yearly = true) {
  std::string text =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Zweiter Client//DE\r\n"
      "BEGIN:VEVENT\r\nUID:" +
      uid + "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART" + (start.size() == 8 ? ";VALUE=DATE:" : ":") +
      start + "\r\n";
  if (yearly) text += "RRULE:FREQ=YEARLY\r\n";
  text += "SUMMARY:" + summary + "\r\n";
  if (!description.empty()) text += "DESCRIPTION:" + description + "\r\n";
  text +=
      "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Erinnerung\r\nTRIGGER:-P1D\r\n"
      "END:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  return text;
}

// The value of the first property `name` of the event in `text` (the VEVENT's, not its alarm's).
std::string property(const std::string& text, const std::string& name) {
  std::string unfolded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 3, "\r\n ") == 0) {
      i += 2;
      continue;
    }
    unfolded += text[i];
  }
  const size_t event = unfolded.find("BEGIN:VEVENT");
  const size_t alarm = unfolded.find("BEGIN:VALARM");
  size_t at = unfolded.find("\n" + name, event);
  while (at != std::string::npos && at > alarm && alarm != std::string::npos &&
         at < unfolded.find("END:VALARM")) {
    at = unfolded.find("\n" + name, at + 1);
  }
  if (at == std::string::npos) return "";
  const size_t colon = unfolded.find(':', at);
  const size_t end = unfolded.find("\r\n", colon);
  return unfolded.substr(colon + 1, end - colon - 1);
}

class SyncTest : public ::testing::Test {
 protected:
  fs::path directory;
  Radicale radicale;
  Proxy proxy;
  std::string collection = "/anna/kalender/";  // as the second client asks for it
  std::string folder = "anna/kalender";        // where Radicale stores it

  void SetUp() override {
    char pattern[] = "/tmp/vurede-sync-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = fs::canonical(pattern);
    fs::create_directories(directory / "home");
    radicale.start(directory);
    proxy.start(radicale.port);
  }

  void TearDown() override {
    proxy.stop();
    radicale.stop();
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }

  std::string server_url(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(radicale.port) + path;
  }

  std::string url() { return "http://127.0.0.1:" + std::to_string(proxy.port) + collection; }

  // A request of the second client, straight to the server; the HTTP status.
  int client(const std::string& method, const std::string& path, const std::string& body = "",
             const std::vector<std::string>& headers = {}) {
    return http_request(server_url(path), method, body, headers, directory);
  }

  void make_calendar(const std::string& path) {
    ASSERT_EQ(client("MKCOL", path, mkcol_calendar, {"Content-Type: application/xml"}), 201);
  }

  void put_event(const std::string& name, const std::string& text) {
    const int status = client("PUT", collection + name, text, {"Content-Type: text/calendar"});
    ASSERT_TRUE(status == 201 || status == 204) << name << ": " << status;
  }

  // The collection's events as Radicale stores them, one line each, sorted: the start without
  // its year ("1205", "0110T100000"), the summary and the description.
  std::vector<std::string> server_events() {
    std::vector<std::string> lines;
    for (const auto& entry : fs::directory_iterator(stored())) {
      if (entry.path().extension() != ".ics") continue;
      const std::string text = read_file(entry.path());
      const std::string start = property(text, "DTSTART");
      std::string line = start.substr(4) + " " + property(text, "SUMMARY");
      const std::string description = property(text, "DESCRIPTION");
      if (!description.empty()) line += "/" + description;
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  fs::path stored() { return radicale.root / "storage" / "collection-root" / folder; }

  // The stored file of the event whose summary is `summary`.
  fs::path event_file(const std::string& summary) {
    for (const auto& entry : fs::directory_iterator(stored())) {
      if (entry.path().extension() == ".ics" &&
          property(read_file(entry.path()), "SUMMARY") == summary) {
        return entry.path();
      }
    }
    return {};
  }

  std::vector<std::string> env() {
    return {"HOME=" + (directory / "home").string(), "VUREDE_PASSWORT=geheim", "LANG=C.UTF-8",
            "TZ=Europe/Berlin"};
  }

  Outcome sync(const std::vector<std::string>& extra = {}, bool with_url = true) {
    return sync_to(with_url ? url() : "", extra);
  }

  Outcome sync_to(const std::string& address, const std::vector<std::string>& extra = {},
                  const std::vector<std::string>& more_env = {}) {
    std::vector<std::string> argv = {pty_built_program("programs/vurede-ics"), "sync",
                                     "termine.dat"};
    if (!address.empty()) argv.push_back(address);
    argv.push_back("--benutzer");
    argv.push_back("anna");
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::vector<std::string> variables = env();
    variables.insert(variables.end(), more_env.begin(), more_env.end());
    return run(argv, variables, directory);
  }

  fs::path data_file() { return directory / "termine.dat"; }
};

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

struct Step {
  const char* name;
  std::function<void(SyncTest&)> change;  // what the user and the other client do first
  int status;
  std::vector<std::string> book;    // the book after the sync, "DD.MM|entry1|entry2|mark"
  std::vector<std::string> server;  // the collection after it, as server_events() gives it
  std::string output;               // a text of the output, "" for none
};

class SyncRules : public SyncTest {
 public:
  void write_book(const std::vector<std::string>& records) {
    write_file(data_file(), book_bytes(records));
  }
  void put(const std::string& name, const std::string& text) { put_event(name, text); }
  int request(const std::string& method, const std::string& path) {
    return client(method, collection + path);
  }
  Proxy& the_proxy() { return proxy; }
  fs::path file_of(const std::string& summary) { return event_file(summary); }
};

TEST_F(SyncRules, EachRuleAsAStep) {
  make_calendar(collection);
  put_event("anna.ics", ics_event("anna-1", "19801205", "Anna Geburtstag", "Tel 0123"));
  put_event("bert.ics", ics_event("bert-1", "20001224", "Heiligabend"));
  put_event("meeting.ics", ics_event("m-1", "20270110T100000", "Besprechung", "", false));
  put_event("einmal.ics", ics_event("e-1", "20270301", "Einmalig", "", false));
  write_book({"24.12|Heiligabend", "01.01|Neujahr"});
  fs::path neujahr_file;
  std::string neujahr_uid;

  const Step steps[] = {
      {"1 first sync: the union, the same item paired, what the book cannot hold counted",
       [](SyncTest&) {},
       0,
       {"24.12|Heiligabend", "01.01|Neujahr", "05.12|Anna Geburtstag|Tel 0123"},
       {"0101 Neujahr", "0110T100000 Besprechung", "0301 Einmalig", "1205 Anna Geburtstag/Tel 0123",
        "1224 Heiligabend"},
       "2 Termine mit Uhrzeit, Jahr oder anderer Wiederholung"},
      {"2 the book: a record edited in place, one added, one deleted",
       [&](SyncTest& t) {
         auto& self = static_cast<SyncRules&>(t);
         neujahr_file = self.file_of("Neujahr");
         neujahr_uid = property(read_file(neujahr_file), "UID");
         self.write_book(
             {"01.01|Neujahr|Sekt kalt", "05.12|Anna Geburtstag|Tel 0123", "14.02|Dora"});
       },
       0,
       {"01.01|Neujahr|Sekt kalt", "05.12|Anna Geburtstag|Tel 0123", "14.02|Dora"},
       {"0101 Neujahr/Sekt kalt", "0110T100000 Besprechung", "0214 Dora", "0301 Einmalig",
        "1205 Anna Geburtstag/Tel 0123"},
       "auf dem Server 1 neu, 1 geändert, 1 gelöscht"},
      {"3 the other client: one changed, one deleted, one added",
       [&](SyncTest& t) {
         auto& self = static_cast<SyncRules&>(t);
         // The edit kept the event: same file, same UID, the alarm still on it.
         EXPECT_EQ(self.file_of("Neujahr"), neujahr_file);
         EXPECT_EQ(property(read_file(neujahr_file), "UID"), neujahr_uid);
         self.put("anna.ics", ics_event("anna-1", "19801205", "Anna Geburtstag", "Tel 0456"));
         EXPECT_EQ(self.request("DELETE", neujahr_file.filename().string()), 200);
         self.put("emil.ics", ics_event("emil-1", "19900707", "Emil"));
       },
       0,
       {"05.12|Anna Geburtstag|Tel 0456", "14.02|Dora", "07.07|Emil"},
       {"0110T100000 Besprechung", "0214 Dora", "0301 Einmalig", "0707 Emil",
        "1205 Anna Geburtstag/Tel 0456"},
       "im Buch 1 neu, 1 geändert, 1 gelöscht"},
      {"4 both changed the same item: both kept, a conflict",
       [](SyncTest& t) {
         auto& self = static_cast<SyncRules&>(t);
         self.write_book({"05.12|Anna Geburtstag|Tel 0999", "14.02|Dora", "07.07|Emil"});
         self.put("anna.ics", ics_event("anna-1", "19801205", "Anna Geburtstag", "Tel 0777"));
       },
       1,
       {"05.12|Anna Geburtstag|Tel 0999", "05.12|Anna Geburtstag|Tel 0777", "14.02|Dora",
        "07.07|Emil"},
       {"0110T100000 Besprechung", "0214 Dora", "0301 Einmalig", "0707 Emil",
        "1205 Anna Geburtstag/Tel 0777", "1205 Anna Geburtstag/Tel 0999"},
       "Konflikt"},
      {"6 an emptied book stops the sync before anything changes",
       [](SyncTest& t) { static_cast<SyncRules&>(t).write_book({}); },
       2,
       {},
       {"0110T100000 Besprechung", "0214 Dora", "0301 Einmalig", "0707 Emil",
        "1205 Anna Geburtstag/Tel 0777", "1205 Anna Geburtstag/Tel 0999"},
       "--loeschen-erlauben"},
      {"8 nothing changed on either side: one request",
       [](SyncTest& t) {
         auto& self = static_cast<SyncRules&>(t);
         self.write_book({"05.12|Anna Geburtstag|Tel 0999", "05.12|Anna Geburtstag|Tel 0777",
                          "14.02|Dora", "07.07|Emil"});
         // A sync after the last one's own changes takes them in, then one request remains.
         self.the_proxy().requests.clear();
       },
       0,
       {"05.12|Anna Geburtstag|Tel 0999", "05.12|Anna Geburtstag|Tel 0777", "14.02|Dora",
        "07.07|Emil"},
       {"0110T100000 Besprechung", "0214 Dora", "0301 Einmalig", "0707 Emil",
        "1205 Anna Geburtstag/Tel 0777", "1205 Anna Geburtstag/Tel 0999"},
       "auf dem Server 0 neu, 0 geändert, 0 gelöscht"},
      {"7 another client's change just before the request: read again, both kept",
       [](SyncTest& t) {
         auto& self = static_cast<SyncRules&>(t);
         EXPECT_EQ(self.the_proxy().count(), 1) << joined(self.the_proxy().requests);
         self.write_book({"05.12|Anna Geburtstag|Tel 0999", "05.12|Anna Geburtstag|Tel 0777",
                          "14.02|Dora|neu", "07.07|Emil"});
         self.the_proxy().decide = [&self](int, const std::string& head) {
           if (head.rfind("PUT", 0) == 0 && head.find("If-Match") != std::string::npos) {
             const fs::path file = self.file_of("Dora");
             self.put(file.filename().string(),
                      ics_event(property(read_file(file), "UID"), "20000214", "Dora", "anders"));
             self.the_proxy().decide = nullptr;
           }
           return Fault::none;
         };
       },
       1,
       {"05.12|Anna Geburtstag|Tel 0999", "05.12|Anna Geburtstag|Tel 0777", "14.02|Dora|neu",
        "14.02|Dora|anders", "07.07|Emil"},
       {"0110T100000 Besprechung", "0214 Dora/anders", "0214 Dora/neu", "0301 Einmalig",
        "0707 Emil", "1205 Anna Geburtstag/Tel 0777", "1205 Anna Geburtstag/Tel 0999"},
       "Konflikt"},
  };
  for (const Step& step : steps) {
    step.change(*this);
    const Outcome outcome = sync();
    EXPECT_EQ(outcome.status, step.status) << step.name << "\n" << outcome.out << outcome.err;
    EXPECT_EQ(read_file(data_file()), book_bytes(step.book)) << step.name;
    EXPECT_EQ(joined(server_events()), joined(step.server)) << step.name;
    EXPECT_NE((outcome.out + outcome.err).find(step.output), std::string::npos)
        << step.name << "\n[" << outcome.out << "][" << outcome.err << "]";
  }
}

TEST_F(SyncTest, UrlsAndHrefsWithAtBlanksUmlautsAndARenamingServer) {
  collection = "/anna/Kalender%20von%20anna%40example.com%20%C3%A4%C3%B6/";
  folder = "anna/Kalender von anna@example.com \u00e4\u00f6";
  make_calendar(collection);
  put_event("Geb%C3%BCrtstag%20Anna%40home.ics",
            ics_event("anna-1", "19801205", "Anna Geburtstag", "Tel 0123"));
  write_file(data_file(), book_bytes({"24.12|Heiligabend"}));
  // The URL as a user types it: "@", blanks and umlauts unencoded.
  const std::string typed = "http://127.0.0.1:" + std::to_string(proxy.port) +
                            "/anna/Kalender von anna@example.com \u00e4\u00f6/";
  Outcome outcome = sync_to(typed);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(read_file(data_file()),
            book_bytes({"24.12|Heiligabend", "05.12|Anna Geburtstag|Tel 0123"}));
  EXPECT_EQ(joined(server_events()), joined({"1205 Anna Geburtstag/Tel 0123", "1224 Heiligabend"}));

  // An edit reaches the event under its encoded href; the URL now comes from the state.
  write_file(data_file(), book_bytes({"24.12|Heiligabend", "05.12|Anna Geburtstag|Tel 0456"}));
  outcome = sync_to("");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(property(read_file(stored() / "Geb\u00fcrtstag Anna@home.ics"), "DESCRIPTION"),
            "Tel 0456");

  // The server (or a client) moves the event to another name, UID and all: found again, neither
  // deleted nor doubled, and the next edit goes to the new name.
  const std::string text = read_file(stored() / "Geb\u00fcrtstag Anna@home.ics");
  ASSERT_EQ(client("DELETE", collection + "Geb%C3%BCrtstag%20Anna%40home.ics"), 200);
  put_event("umbenannt%20%C3%BC.ics", text);
  outcome = sync_to("");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(read_file(data_file()),
            book_bytes({"24.12|Heiligabend", "05.12|Anna Geburtstag|Tel 0456"}));
  EXPECT_EQ(joined(server_events()), joined({"1205 Anna Geburtstag/Tel 0456", "1224 Heiligabend"}));
  write_file(data_file(), book_bytes({"24.12|Heiligabend", "05.12|Anna Geburtstag|Tel 0789"}));
  outcome = sync_to("");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(property(read_file(stored() / "umbenannt \u00fc.ics"), "DESCRIPTION"), "Tel 0789");
  EXPECT_EQ(joined(server_events()), joined({"1205 Anna Geburtstag/Tel 0789", "1224 Heiligabend"}));
}

TEST_F(SyncTest, EachFailureIsOneGermanLineAndChangesNothing) {
  make_calendar(collection);
  put_event("anna.ics", ics_event("anna-1", "19801205", "Anna Geburtstag"));
  const std::string book = book_bytes({"24.12|Heiligabend"});
  const std::string port = std::to_string(proxy.port);
  struct Case {
    const char* name;
    std::string url;
    std::vector<std::string> env;
    Fault first_answer;
    std::string says;
  } cases[] = {
      {"wrong password",
       url(),
       {"VUREDE_PASSWORT=falsch"},
       Fault::none,
       "Anmeldung abgelehnt (HTTP 401)"},
      {"not a calendar",
       "http://127.0.0.1:" + port + "/anna/",
       {},
       Fault::none,
       "keine Kalendersammlung"},
      {"no such collection",
       "http://127.0.0.1:" + port + "/anna/nichts/",
       {},
       Fault::none,
       "gibt es auf dem Server nicht"},
      {"unreachable",
       "http://127.0.0.1:" + std::to_string(free_port()) + "/anna/kalender/",
       {},
       Fault::none,
       "nicht erreichbar"},
      {"TLS to a server without it",
       "https://127.0.0.1:" + std::to_string(radicale.port) + "/anna/kalender/",
       {},
       Fault::none,
       "TLS-Fehler"},
      {"malformed answer", url(), {}, Fault::garbage, "unverständliche Antwort"},
      {"server failure", url(), {}, Fault::refuse_503, "HTTP 503"},
      {"answer cut off", url(), {}, Fault::cut_answer, ""},
      {"plain HTTP to another host",
       "http://192.0.2.1/anna/kalender/",
       {},
       Fault::none,
       "unverschlüsseltes HTTP nur zu diesem Rechner"},
      {"credentials in the URL",
       "http://anna:geheim@127.0.0.1:" + port + "/anna/kalender/",
       {},
       Fault::none,
       "Anmeldedaten"},
  };
  for (const Case& c : cases) {
    write_file(data_file(), book);
    const Fault fault = c.first_answer;
    proxy.decide = [fault](int number, const std::string&) {
      return number == 1 ? fault : Fault::none;
    };
    proxy.requests.clear();
    const Outcome outcome = sync_to(c.url, {}, c.env);
    EXPECT_EQ(outcome.status, 2) << c.name;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1)
        << c.name << ": " << outcome.err;
    EXPECT_NE(outcome.err.find(c.says), std::string::npos) << c.name << ": " << outcome.err;
    EXPECT_EQ(read_file(data_file()), book) << c.name;
    EXPECT_FALSE(fs::exists(directory / "termine.syn")) << c.name;
    EXPECT_EQ(joined(server_events()), joined({"1205 Anna Geburtstag"})) << c.name;
  }
}

TEST(SyncTls, TheServersCertificateIsCheckedAndCaDateiTrustsItsOwn) {
  char pattern[] = "/tmp/vurede-sync-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path directory = fs::canonical(pattern);
  Radicale radicale;
  radicale.start(directory, true);
  const std::string url = "https://127.0.0.1:" + std::to_string(radicale.port) + "/anna/kalender/";
  const std::vector<std::string> env = {"VUREDE_PASSWORT=geheim", "LANG=C.UTF-8",
                                        "HOME=" + directory.string()};
  EXPECT_EQ(http_request(url, "MKCOL", mkcol_calendar, {"Content-Type: application/xml"}, directory,
                         true),
            201);
  write_file(directory / "termine.dat", book_bytes({"24.12|Heiligabend"}));
  const std::string ics = pty_built_program("programs/vurede-ics");
  Outcome outcome = run({ics, "sync", "termine.dat", url, "--benutzer", "anna"}, env, directory);
  EXPECT_EQ(outcome.status, 2) << outcome.err;
  EXPECT_NE(outcome.err.find("TLS-Fehler"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("--ca-datei"), std::string::npos) << outcome.err;
  EXPECT_FALSE(fs::exists(directory / "termine.syn"));
  outcome = run({ics, "sync", "termine.dat", url, "--benutzer", "anna", "--ca-datei",
                 (radicale.root / "cert.pem").string()},
                env, directory);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(fs::exists(directory / "termine.syn"));
  radicale.stop();
  std::error_code ignored;
  fs::remove_all(directory, ignored);
}

TEST_F(SyncTest, CredentialsFromNetrcOrAFileAndNeverFromTheCommandLine) {
  make_calendar(collection);
  write_file(data_file(), book_bytes({"24.12|Heiligabend"}));
  const std::string ics = pty_built_program("programs/vurede-ics");
  const std::vector<std::string> no_password = {"HOME=" + (directory / "home").string(),
                                                "LANG=C.UTF-8"};
  // A password on the command line is refused before anything is read or sent.
  Outcome outcome =
      run({ics, "sync", "termine.dat", url(), "--passwort", "geheim"}, no_password, directory);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("nie auf der Befehlszeile"), std::string::npos) << outcome.err;
  EXPECT_EQ(proxy.count(), 0);
  // --benutzer without a password file or the variable: refused.
  outcome = run({ics, "sync", "termine.dat", url(), "--benutzer", "anna"}, no_password, directory);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("VUREDE_PASSWORT"), std::string::npos) << outcome.err;
  // The first line of --passwort-datei.
  write_file(directory / "passwort", "geheim\nnoch etwas\n");
  outcome =
      run({ics, "sync", "termine.dat", url(), "--benutzer", "anna", "--passwort-datei", "passwort"},
          no_password, directory);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // ~/.netrc, the standard place, without --benutzer.
  write_file(directory / "home" / ".netrc", "machine 127.0.0.1 login anna password geheim\n");
  write_file(data_file(), book_bytes({"24.12|Heiligabend", "01.01|Neujahr"}));
  outcome = run({ics, "sync", "termine.dat"}, no_password, directory);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(joined(server_events()), joined({"0101 Neujahr", "1224 Heiligabend"}));
}

// The two programs on one file: a vurede that loaded the book before a sync changed it asks
// before it saves over the synced file.
class SyncBesideVurede : public vurede_e2e::VuredeTest {};

TEST_F(SyncBesideVurede, ARunningVuredeAsksBeforeItSavesOverTheSyncedBook) {
  Radicale radicale;
  radicale.start(directory);
  const std::string url = "http://127.0.0.1:" + std::to_string(radicale.port) + "/anna/kalender/";
  ASSERT_EQ(
      http_request(url, "MKCOL", mkcol_calendar, {"Content-Type: application/xml"}, directory),
      201);
  ASSERT_EQ(
      http_request(url + "anna.ics", "PUT", ics_event("anna-1", "19801205", "Anna Geburtstag"),
                   {"Content-Type: text/calendar"}, directory),
      201);
  write_file(directory / "termine.dat", book_bytes({"24.12|Heiligabend"}));
  start();
  load_data("C:\\TERMINE.DAT", 1);
  const Outcome outcome = run(
      {pty_built_program("programs/vurede-ics"), "sync", "termine.dat", url, "--benutzer", "anna"},
      {"VUREDE_PASSWORT=geheim", "HOME=" + directory.string()}, directory);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string synced = book_bytes({"24.12|Heiligabend", "05.12|Anna Geburtstag"});
  ASSERT_EQ(read_file(directory / "termine.dat"), synced);
  keys({"F4"});
  ASSERT_TRUE(wait_shows(" Daten speichern : ")) << dump();
  keys({"Return"});
  ASSERT_TRUE(wait_shows(" { Datei inzwischen verändert ! } ")) << dump();
  keys({"Return"});  // " Nein " comes first
  ASSERT_TRUE(wait_shows(" Programm - Info ")) << dump();
  EXPECT_EQ(read_file(directory / "termine.dat"), synced) << "the sync's book is kept";
}

// A book of `count` records, each its own item.
std::vector<std::string> numbered_book(int count) {
  std::vector<std::string> records;
  for (int i = 0; i < count; ++i) {
    char date[8];
    std::snprintf(date, sizeof date, "%02d.%02d", i % 28 + 1, i % 12 + 1);
    records.push_back(std::string(date) + "|Termin " + std::to_string(i) + "|Zeile zwei");
  }
  return records;
}

std::vector<std::string> events_of(const std::vector<std::string>& records) {
  std::vector<std::string> lines;
  for (const std::string& row : records) {
    const size_t bar = row.find('|');
    const std::string rest = row.substr(bar + 1);
    lines.push_back(row.substr(3, 2) + row.substr(0, 2) + " " + rest.substr(0, rest.find('|')) +
                    "/" + rest.substr(rest.find('|') + 1));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST_F(SyncTest, FaultsInTheMiddleAreMadeGoodByTheNextSync) {
  make_calendar(collection);
  // Half of the items on each side, so that the first sync reads and writes.
  const std::vector<std::string> all = numbered_book(40);
  const std::vector<std::string> mine(all.begin(), all.begin() + 20);
  const std::vector<std::string> theirs(all.begin() + 20, all.end());
  for (size_t i = 0; i < theirs.size(); ++i) {
    const std::string& row = theirs[i];
    const std::string rest = row.substr(row.find('|') + 1);
    put_event("t" + std::to_string(i) + ".ics",
              ics_event("t-" + std::to_string(i), "2000" + row.substr(3, 2) + row.substr(0, 2),
                        rest.substr(0, rest.find('|')), "Zeile zwei"));
  }
  write_file(data_file(), book_bytes(mine));
  // The server's new events join the book in the order of the year.
  std::vector<std::string> joining = theirs;
  std::stable_sort(joining.begin(), joining.end(), [](const std::string& a, const std::string& b) {
    return a.substr(3, 2) + a.substr(0, 2) < b.substr(3, 2) + b.substr(0, 2);
  });
  std::vector<std::string> union_book = mine;
  union_book.insert(union_book.end(), joining.begin(), joining.end());
  struct Case {
    const char* name;
    int request;
    Fault fault;
  } cases[] = {
      {"503 in the middle of the requests", 8, Fault::refuse_503},
      {"the listing's answer cut off in the middle", 1, Fault::cut_answer},
      {"the server gone after two more requests", 3, Fault::silence},
  };
  for (const Case& c : cases) {
    const int at = c.request;
    const Fault fault = c.fault;
    proxy.decide = [at, fault](int number, const std::string&) {
      if (fault == Fault::silence) return number >= at ? Fault::refuse_503 : Fault::none;
      return number == at ? fault : Fault::none;
    };
    proxy.requests.clear();
    const Outcome broken = sync();
    EXPECT_EQ(broken.status, 2) << c.name << "\n" << broken.out << broken.err;
    proxy.decide = nullptr;
  }
  const Outcome outcome = sync();
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(read_file(data_file()), book_bytes(union_book));
  EXPECT_EQ(joined(server_events()), joined(events_of(all)));
}

TEST_F(SyncTest, KilledAtAnyMomentTheNextSyncEndsInTheExactUnion) {
  const std::vector<std::string> records = numbered_book(366);
  const std::string book = book_bytes(records);
  for (int delay : {150, 700, 2500}) {
    // A fresh collection and no state: each round is a first sync.
    client("DELETE", collection);
    make_calendar(collection);
    fs::remove(directory / "termine.syn");
    write_file(data_file(), book);
    const pid_t pid = spawn({pty_built_program("programs/vurede-ics"), "sync", "termine.dat", url(),
                             "--benutzer", "anna"},
                            env(), directory, directory / "killed.out", directory / "killed.err");
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    kill(pid, SIGKILL);
    wait_status(pid);
    const Outcome outcome = sync();
    EXPECT_EQ(outcome.status, 0) << delay << " ms: " << outcome.err;
    EXPECT_EQ(read_file(data_file()), book) << delay << " ms";
    EXPECT_EQ(joined(server_events()), joined(events_of(records))) << delay << " ms";
  }
}

}  // namespace
