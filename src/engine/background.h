// Start-up work that nothing needs at once, run beside the main thread.
//
// `RunInBackground` starts `_work` on a thread of its own and hands back its answer's future;
// the first user waits for it. The thread has the same share of the processor as any other, so
// a busy machine never starves it while a user waits. Where no thread can be made (the
// browser's module has none, or the system refuses one) the work runs at the first wait instead.
#pragma once

#include <future>
#include <utility>

namespace engine {

template <class Work>
[[nodiscard]] auto RunInBackground(Work _work) -> std::shared_future<decltype(_work())> {
#ifdef __EMSCRIPTEN__
  return std::async(std::launch::deferred, std::move(_work)).share();
#else
  return std::async(std::launch::async | std::launch::deferred, std::move(_work)).share();
#endif
}

}  // namespace engine
