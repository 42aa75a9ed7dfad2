#pragma once
// Checks shared by the os tests.
#include <gtest/gtest.h>

#include <functional>

#include "os/failure.hpp"

namespace os_test {

// The failure number an action throws, or 0 when it completes.
inline int failure_number(const std::function<void()>& action) {
  try {
    action();
  } catch (const os::Failure& f) {
    return f.number();
  }
  return 0;
}

}  // namespace os_test
