/*
 * Wraps dlopen and dlsym; RTLD_NOW makes unresolved symbols fail the load itself.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

void* host_open_library(const char* file_name) { return dlopen(file_name, RTLD_NOW | RTLD_LOCAL); }

void* host_library_symbol(void* library, const char* name) { return dlsym(library, name); }
