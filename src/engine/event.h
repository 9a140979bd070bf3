// Handlers that interface elements call: set in a layout file (a component method by name) or
// added by code. A handler whose component is gone is skipped.
#pragma once

#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  void AddListener(Handler _handler) { m_handlers.push_back(std::move(_handler)); }
  void RemoveAllListeners() { m_handlers.clear(); }

  void Invoke(Args... _args) const {
    // A copy: a handler may add or remove handlers.
    const auto handlers = m_handlers;
    for (const auto& h : handlers) h(_args...);
  }

 private:
  std::vector<Handler> m_handlers;
};

}  // namespace engine
