/*
 * Builds the data a renderer needs to draw cameras, and draws nothing itself. CommandBuffer
 * methods append records in call order, and a Camera keeps shared command lists per event, so a
 * list edited after it was added shows the edit. Layer names become bits of the culling mask,
 * which a layout can set through the registered field reader. Once a frame PrepareCameras goes
 * through the world's cameras and has each one notify the listeners on its object, which may
 * change the tree while this runs.
 */
#include "engine/camera.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "engine/registry.h"
#include "engine/world.h"

namespace engine {

namespace {
// Starts at 1, so no texture gets 0, the member's default. Relaxed order is enough because only
// the uniqueness of the number matters, not its order against other memory.
std::atomic<uint64_t> s_nextTextureId{1};
}  // namespace

RenderTexture::RenderTexture(std::string _name, int _width, int _height, int _depth, bool _useMipMap)
    : m_name(std::move(_name)),
      m_width(std::max(0, _width)),
      m_height(std::max(0, _height)),
      m_depth(std::max(0, _depth)),
      m_useMipMap(_useMipMap),
      m_id(s_nextTextureId.fetch_add(1, std::memory_order_relaxed)) {}

// A null result means either a JSON null or a failure; only the errors added to `_ctx` tell them
// apart. Keys left out keep the defaults below, so {"name": "A"} gives a 720 x 1280 texture
// without depth.
RenderTexturePtr ReadRenderTexture(const nlohmann::json& _value, LayoutContext& _ctx, const std::string& _where) {
  if (_value.is_null()) return nullptr;
  if (!_value.is_object()) {
    _ctx.AddError(_where + ": expected a render texture object, found " + field::Describe(_value));
    return nullptr;
  }
  std::string name;
  int32_t width = static_cast<int32_t>(LOGICAL_SCREEN_WIDTH);
  int32_t height = static_cast<int32_t>(LOGICAL_SCREEN_HEIGHT);
  int32_t depth = 0;
  bool ok = true;
  // Goes on after a bad key, so one pass reports every mistake in the object.
  for (const auto& [key, v] : _value.items()) {
    std::string error;
    bool parsed = true;
    if (key == "name")
      parsed = field::Parse(v, name, error);
    else if (key == "width")
      parsed = field::Parse(v, width, error);
    else if (key == "height")
      parsed = field::Parse(v, height, error);
    else if (key == "depth")
      parsed = field::Parse(v, depth, error);
    else
      error = "unknown render texture key", parsed = false;
    if (!parsed) {
      _ctx.AddError(_where + "." + key + ": " + error);
      ok = false;
    }
  }
  // Checked only when all keys parsed, so a value already reported does not cause a second
  // message. The constructor would merely clamp a negative size to 0.
  if (ok && (width <= 0 || height <= 0)) {
    _ctx.AddError(_where + ": a render texture needs a positive width and height");
    ok = false;
  }
  if (!ok) return nullptr;
  return std::make_shared<RenderTexture>(std::move(name), width, height, depth);
}

void CommandBuffer::SetRenderTarget(RenderTargetIdentifier _target) {
  RenderCommand c;
  c.kind = RenderCommand::Kind::SET_RENDER_TARGET;
  c.target = std::move(_target);
  m_commands.push_back(std::move(c));
}

void CommandBuffer::ClearRenderTarget(bool _clearDepth, bool _clearColor, Color _color) {
  RenderCommand c;
  c.kind = RenderCommand::Kind::CLEAR_RENDER_TARGET;
  c.clearDepth = _clearDepth;
  c.clearColor = _clearColor;
  c.color = _color;
  m_commands.push_back(std::move(c));
}

void CommandBuffer::Blit(RenderTargetIdentifier _source, RenderTargetIdentifier _dest, MaterialPtr _material) {
  RenderCommand c;
  c.kind = RenderCommand::Kind::BLIT;
  c.source = std::move(_source);
  c.target = std::move(_dest);
  c.material = std::move(_material);
  m_commands.push_back(std::move(c));
}

// The engine's two names are tested first, so a game layer registered under either of them is not
// reached.
int NameToLayer(std::string_view _name, const ComponentRegistry& _registry) noexcept {
  if (_name == "Default") return LAYER_DEFAULT;
  if (_name == "UI") return LAYER_UI;
  const auto it = _registry.layerNames().find(_name);
  return it != _registry.layerNames().end() ? it->second : -1;
}

std::string LayerNamesText(const ComponentRegistry& _registry) {
  std::vector<std::string> names{"Default", "UI"};
  for (const auto& [name, layer] : _registry.layerNames()) names.push_back(name);
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    // Puts "or" before the last name only: three names give "Default, UI or Models", the engine's
    // two alone "Default or UI".
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// Starts from the identity, so m[3][3] stays 1 and the rest off the diagonal 0.
Matrix4x4 Matrix4x4::Scale(float _x, float _y, float _z) noexcept {
  Matrix4x4 s;
  s.m[0][0] = _x;
  s.m[1][1] = _y;
  s.m[2][2] = _z;
  return s;
}

Matrix4x4 operator*(const Matrix4x4& _a, const Matrix4x4& _b) noexcept {
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += _a.m[i][k] * _b.m[k][j];
      r.m[i][j] = sum;
    }
  }
  return r;
}

