// The windowless platform: frames as fast as the machine allows, each with the fixed frame
// time 1 / target frame rate; no input but what a script gives; drawing only for screenshots.
#pragma once

#include <functional>
#include <memory>

#include "engine/draw_list.h"
#include "engine/platform.h"

namespace platform::headless {

class HeadlessPlatform final : public engine::Platform {
 public:
  // `_renderer` draws screenshots; without one a screenshot is an error.
  explicit HeadlessPlatform(std::unique_ptr<engine::RenderBackend> _renderer);

  // The renderer made by `_makeRenderer` when it is first asked for (the first screenshot), so
  // that a run that takes none never waits for its fonts; null from it is a run without one.
  using RendererFactory = std::function<std::unique_ptr<engine::RenderBackend>()>;
  explicit HeadlessPlatform(RendererFactory _makeRenderer);

  bool Initialize(engine::Engine& _engine, std::string* _error) override;
  bool PumpEvents() override { return true; }
  float WaitNextFrame(int _targetFrameRate) override;
  void Present(const engine::DrawList& /*_list*/) override {}
  void Shutdown() override {}
  [[nodiscard]] engine::RenderBackend* renderer() noexcept override;

 private:
  std::unique_ptr<engine::RenderBackend> m_renderer;
  RendererFactory m_makeRenderer;  // empty once called
};

}  // namespace platform::headless
