// The world: every loaded scene, the frame loop, finding objects by name, destruction at the
// end of the frame, and additive scene loading that completes on a later frame.
//
// One frame (`Frame`):
//   1. scene loads and unloads asked for in an earlier frame complete (their callbacks run);
//   2. every active, enabled component gets Awake / Start when due, then Update(dt), in tree
//      order: the world scene first, then the content scenes in load order;
//   3. step sequences are resumed: the components', then the world's own (`StartTask`);
//   4. objects queued for destruction get OnDestroy and are freed.
// Objects made during a frame take part from the next frame on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/object.h"

namespace engine {

class Camera;
class ComponentRegistry;
class LayoutLoader;
class Engine;

class Scene {
 public:
  explicit Scene(std::string _name) : m_name(std::move(_name)) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  [[nodiscard]] const std::string& name() const noexcept { return m_name; }
  [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& roots() const noexcept { return m_roots; }
  [[nodiscard]] GameObject* FindRoot(std::string_view _name) const noexcept;

  GameObject* CreateRoot(std::string _name);
  void AdoptRoot(std::unique_ptr<GameObject> _object);
  std::unique_ptr<GameObject> ReleaseRoot(GameObject* _object);

 private:
  friend class World;
  std::string m_name;
  std::vector<std::unique_ptr<GameObject>> m_roots;
  bool m_unloading = false;
};

// A load or unload in progress; polled by callers once a frame or awaited with a callback.
class AsyncOperation {
 public:
  [[nodiscard]] bool isDone() const noexcept { return m_done; }
  [[nodiscard]] bool failed() const noexcept { return !m_error.empty(); }
  [[nodiscard]] const std::string& error() const noexcept { return m_error; }
  // Runs when the operation completes (at once when it already has).
  void OnCompleted(std::function<void()> _callback);

  void Complete(std::string _error = {});

 private:
  bool m_done = false;
  std::string m_error;
  std::vector<std::function<void()>> m_callbacks;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

// How a step sequence owned by the world is doing.
struct TaskStatus {
  bool done = false;
};

// What a game keeps for the life of one world (its facades' state). The world owns it and
// destroys it with itself, after every object of its scenes is gone.
class WorldContext {
 public:
  virtual ~WorldContext() = default;
};

class World {
 public:
  static constexpr const char* WORLD_SCENE_NAME = "World";

  World(ComponentRegistry& _registry, LayoutLoader& _layouts);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world that is running; game facades reach the scene tree through it.
  [[nodiscard]] static World* Current() noexcept { return s_current; }

  // ---- scenes
  [[nodiscard]] Scene& worldScene() noexcept { return *m_scenes.front(); }
  [[nodiscard]] const std::vector<std::unique_ptr<Scene>>& scenes() const noexcept { return m_scenes; }
  [[nodiscard]] Scene* FindScene(std::string_view _name) const noexcept;
  // Names of the loaded content scenes (every scene but the world scene), in load order.
  [[nodiscard]] std::vector<std::string> ContentSceneNames() const;
  // Builds a scene from its layout file at the start of the next frame.
  AsyncOperationPtr LoadSceneAsync(std::string _name);
  // Destroys a loaded scene at the start of the next frame.
  AsyncOperationPtr UnloadSceneAsync(std::string _name);
  // Builds the world scene from its layout file now (start-up).
  bool LoadWorldScene(std::string* _error);

  // ---- objects
  GameObject* CreateObject(std::string _name, Scene* _scene = nullptr);
  // Queues the object (and its children) for destruction at the end of the frame.
  void Destroy(GameObject* _object);
  // The first active object of that name, in scene order, depth first.
  [[nodiscard]] GameObject* Find(std::string_view _name) const noexcept;
  // Copies a template (a layout file) under a parent, or as a root of the world scene.
  GameObject* Instantiate(const std::string& _templatePath, GameObject* _parent, std::string* _error = nullptr);
  // Every root object of every scene, in drawing order (sorting order, then scene order); kept
  // until the tree changes.
  [[nodiscard]] const std::vector<GameObject*>& RootsInDrawOrder() const;
  // The active, enabled cameras of every scene in drawing order (the world scene first among
  // equals); kept until the tree changes.
  [[nodiscard]] const std::vector<Camera*>& Cameras() const;

  // ---- caches of the tree
  // The objects tell the world of every change that a cache of the tree depends on (structure,
  // activity, enabling, names, sorting, scenes); each cache is rebuilt when the count moved.
  void NoteTreeChanged() noexcept { ++m_treeVersion; }
  [[nodiscard]] uint64_t treeVersion() const noexcept { return m_treeVersion; }
  // How many scene loads and unloads have completed.
  [[nodiscard]] uint64_t sceneChangeCount() const noexcept { return m_sceneChangeCount; }

