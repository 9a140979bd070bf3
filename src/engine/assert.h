// Assertions for broken internal invariants: a condition the code itself guarantees, never bad
// data or misuse (those are logged and handled). The reason says which promise was broken; the
// check stays in every build, so a broken invariant stops the program where it happened.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace engine::detail {

[[noreturn]] inline void AssertFailed(const char* _condition, const char* _reason, const char* _file, int _line) noexcept {
  std::fprintf(stderr, "%s:%d: broken invariant: %s (%s)\n", _file, _line, _reason, _condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace engine::detail

#define NAPPET_ASSERT(condition, reason) \
  ((condition) ? static_cast<void>(0) : ::engine::detail::AssertFailed(#condition, reason, __FILE__, __LINE__))
