// Sets an environment variable for a test's lifetime and puts the old value back after.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {

class ScopedEnv {
 public:
  ScopedEnv(const char* _name, const char* _value) : m_name(_name) {
    if (const char* old = std::getenv(_name)) m_old = old;
    if (_value)
      setenv(_name, _value, 1);
    else
      unsetenv(_name);
  }
  ~ScopedEnv() {
    if (m_old)
      setenv(m_name, m_old->c_str(), 1);
    else
      unsetenv(m_name);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

}  // namespace testing_support