  // ---- step sequences of no component
  // Starts a sequence owned by the world: it runs at once up to its first suspension, is then
  // resumed once a frame after the components' sequences, and ends at its end or with the world.
  std::shared_ptr<const TaskStatus> StartTask(Task _task);
  [[nodiscard]] size_t runningTaskCount() const noexcept;

  // ---- frame loop
  void Frame(float _deltaTime);
  void SendApplicationPause(bool _paused);
  [[nodiscard]] uint64_t frameCount() const noexcept { return m_frameCount; }
  [[nodiscard]] float deltaTime() const noexcept { return m_deltaTime; }
  [[nodiscard]] double time() const noexcept { return m_time; }
  [[nodiscard]] int targetFrameRate() const noexcept { return m_targetFrameRate; }
  void SetTargetFrameRate(int _rate) noexcept { m_targetFrameRate = _rate > 0 ? _rate : 60; }
  // Returns freed heap memory to the system; counted so tests can see the rhythm.
  void ReclaimMemory();
  [[nodiscard]] uint64_t reclaimCount() const noexcept { return m_reclaimCount; }

  [[nodiscard]] ComponentRegistry& registry() noexcept { return m_registry; }
  [[nodiscard]] LayoutLoader& layouts() noexcept { return m_layouts; }

  // The engine that runs this world: clock, preferences, input, random source, folders.
  void SetEngine(Engine* _engine) noexcept { m_engine = _engine; }
  [[nodiscard]] Engine& engine() const noexcept { return *m_engine; }
  [[nodiscard]] bool hasEngine() const noexcept { return m_engine != nullptr; }

  // The game's state for this world (none until the game sets it).
  void SetContext(std::unique_ptr<WorldContext> _context) noexcept { m_context = std::move(_context); }
  [[nodiscard]] WorldContext* context() const noexcept { return m_context.get(); }

 private:
  struct SceneOp {
    bool load = true;
    std::string name;
    AsyncOperationPtr op;
    uint64_t requestedFrame = 0;
  };
  // A sequence of no component; begun in frame `startedFrame`, resumed from the next on.
  struct WorldTask {
    Task task;
    std::shared_ptr<TaskStatus> status;
    uint64_t startedFrame = 0;
  };
  void CompleteSceneOps();
  void StepWorldTasks(float _deltaTime);
  // The enabled components of the active objects, in tree order; for the frame, without those
  // that have started, run no sequence and have no Update of their own.
  void CollectComponents(GameObject& _object, std::vector<Weak<Component>>& _out, bool _forFrame) const;
  [[nodiscard]] const std::vector<GameObject*>& DrawOrder() const;
  void FlushDestroyQueue();
  void DestroyNow(GameObject* _object);

  static World* s_current;
  ComponentRegistry& m_registry;
  LayoutLoader& m_layouts;
  Engine* m_engine = nullptr;
  std::unique_ptr<WorldContext> m_context;
  std::vector<std::unique_ptr<Scene>> m_scenes;
  std::vector<SceneOp> m_sceneOps;
  std::vector<Weak<GameObject>> m_destroyQueue;
  // The active, enabled components in tree order, as of `m_frameComponentsVersion`.
  std::vector<Weak<Component>> m_frameComponents;
  uint64_t m_treeVersion = 1;
  uint64_t m_sceneChangeCount = 0;
  uint64_t m_frameComponentsVersion = 0;
  mutable std::vector<GameObject*> m_drawOrder;
  mutable uint64_t m_drawOrderVersion = 0;
  mutable std::vector<Camera*> m_cameras;
  mutable uint64_t m_camerasVersion = 0;
  // Find's answers (null included) by name, as of `m_findVersion`: the few names asked for each
  // frame, searched in a row (a compare of lengths rejects most), replaced in turn when full.
  struct FoundName {
    std::string name;
    GameObject* found = nullptr;
  };
  static constexpr size_t FIND_CACHE_SIZE = 32;
  mutable std::vector<FoundName> m_findCache;
  mutable size_t m_findNextSlot = 0;
  mutable uint64_t m_findVersion = 0;
  // Held by pointer: a sequence may start another while it runs, and the vector may move.
  std::vector<std::unique_ptr<WorldTask>> m_tasks;
  uint64_t m_frameCount = 0;
  float m_deltaTime = 0.0f;
  double m_time = 0.0;
  int m_targetFrameRate = 60;
  uint64_t m_reclaimCount = 0;
  bool m_inFrame = false;
};

}  // namespace engine
