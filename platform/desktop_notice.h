// A notice on the desktop: one notification through the freedesktop notification service
// (org.freedesktop.Notifications, version 1.2 of its protocol) on the session bus,
// spoken with sd-bus of libsystemd, which is loaded at the first notice. No state.
#pragma once

#include <string>

enum class DesktopNoticeResult {
  shown,      // the notification server took the notice
  no_bus,     // no session bus (none named, none reachable, or no libsystemd)
  no_server,  // a bus, but no notification server answered in time
};

// Sends one notification from `application` with `summary` and `body` (UTF-8; a body is escaped
// for a server that reads markup in it) and waits at most `wait_ms` milliseconds in all for the
// bus and the server. The session bus is the one DBUS_SESSION_BUS_ADDRESS names, else
// $XDG_RUNTIME_DIR/bus.
DesktopNoticeResult desktop_notify(const std::string& application, const std::string& summary,
                                   const std::string& body, int wait_ms);

// The body as a server that reads markup in it shows it literally: "&", "<" and ">" as entities.
std::string desktop_notice_escaped(const std::string& body);