void Camera::SetTargetBuffers(std::vector<RenderTexturePtr> _colorBuffers, RenderTexturePtr _depthBuffer) {
  // Dropping nulls moves later buffers down: {null, A} leaves A at index 0, the one that gets the
  // colours. A list of nothing but nulls ends up empty, which means the active target.
  std::erase(_colorBuffers, nullptr);
  m_colorBuffers = std::move(_colorBuffers);
  m_depthBuffer = std::move(_depthBuffer);
}

// Does not look for duplicates: a buffer added twice is listed twice, and one RemoveCommandBuffer
// call for that event takes out both.
void Camera::AddCommandBuffer(CameraEvent _event, CommandBufferPtr _buffer) {
  if (!_buffer) return;
  m_buffers[static_cast<int>(_event)].push_back(std::move(_buffer));
}

void Camera::RemoveCommandBuffer(CameraEvent _event, const CommandBufferPtr& _buffer) {
  std::erase(m_buffers[static_cast<int>(_event)], _buffer);
}

void Camera::RemoveAllCommandBuffers() noexcept {
  for (auto& list : m_buffers) list.clear();
}

const std::vector<CommandBufferPtr>& Camera::GetCommandBuffers(CameraEvent _event) const noexcept {
  return m_buffers[static_cast<int>(_event)];
}

void Camera::SendPreCull() {
  for (const auto& c : gameObject().components()) {
    // Read just before each call, so a listener that disables a later component also silences it
    // in this pass.
    if (!c->enabled()) continue;
    if (auto* listener = c->As<ICameraListener>()) listener->OnPreCull();
  }
}

void FindCameras(const World& _world, std::vector<Camera*>& _out) { _out = _world.Cameras(); }

void PrepareCameras(World& _world) {
  // A listener may deactivate things; each camera was found before any of them ran.
  const std::vector<Camera*>& found = _world.Cameras();
  if (found.empty()) return;
  const uint64_t listed = _world.treeVersion();
  if (found.size() == 1) {
    found.front()->SendPreCull();  // nothing else can have gone before it
    return;
  }
  // Weak handles, because a listener may destroy a camera that has not had its turn; its handle
  // then gives null and is skipped.
  std::vector<Weak<Camera>> alive(found.begin(), found.end());
  for (auto& w : alive) {
    Camera* c = w.Get();
    // While the tree version is unchanged the list still holds, and the active check is skipped.
    // After a change each remaining camera is asked again, so one just deactivated gets no notice.
    if (c && (_world.treeVersion() == listed || c->IsActiveAndEnabled())) c->SendPreCull();
  }
}

void RegisterCameraComponents(ComponentRegistry& _r) {
  _r.Register<Camera>("Camera")
      .FieldReader("cullingMask",
                   [](Camera& _c, const nlohmann::json& _v, LayoutContext& _ctx, const std::string& _where) {
                     std::vector<std::string> names;
                     std::string error;
                     if (!field::Parse(_v, names, error)) {
                       _ctx.AddError(_where + ": " + error + " (a list of layer names)");
                       return;
                     }
                     uint32_t mask = 0;
                     for (const auto& n : names) {
                       const int layer = NameToLayer(n, _ctx.registry());
                       if (layer < 0) {
                         _ctx.AddError(_where + ": unknown layer '" + n + "' (" + LayerNamesText(_ctx.registry()) + ")");
                         return;
                       }
                       mask |= 1u << layer;
                     }
                     // Set only once every name is resolved, so a bad list leaves the mask as it
                     // was. ["Default", "UI"] gives bits 0 and 5, that is 33; an empty list gives
                     // 0, no layer at all.
                     _c.m_cullingMask = mask;
                   })
      .Field("eulerAngles", &Camera::m_eulerAngles);
}

}  // namespace engine
