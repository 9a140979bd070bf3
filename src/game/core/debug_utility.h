// Debug traces. Shipped builds compile the body away, so the lines cost nothing; a debug build
// (NAPPET_DEBUG_PRINT) writes them to the log at the debug level.
#pragma once

#include <fmt/format.h>

#include "engine/log.h"

namespace game {

class DebugUtility {
 public:
  template <class... Args>
  static void Print([[maybe_unused]] fmt::format_string<Args...> _fmt, [[maybe_unused]] Args&&... _args) {
#if defined(NAPPET_DEBUG_PRINT)
    engine::Log::Write(engine::LogLevel::DEBUG, fmt::format(_fmt, std::forward<Args>(_args)...));
#endif
  }
  // A broken expectation of the code: reported as an error, and the program goes on. Returns
  // the condition so that callers can leave early.
  static bool Assert(bool _condition, const char* _what) {
    if (!_condition) engine::Log::Error("[Assert] {}", _what);
    return _condition;
  }
  [[nodiscard]] static constexpr bool IsEnabled() noexcept {
#if defined(NAPPET_DEBUG_PRINT)
    return true;
#else
    return false;
#endif
  }
};

}  // namespace game
