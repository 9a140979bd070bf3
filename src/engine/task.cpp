#include "engine/task.h"

namespace engine {

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle _h) noexcept {
  promise_type& p = _h.promise();
  // A nested sequence that failed ends the whole chain: its parent is not resumed.
  if (p.continuation && !p.root->error) {
    p.root->leaf = p.continuation;
    return p.continuation;
  }
  return std::noop_coroutine();
}

void Task::promise_type::unhandled_exception() noexcept {
  if (!root->error) root->error = std::current_exception();
}

bool Task::Begin() {
  if (done()) return false;
  promise_type& p = m_handle.promise();
  p.root = &p;
  p.leaf = m_handle;
  p.wait = TaskWait{};
  m_handle.resume();
  return !done() && !p.error;
}

bool Task::Step(float _deltaTime) {
  if (done()) return false;
  promise_type& p = m_handle.promise();
  if (p.error) return false;
  if (!p.leaf) {  // never begun
    return Begin();
  }
  TaskWait& w = p.wait;
  bool ready = false;
  switch (w.kind) {
    case TaskWait::Kind::Frame:
      ready = true;
      break;
    case TaskWait::Kind::Seconds:
      // A hair of slack so that whole numbers of frames reach whole seconds despite rounding.
      w.remaining -= static_cast<double>(_deltaTime);
      ready = w.remaining <= 1e-6;
      break;
    case TaskWait::Kind::Condition:
      ready = !w.condition || w.condition();
      break;
  }
  if (!ready) return true;
  w = TaskWait{};
  Handle leaf = p.leaf;
  leaf.resume();
  return !done() && !p.error;
}

std::coroutine_handle<> Task::await_suspend(Handle _parent) noexcept {
  promise_type& child = m_handle.promise();
  child.continuation = _parent;
  child.root = _parent.promise().root;
  child.root->leaf = m_handle;
  return m_handle;
}

}  // namespace engine
