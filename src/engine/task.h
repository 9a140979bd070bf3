// Step sequences: C++20 coroutines resumed once per frame.
//
// A sequence is a function returning `Task` that suspends with
//   co_await NextFrame();                 // one frame
//   co_await WaitSeconds(0.5f);           // seconds of game time
//   co_await WaitUntil([&] { return x; }); // a condition checked once a frame
//   co_await OtherSequence();             // a nested sequence, run to its end
// It is started on a component (Component::StartCoroutine), runs at once up to its first
// suspension, and then is resumed by the world once per frame. Destroying the Task (which the
// component does when it is destroyed) ends the sequence and every sequence nested in it.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace engine {

// What a suspended sequence waits for; kept in the outermost sequence of a chain.
struct TaskWait {
  enum class Kind { Frame, Seconds, Condition };
  Kind kind = Kind::Frame;
  double remaining = 0.0;  // seconds left of a seconds wait
  std::function<bool()> condition;
};

class [[nodiscard]] Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle _h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    Handle continuation{};       // the sequence that awaits this one
    promise_type* root = this;   // the outermost sequence of the chain
    Handle leaf{};               // in the root: the innermost sequence, the one to resume
    TaskWait wait{};             // in the root
    std::exception_ptr error{};  // in the root: the first escaped exception

    Task get_return_object() noexcept { return Task{Handle::from_promise(*this)}; }
    std::suspend_always initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept;
  };

  Task() = default;
  explicit Task(Handle _h) noexcept : m_handle(_h) {}
  Task(Task&& _other) noexcept : m_handle(std::exchange(_other.m_handle, {})) {}
  Task& operator=(Task&& _other) noexcept {
    if (this != &_other) {
      Destroy();
      m_handle = std::exchange(_other.m_handle, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Destroy(); }

  [[nodiscard]] bool valid() const noexcept { return static_cast<bool>(m_handle); }
  [[nodiscard]] bool done() const noexcept { return !m_handle || m_handle.done(); }

  // Runs the sequence up to its first suspension. Returns false once it has ended.
  bool Begin();
  // One frame of the scheduler: resumes the sequence when what it waits for has come.
  // `_deltaTime` counts down a seconds wait. Returns false once the sequence has ended.
  bool Step(float _deltaTime);
  // The exception that ended the sequence, if one did.
  [[nodiscard]] std::exception_ptr error() const noexcept { return m_handle ? m_handle.promise().error : nullptr; }

  // Awaiting a Task from inside another runs it as a nested sequence.
  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(Handle _parent) noexcept;
  void await_resume() const noexcept {}

 private:
  void Destroy() noexcept {
    if (m_handle) {
      m_handle.destroy();
      m_handle = {};
    }
  }
  Handle m_handle{};
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle _h) const noexcept { _h.promise().root->wait = TaskWait{}; }
  void await_resume() const noexcept {}
};

struct WaitSeconds {
  float seconds = 0.0f;
  explicit WaitSeconds(float _seconds) : seconds(_seconds) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle _h) const noexcept {
    _h.promise().root->wait =
        TaskWait{.kind = TaskWait::Kind::Seconds, .remaining = static_cast<double>(seconds), .condition = {}};
  }
  void await_resume() const noexcept {}
};

// A millisecond delay of game time, for loops such as the memory-reclaim rhythm.
inline WaitSeconds WaitMilliseconds(int _ms) { return WaitSeconds(static_cast<float>(_ms) / 1000.0f); }

struct WaitUntil {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> _condition) : condition(std::move(_condition)) {}
  bool await_ready() const { return condition(); }
  void await_suspend(Task::Handle _h) noexcept {
    _h.promise().root->wait = TaskWait{.kind = TaskWait::Kind::Condition, .remaining = 0.0, .condition = std::move(condition)};
  }
  void await_resume() const noexcept {}
};

inline WaitUntil WaitWhile(std::function<bool()> _condition) {
  return WaitUntil([c = std::move(_condition)] { return !c(); });
}

}  // namespace engine
