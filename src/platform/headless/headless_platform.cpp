#include "platform/headless/headless_platform.h"

#include "platform/headless/headless_file_dialog.h"

namespace platform::headless {

HeadlessPlatform::HeadlessPlatform(std::unique_ptr<engine::RenderBackend> _renderer) : m_renderer(std::move(_renderer)) {}

bool HeadlessPlatform::Initialize(engine::Engine& _engine, std::string* /*_error*/) {
  InstallHeadlessFileDialogs(_engine);
  return true;
}

float HeadlessPlatform::WaitNextFrame(int _targetFrameRate) {
  return 1.0f / static_cast<float>(_targetFrameRate > 0 ? _targetFrameRate : 60);
}

}  // namespace platform::headless
