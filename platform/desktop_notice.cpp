// A notice on the desktop through the freedesktop notification service on the session bus.
// libsystemd (sd-bus) is loaded at the first notice rather than linked: the main program starts
// far more often than it sends notices. Every call runs against one deadline of its own, since
// sd-bus would otherwise wait up to 25 seconds for a reply (and longer while authenticating).
// No state.
#include "platform/desktop_notice.h"

#include <cstdint>
#include <ctime>
#include <string>

#include <systemd/sd-bus.h>

#include "platform/shared_library.h"

namespace {

const char* const service = "org.freedesktop.Notifications";
const char* const object = "/org/freedesktop/Notifications";

struct SdBus {
  decltype(&sd_bus_open_user) open_user;
  decltype(&sd_bus_call_method_async) call_method_async;
  decltype(&sd_bus_process) process;
  decltype(&sd_bus_wait) wait;
  decltype(&sd_bus_message_is_method_error) is_method_error;
  decltype(&sd_bus_message_enter_container) enter_container;
  decltype(&sd_bus_message_read) read;
  decltype(&sd_bus_close) close;
  decltype(&sd_bus_unref) unref;
  decltype(&sd_bus_slot_unref) slot_unref;
};

bool load_sd_bus(SdBus& f) {
  void* library = host_open_library("libsystemd.so.0");
  return library != nullptr && host_library_function(library, "sd_bus_open_user", f.open_user) &&
         host_library_function(library, "sd_bus_call_method_async", f.call_method_async) &&
         host_library_function(library, "sd_bus_process", f.process) &&
         host_library_function(library, "sd_bus_wait", f.wait) &&
         host_library_function(library, "sd_bus_message_is_method_error", f.is_method_error) &&
         host_library_function(library, "sd_bus_message_enter_container", f.enter_container) &&
         host_library_function(library, "sd_bus_message_read", f.read) &&
         host_library_function(library, "sd_bus_close", f.close) &&
         host_library_function(library, "sd_bus_unref", f.unref) &&
         host_library_function(library, "sd_bus_slot_unref", f.slot_unref);
}

const SdBus* sd_bus_functions() {
  static SdBus functions;
  static const bool loaded = load_sd_bus(functions);
  return loaded ? &functions : nullptr;
}

std::uint64_t now_us() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
}

// One method call in flight, and what its reply said.
struct Call {
  const SdBus* f = nullptr;
  bool answered = false;
  bool failed = false;
  bool markup = false;  // GetCapabilities named "body-markup"
};

int on_reply(sd_bus_message* reply, void* userdata, sd_bus_error*) {
  Call& call = *static_cast<Call*>(userdata);
  call.answered = true;
  call.failed = call.f->is_method_error(reply, nullptr) > 0;
  return 0;
}

int on_capabilities(sd_bus_message* reply, void* userdata, sd_bus_error* error) {
  on_reply(reply, userdata, error);
  Call& call = *static_cast<Call*>(userdata);
  if (call.failed || call.f->enter_container(reply, 'a', "s") < 0) return 0;
  const char* capability = nullptr;
  while (call.f->read(reply, "s", &capability) > 0) {
    if (std::string(capability) == "body-markup") call.markup = true;
  }
  return 0;
}

enum class Waited { answered, broken, late };

// Runs the bus until `call` is answered, the connection breaks (it was refused, or the bus
// would not have us) or `deadline` (monotonic microseconds) has passed.
Waited wait_for(const SdBus& f, ::sd_bus* bus, const Call& call, std::uint64_t deadline) {
  while (!call.answered) {
    const int processed = f.process(bus, nullptr);
    if (processed < 0) return Waited::broken;
    if (processed > 0) continue;
    const std::uint64_t now = now_us();
    if (now >= deadline) return Waited::late;
    if (f.wait(bus, deadline - now) < 0) return Waited::broken;
  }
  return Waited::answered;
}

}  // namespace

std::string desktop_notice_escaped(const std::string& body) {
  std::string out;
  for (const char c : body) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

DesktopNoticeResult desktop_notify(const std::string& application, const std::string& summary,
                                   const std::string& body, int wait_ms) {
  const SdBus* f = sd_bus_functions();
  if (f == nullptr) return DesktopNoticeResult::no_bus;
  const std::uint64_t deadline = now_us() + static_cast<std::uint64_t>(wait_ms) * 1000u;
  ::sd_bus* bus = nullptr;
  // Opening connects (a local socket answers or refuses at once) and queues the greeting; the
  // authentication runs within the first wait below, under the same deadline.
  if (f->open_user(&bus) < 0) return DesktopNoticeResult::no_bus;

  DesktopNoticeResult result = DesktopNoticeResult::no_server;
  Call capabilities;
  capabilities.f = f;
  sd_bus_slot* slot = nullptr;
  if (f->call_method_async(bus, &slot, service, object, service, "GetCapabilities", on_capabilities,
                           &capabilities, "") >= 0) {
    if (wait_for(*f, bus, capabilities, deadline) == Waited::broken) {
      result = DesktopNoticeResult::no_bus;
    }
    f->slot_unref(slot);
    slot = nullptr;
  }
  if (capabilities.answered && !capabilities.failed) {
    Call notify;
    notify.f = f;
    const std::string text = capabilities.markup ? desktop_notice_escaped(body) : body;
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
    // no actions, no hints, the server's own display time.
    if (f->call_method_async(bus, &slot, service, object, service, "Notify", on_reply, &notify,
                             "susssasa{sv}i", application.c_str(), 0u, "x-office-calendar",
                             summary.c_str(), text.c_str(), 0, 0, -1) >= 0) {
      if (wait_for(*f, bus, notify, deadline) == Waited::answered && !notify.failed) {
        result = DesktopNoticeResult::shown;
      }
      f->slot_unref(slot);
    }
  }
  // Closed without the flush: the reply has come, so nothing of ours is still queued, and a bus
  // that stopped reading must not hold the program here.
  f->close(bus);
  f->unref(bus);
  return result;
}
