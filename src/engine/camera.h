// Cameras that draw part of the scene into colour targets and run command lists around it.
//
// The engine's picture is the flat list of draw_list.h. A `Camera` takes the subtrees marked
// with a `RenderLayer` of a layer in its culling mask (by default the models' layer)
// and draws them at their place in that list, through its own steps:
//   1. the command lists added at BEFORE_FORWARD_OPAQUE run (clears of its targets);
//   2. its subtrees are drawn: into the colour buffers of its targets when it has them
//      (`SetTargetBuffers`: index 0 gets the colours, each further buffer the material-id image,
//      the coverage of what was drawn), otherwise straight onto the target active before it;
//   3. the command lists at BEFORE_IMAGE_EFFECTS_OPAQUE run, then those at AFTER_EVERYTHING.
// A camera's projection scales what it draws about the screen's centre (x, y), so a camera can
// keep a model's proportions whatever the shape of the screen.
//
// Render textures are screen-sized pictures in name; the renderer keeps only the part around
// what the camera draws (the rest would stay in its clear colour and is never seen), so a
// target costs what the model covers, not the screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/material.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace engine {

class LayoutContext;
class World;

// The size of the picture cameras draw, in pixels. The desktop window shows the logical
// 720 x 1280 screen letterboxed, so its screen keeps that shape whatever the window's size.
struct Screen {
  int width = static_cast<int>(LOGICAL_SCREEN_WIDTH);
  int height = static_cast<int>(LOGICAL_SCREEN_HEIGHT);
};

class RenderTexture {
 public:
  RenderTexture(std::string _name, int _width, int _height, int _depth = 0, bool _useMipMap = false);
  [[nodiscard]] const std::string& name() const noexcept { return m_name; }
  [[nodiscard]] int width() const noexcept { return m_width; }
  [[nodiscard]] int height() const noexcept { return m_height; }
  // Bits of the depth buffer; 0 for none.
  [[nodiscard]] int depth() const noexcept { return m_depth; }
  [[nodiscard]] bool useMipMap() const noexcept { return m_useMipMap; }
  // Unique for the run: the renderer keeps its pixels by it.
  [[nodiscard]] uint64_t id() const noexcept { return m_id; }

 private:
  std::string m_name;
  int m_width = 0;
  int m_height = 0;
  int m_depth = 0;
  bool m_useMipMap = false;
  uint64_t m_id = 0;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

// A render texture written in a layout: {"name": "Target0", "width": 720, "height": 1280,
// "depth": 24}. Null for a JSON null.
[[nodiscard]] RenderTexturePtr ReadRenderTexture(const nlohmann::json& _value, LayoutContext& _ctx, const std::string& _where);

// Where a command draws: a render texture, or the target that was active when the camera began
// (the screen, or the picture of an enclosing layer).
struct RenderTargetIdentifier {
  static constexpr int CURRENT_ACTIVE = -1;
  RenderTargetIdentifier() = default;
  explicit RenderTargetIdentifier(int _builtin) noexcept : builtin(_builtin) {}
  RenderTargetIdentifier(RenderTexturePtr _texture) noexcept
      : texture(std::move(_texture)) {}  // NOLINT: as the engine it stands for
  RenderTexturePtr texture;
  int builtin = 0;  // CURRENT_ACTIVE when `texture` is null and the current target is meant
  [[nodiscard]] bool IsCurrentActive() const noexcept { return !texture && builtin == CURRENT_ACTIVE; }
};

struct RenderCommand {
  enum class Kind { SET_RENDER_TARGET, CLEAR_RENDER_TARGET, BLIT };
  Kind kind = Kind::SET_RENDER_TARGET;
  RenderTargetIdentifier target;  // SET_RENDER_TARGET, BLIT (where it draws)
  RenderTargetIdentifier source;  // BLIT; may be empty when a material draws
  bool clearDepth = false;        // CLEAR_RENDER_TARGET
  bool clearColor = false;
  Color color{0.0f, 0.0f, 0.0f, 0.0f};
  MaterialPtr material;  // BLIT: the shader that draws; null copies `source`
};

// A named list of rendering steps, run by the cameras it is added to.
class CommandBuffer {
 public:
  std::string name;

  void SetRenderTarget(RenderTargetIdentifier _target);
  void ClearRenderTarget(bool _clearDepth, bool _clearColor, Color _color);
  // Draws into `_dest`: with a material, a full-screen pass of its shader, which reads the
  // material's own textures (the source is only named, as its input); without one, a copy of
  // `_source`.
  void Blit(RenderTargetIdentifier _source, RenderTargetIdentifier _dest, MaterialPtr _material = nullptr);
  void Clear() { m_commands.clear(); }

