// One X property of a window as xprop prints it, for window tests under a virtual display.
#pragma once

#include <cstdio>
#include <string>

namespace testing_support {

// `xprop -id WINDOW PROPERTY`, its output and errors; "" when xprop cannot run.
inline std::string Xprop(unsigned long _xwindow, const char* _property) {
  const std::string command = "xprop -id " + std::to_string(_xwindow) + " " + _property + " 2>&1";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

}  // namespace testing_support
