// Libraries loaded at their first use (ALSA, cairo, fontconfig, sd-bus, libcurl): a program
// starts without them, and runs without them where they are missing; what needs one reports
// its absence where it is used.
#pragma once

// The library of that file name (as "libasound.so.2"), or nullptr when it cannot be loaded.
void* host_open_library(const char* file_name);

// The address of the named function of a library from host_open_library, or nullptr.
void* host_library_symbol(void* library, const char* name);

// `function` set to the named function of `library`; false when it has none of that name.
template <typename Function>
bool host_library_function(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(host_library_symbol(library, name));
  return function != nullptr;
}