  [[nodiscard]] const std::vector<RenderCommand>& commands() const noexcept { return m_commands; }

 private:
  std::vector<RenderCommand> m_commands;
};

using CommandBufferPtr = std::shared_ptr<CommandBuffer>;

enum class CameraEvent { BEFORE_FORWARD_OPAQUE = 0, BEFORE_IMAGE_EFFECTS_OPAQUE = 1, AFTER_EVERYTHING = 2 };
inline constexpr int CAMERA_EVENT_COUNT = 3;

// Layers a RenderLayer may belong to and a camera may draw. The engine names "Default" and "UI";
// the game names the others it uses (ComponentRegistry::SetLayerName).
inline constexpr int LAYER_DEFAULT = 0;
inline constexpr int LAYER_UI = 5;
// The layer a camera draws unless its culling mask is set: the one the game keeps its models in.
inline constexpr int LAYER_MODELS = 8;
class ComponentRegistry;
// The layer's number for a name, or -1.
[[nodiscard]] int NameToLayer(std::string_view _name, const ComponentRegistry& _registry) noexcept;
// The names NameToLayer knows, for a message ("Default, UI or Models").
[[nodiscard]] std::string LayerNamesText(const ComponentRegistry& _registry);

// A 4 x 4 matrix, rows by columns, for a camera's projection.
struct Matrix4x4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  [[nodiscard]] static Matrix4x4 Identity() noexcept { return {}; }
  [[nodiscard]] static Matrix4x4 Scale(float _x, float _y, float _z) noexcept;
  friend Matrix4x4 operator*(const Matrix4x4& _a, const Matrix4x4& _b) noexcept;
  friend bool operator==(const Matrix4x4&, const Matrix4x4&) = default;
};

// Components on a camera's object that want to hear about its rendering.
class ICameraListener {
 public:
  virtual ~ICameraListener() = default;
  // Before the camera decides what it draws, each frame it draws.
  virtual void OnPreCull() {}
};

class Camera : public Component {
 public:
  static constexpr uint32_t DEPTH_TEXTURE_MODE_DEPTH = 1;

  // Which RenderLayer layers the camera draws (bit n: layer n); the models' layer unless set.
  uint32_t m_cullingMask = 1u << LAYER_MODELS;
  // Extra pictures the camera produces besides its colours (DEPTH_TEXTURE_MODE_* bits).
  uint32_t m_depthTextureMode = 0;
  // Euler angles in degrees (x: pitch, y: yaw). Turning the camera moves what it draws across
  // the screen: by tan(angle) times the viewing distance.
  Vec3 m_eulerAngles{};

  // Draws into these textures' colour buffers, in order, with the first one's depth buffer.
  // An empty list draws onto the active target again.
  void SetTargetBuffers(std::vector<RenderTexturePtr> _colorBuffers, RenderTexturePtr _depthBuffer);
  [[nodiscard]] const std::vector<RenderTexturePtr>& colorBuffers() const noexcept { return m_colorBuffers; }
  [[nodiscard]] const RenderTexturePtr& depthBuffer() const noexcept { return m_depthBuffer; }

  void AddCommandBuffer(CameraEvent _event, CommandBufferPtr _buffer);
  void RemoveCommandBuffer(CameraEvent _event, const CommandBufferPtr& _buffer);
  void RemoveAllCommandBuffers() noexcept;
  [[nodiscard]] const std::vector<CommandBufferPtr>& GetCommandBuffers(CameraEvent _event) const noexcept;

  [[nodiscard]] const Matrix4x4& projectionMatrix() const noexcept { return m_projection; }
  void SetProjectionMatrix(const Matrix4x4& _m) noexcept { m_projection = _m; }
  // Back to the projection the camera has by itself (which draws the scene as laid out).
  void ResetProjectionMatrix() noexcept { m_projection = Matrix4x4::Identity(); }

  // Tells the listeners on the object that the camera is about to decide what it draws.
  void SendPreCull();

 private:
  std::vector<RenderTexturePtr> m_colorBuffers;
  RenderTexturePtr m_depthBuffer;
  std::vector<CommandBufferPtr> m_buffers[CAMERA_EVENT_COUNT];
  Matrix4x4 m_projection;
};

// The active, enabled cameras of every scene, in tree order (the world scene first).
void FindCameras(const World& _world, std::vector<Camera*>& _out);
// Runs each active camera's pre-cull notices; the engine calls it once a frame after the
// world's frame, before anything is drawn.
void PrepareCameras(World& _world);

class ComponentRegistry;
void RegisterCameraComponents(ComponentRegistry& _registry);

}  // namespace engine
