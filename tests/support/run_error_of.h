// Test helper: the run-time error number an operation raises.
#pragma once

#include "platform/run_error.h"

// The error number `operation` raises, 0 when it raises none.
template <typename F>
int error_of(F&& operation) {
  try {
    operation();
  } catch (const RunError& error) {
    return error.number;
  }
  return 0;
}
