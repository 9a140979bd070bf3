/*
 * Supplies fixed frame times and a renderer that may be built on first use.
 */
#include "platform/headless/headless_platform.h"

#include "platform/headless/headless_file_dialog.h"

namespace platform::headless {

HeadlessPlatform::HeadlessPlatform(std::unique_ptr<engine::RenderBackend> _renderer) : m_renderer(std::move(_renderer)) {}

HeadlessPlatform::HeadlessPlatform(RendererFactory _makeRenderer) : m_makeRenderer(std::move(_makeRenderer)) {}

engine::RenderBackend* HeadlessPlatform::renderer() noexcept {
  if (m_makeRenderer) {
    // The factory is moved out and the member cleared before the call, so it runs once even if it
    // returns null.
    const RendererFactory make = std::move(m_makeRenderer);
    m_makeRenderer = nullptr;
    m_renderer = make();
  }
  return m_renderer.get();
}

bool HeadlessPlatform::Initialize(engine::Engine& _engine, std::string* /*_error*/) {
  InstallHeadlessFileDialogs(_engine);
  return true;
}

float HeadlessPlatform::WaitNextFrame(int _targetFrameRate) {
  // Returns at once without sleeping: 50 gives 0.02 seconds, and zero or less counts as 60.
  return 1.0f / static_cast<float>(_targetFrameRate > 0 ? _targetFrameRate : 60);
}

}  // namespace platform::headless
