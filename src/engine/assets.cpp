#include "engine/assets.h"

#include <utility>

namespace engine {

Assets::Assets(std::string _readOnlyFolder) : m_readOnlyFolder(std::move(_readOnlyFolder)) {}

void Assets::Defer(std::function<void()> _work) { m_pending.push_back(std::move(_work)); }

void Assets::BeginFrame() {
  // Work queued while this runs waits for the next frame.
  std::vector<std::function<void()>> due;
  due.swap(m_pending);
  for (auto& work : due) work();
}

}  // namespace engine
