// Start-up work that nothing needs at once, run beside the main thread.
//
// `RunInBackground` starts `_work` on a thread of its own and hands back its answer's future;
// the first user waits for it. The thread yields to every other: on Linux it runs under the
// idle scheduling class, so it takes a core only while one would otherwise be idle and never
// delays the main thread's own start. Where no thread can be made (the browser's module has
// none) the work runs at the first wait instead.
#pragma once

#include <future>
#include <utility>

namespace engine {

namespace detail {
// Puts the calling thread in the idle scheduling class, where the system has one.
void YieldToOtherThreads() noexcept;
}  // namespace detail

template <class Work>
[[nodiscard]] auto RunInBackground(Work _work) -> std::shared_future<decltype(_work())> {
#ifdef __EMSCRIPTEN__
  return std::async(std::launch::deferred, std::move(_work)).share();
#else
  return std::async(std::launch::async | std::launch::deferred,
                    [work = std::move(_work)]() mutable {
                      detail::YieldToOtherThreads();
                      return work();
                    })
      .share();
#endif
}

}  // namespace engine
