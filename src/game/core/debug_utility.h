// Debug traces. Shipped builds compile the body away, so the lines cost nothing; a debug build
// (NAPPET_DEBUG_PRINT) writes them to the log at the debug level.
#pragma once

#include <fmt/format.h>

#include <utility>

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
  // A broken expectation of the code: reported as an error line "assertion failed: " and the
  // reason ("[Writer] what was expected"), and the program goes on. Returns the condition so that
  // callers can leave early.
  template <class... Args>
  static bool Assert(bool _condition, fmt::format_string<Args...> _reason, Args&&... _args) {
    if (!_condition) engine::Log::Error("assertion failed: {}", fmt::format(_reason, std::forward<Args>(_args)...));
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
