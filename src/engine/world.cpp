/*
 * Owns the scenes and their objects and runs them frame by frame. Frame carries out the scene
 * loads and unloads asked for earlier, runs Awake, Start and Update, resumes step sequences and
 * finally frees destroyed objects. Draw order, cameras, frame components and names already looked
 * up are kept until m_treeVersion moves on, so code that changes the tree has to call
 * NoteTreeChanged. The first scene is the world's own and content scenes follow it. Destroyed
 * objects and unloading scenes drop out of searches at once but are freed later.
 */
#include "engine/world.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/assert.h"
#include "engine/camera.h"
#include "engine/layout.h"
#include "engine/log.h"

namespace engine {

World* World::s_current = nullptr;

// ---- Scene

Scene::~Scene() = default;

GameObject* Scene::FindRoot(std::string_view _name) const noexcept {
  for (const auto& r : m_roots) {
    // A root waiting to be destroyed no longer answers to its name, so a new one can take the name
    // in the same frame.
    if (!r->IsDestroyQueued() && r->name() == _name) return r.get();
  }
  return nullptr;
}

namespace {

void NoteSceneChanged() noexcept {
  // Scenes can change while there is no world, and then there are no kept lists to renew.
  if (World* w = World::Current()) w->NoteTreeChanged();
}

}  // namespace

GameObject* Scene::CreateRoot(std::string _name) {
  auto object = std::make_unique<GameObject>(std::move(_name));
  // Taken before the move, after which the scene owns the object and the caller holds a plain
  // pointer.
  GameObject* raw = object.get();
  AdoptRoot(std::move(object));
  return raw;
}

void Scene::AdoptRoot(std::unique_ptr<GameObject> _object) {
  // Takes over ownership. The old parent link is dropped and the whole subtree is told its new
  // scene.
  _object->m_parent = nullptr;
  _object->SetSceneRecursive(this);
  m_roots.push_back(std::move(_object));
  NoteSceneChanged();
}

std::unique_ptr<GameObject> Scene::ReleaseRoot(GameObject* _object) {
  auto it = std::find_if(m_roots.begin(), m_roots.end(), [_object](const auto& r) { return r.get() == _object; });
  // Null means the object is no root of this scene. Otherwise the caller becomes the owner, and
  // dropping the result frees the object.
  if (it == m_roots.end()) return nullptr;
  std::unique_ptr<GameObject> released = std::move(*it);
  m_roots.erase(it);
  NoteSceneChanged();
  return released;
}

// ---- AsyncOperation

void AsyncOperation::OnCompleted(std::function<void()> _callback) {
  // A callback added after the end runs at once, before this call returns, so callers need not
  // check first.
  if (m_done) {
    _callback();
    return;
  }
  m_callbacks.push_back(std::move(_callback));
}

void AsyncOperation::Complete(std::string _error) {
  // The first completion wins; a later one changes neither the error nor the callbacks.
  if (m_done) return;
  m_done = true;
  m_error = std::move(_error);
  // The list moves to a local, so whatever the callbacks captured is released when this call ends.
  // m_done is already set, so a callback that adds another has it run directly.
  auto callbacks = std::move(m_callbacks);
  for (auto& cb : callbacks) cb();
}

// ---- World

World::World(ComponentRegistry& _registry, LayoutLoader& _layouts) : m_registry(_registry), m_layouts(_layouts) {
  NAPPET_ASSERT(s_current == nullptr, "one world at a time");
  s_current = this;
  // The world's scene must stay at index 0: ContentSceneNames and the search for a scene to unload
  // both start at 1.
  m_scenes.push_back(std::make_unique<Scene>(WORLD_SCENE_NAME));
}

World::~World() {
  // The world's own sequences end first: what they hold may point into the scenes.
  for (auto& t : m_tasks) t->status->done = true;
  // Callers may still hold the statuses, which is why these were marked done before the sequences
  // go.
  m_tasks.clear();
  // Every object gets its OnDestroy before anything is freed, content scenes first.
  for (auto it = m_scenes.rbegin(); it != m_scenes.rend(); ++it) {
    for (auto& root : (*it)->m_roots) root->NotifyDestroyRecursive();
  }
  while (!m_scenes.empty()) m_scenes.pop_back();
  m_context.reset();
  // Cleared last, so s_current still names this world while OnDestroy handlers run and objects are
  // freed.
  s_current = nullptr;
}

Scene* World::FindScene(std::string_view _name) const noexcept {
  for (const auto& s : m_scenes) {
    if (s->name() == _name && !s->m_unloading) return s.get();
  }
  return nullptr;
}

std::vector<std::string> World::ContentSceneNames() const {
  std::vector<std::string> names;
  // A scene waiting to be unloaded is still listed here, though FindScene no longer returns it.
  for (size_t i = 1; i < m_scenes.size(); ++i) names.push_back(m_scenes[i]->name());
  return names;
}

AsyncOperationPtr World::LoadSceneAsync(std::string _name) {
  auto op = std::make_shared<AsyncOperation>();
  // Nothing is loaded yet. A request made in frame 7 is carried out at the start of frame 8.
  m_sceneOps.push_back(SceneOp{.load = true, .name = std::move(_name), .op = op, .requestedFrame = m_frameCount});
  return op;
}

AsyncOperationPtr World::UnloadSceneAsync(std::string _name) {
  auto op = std::make_shared<AsyncOperation>();
  // The scene leaves searches and draw order now, while its objects live until the request is
  // carried out. A missing name is queued all the same, because a load requested just before may
  // have made the scene by then.
  if (Scene* s = FindScene(_name)) {
    s->m_unloading = true;
    NoteTreeChanged();
  }
  m_sceneOps.push_back(SceneOp{.load = false, .name = std::move(_name), .op = op, .requestedFrame = m_frameCount});
  return op;
}

bool World::LoadWorldScene(std::string* _error) {
  std::string error;
  if (!m_layouts.BuildScene(worldScene(), WORLD_SCENE_NAME, &error)) {
    if (_error) *_error = error;
    return false;
  }
  return true;
}

void World::CompleteSceneOps() {
  if (m_sceneOps.empty()) return;
  std::vector<SceneOp> due;
  std::vector<SceneOp> later;
  for (auto& op : m_sceneOps) (op.requestedFrame < m_frameCount ? due : later).push_back(std::move(op));
  // The due requests are taken out first, so a callback that asks for another scene adds to
  // m_sceneOps without disturbing the loop below.
  m_sceneOps = std::move(later);
  for (auto& op : due) {
    if (op.load) {
      // Built apart from the world and added only on success, so a failed layout leaves no
      // half-made scene. The error reaches the caller through the operation, and the remaining
      // requests go on.
      auto scene = std::make_unique<Scene>(op.name);
      std::string error;
      if (!m_layouts.BuildScene(*scene, op.name, &error)) {
        Log::Error("scene '{}' could not be loaded: {}", op.name, error);
        op.op->Complete(error);
        continue;
      }
      m_scenes.push_back(std::move(scene));
      NoteTreeChanged();
      ++m_sceneChangeCount;
      op.op->Complete();
    } else {
      // Starting one past the beginning keeps the world's own scene from being unloaded by name.
      auto it = std::find_if(m_scenes.begin() + 1, m_scenes.end(), [&](const auto& s) { return s->name() == op.name; });
      if (it == m_scenes.end()) {
        const std::string error = "no loaded scene of that name";
        Log::Error("scene '{}' could not be unloaded: {}", op.name, error);
        op.op->Complete(error);
        continue;
      }
      // The scene leaves the list before its objects hear OnDestroy, so those handlers cannot find
      // it any more. Completion comes last, when everything in it has been freed.
      std::unique_ptr<Scene> scene = std::move(*it);
      m_scenes.erase(it);
      NoteTreeChanged();
      ++m_sceneChangeCount;
      for (auto& root : scene->m_roots) root->NotifyDestroyRecursive();
      scene.reset();
      op.op->Complete();
    }
  }
}

GameObject* World::CreateObject(std::string _name, Scene* _scene) {
  Scene* scene = _scene ? _scene : &worldScene();
  return scene->CreateRoot(std::move(_name));
}

void World::Destroy(GameObject* _object) {
  // The mark covers the whole subtree, so destroying a child of a dying object does nothing more:
  // it goes with its parent.
  if (_object == nullptr || _object->IsDestroyQueued()) return;
  _object->MarkDestroyQueuedRecursive();
  if (GameObject* parent = _object->parent()) ++parent->m_childrenVersion;
  NoteTreeChanged();
  m_destroyQueue.emplace_back(_object);
  // During a frame the object is only marked, since one of its components may be the caller; Frame
  // frees it at the end. Outside a frame it is freed before this returns.
  if (!m_inFrame) FlushDestroyQueue();
}

namespace {

GameObject* FindActive(const GameObject& _object, std::string_view _name) {
  if (!_object.activeSelf() || _object.IsDestroyQueued()) return nullptr;
  // An object comes before its children, and an inactive one hides everything below it even if a
  // child has the name.
  if (_object.name() == _name) return const_cast<GameObject*>(&_object);
  for (const GameObject* c : _object.activeChildren()) {
    if (GameObject* found = FindActive(*c, _name)) return found;
  }
  return nullptr;
}

}  // namespace

GameObject* World::Find(std::string_view _name) const noexcept {
  if (m_findVersion != m_treeVersion) {
    m_findCache.clear();
    m_findNextSlot = 0;
    m_findVersion = m_treeVersion;
  }
  // Misses are kept as well, so asking each frame for an object that does not exist walks the tree
  // only after a change.
  for (const FoundName& known : m_findCache) {
    if (known.name.size() == _name.size() && known.name == _name) return known.found;
  }
  GameObject* found = nullptr;
  for (const auto& scene : m_scenes) {
    if (scene->m_unloading) continue;
    for (const auto& root : scene->m_roots) {
      if ((found = FindActive(*root, _name)) != nullptr) break;
    }
    if (found) break;
  }
  // The function is noexcept, so a failed allocation that got out would end the program.
  try {
    if (m_findCache.size() < FIND_CACHE_SIZE) {
      m_findCache.push_back(FoundName{.name = std::string(_name), .found = found});
    } else {
      // A full cache is overwritten in turn: slot 0, then 1, and from the last slot back to 0.
      m_findCache[m_findNextSlot] = FoundName{.name = std::string(_name), .found = found};
      m_findNextSlot = (m_findNextSlot + 1) % FIND_CACHE_SIZE;
    }
  } catch (...) {
    // Out of memory: the answer stands, it is only not kept.
  }
  return found;
}

GameObject* World::Instantiate(const std::string& _templatePath, GameObject* _parent, std::string* _error) {
  std::string error;
  // The copy goes into its parent's scene, or the world's scene without a parent. A failure is
  // logged even when the caller passes no _error.
  GameObject* made = m_layouts.Instantiate(_templatePath, _parent, _parent ? _parent->scene() : &worldScene(), &error);
  if (!made) {
    Log::Error("template '{}' could not be copied: {}", _templatePath, error);
    if (_error) *_error = error;
  }
  return made;
}

namespace {

// Active nested objects that sort on their own, in tree order.
void CollectOverrideSorting(GameObject& _object, std::vector<GameObject*>& _out) {
  for (GameObject* child : _object.activeChildren()) {
    if (child->IsDestroyQueued()) continue;
    if (child->overrideSorting()) _out.push_back(child);
    // The search goes on below an object already listed, as one inside it may sort on its own too.
    // RaycastTree and CollectCameras skip these in the parent's walk, so none is visited twice.
    CollectOverrideSorting(*child, _out);
  }
}

}  // namespace

const std::vector<GameObject*>& World::RootsInDrawOrder() const { return DrawOrder(); }

// Returns the kept list itself, which a later call may rebuild, so a loop that changes the tree
// needs its own copy.
const std::vector<GameObject*>& World::DrawOrder() const {
  if (m_drawOrderVersion == m_treeVersion) return m_drawOrder;
  m_drawOrderVersion = m_treeVersion;
  std::vector<GameObject*>& roots = m_drawOrder;
  roots.clear();
  for (const auto& scene : m_scenes) {
    if (scene->m_unloading) continue;
    for (const auto& r : scene->m_roots) {
      roots.push_back(r.get());
      // An inactive root stays in the list and its users check activity themselves, but nothing
      // below it is collected.
      if (r->activeSelf() && !r->IsDestroyQueued()) CollectOverrideSorting(*r, roots);
    }
  }
  // Stable sorting keeps tree order among equals: A, B and C with orders 0, 5 and 0 come out as A,
  // C, B.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const GameObject* a, const GameObject* b) { return a->sortingOrder() < b->sortingOrder(); });
  return roots;
}

namespace {

void CollectCameras(const GameObject& _o, std::vector<Camera*>& _out, bool _isSortingRoot) {
  if (!_o.activeSelf() || _o.IsDestroyQueued()) return;
  if (_o.overrideSorting() && !_isSortingRoot) return;  // found as a root of its own
  for (const auto& c : _o.components()) {
    if (auto* camera = c->As<Camera>(); camera && camera->enabled()) _out.push_back(camera);
  }
  for (const GameObject* child : _o.activeChildren()) CollectCameras(*child, _out, false);
}

}  // namespace

const std::vector<Camera*>& World::Cameras() const {
  if (m_camerasVersion == m_treeVersion) return m_cameras;
  m_camerasVersion = m_treeVersion;
  m_cameras.clear();
  for (const GameObject* root : DrawOrder()) {
    if (root->parent() && !root->parent()->activeInHierarchy()) continue;
    // Without true, a nested object with its own sorting would be turned away at once and its
    // cameras never found.
    CollectCameras(*root, m_cameras, true);
  }
  return m_cameras;
}

void World::CollectComponents(GameObject& _object, std::vector<Weak<Component>>& _out, bool _forFrame) const {
  if (!_object.activeSelf() || _object.IsDestroyQueued()) return;
  for (const auto& c : _object.m_components) {
    if (!c->enabled()) continue;
    // A type marked idle is left out only once it has started and runs no sequence; until then it
    // must be listed, because Awake, Start and sequence steps are driven from this list.
    const bool idle = _forFrame && c->m_casts && c->m_casts->isFrameIdle && c->m_started && c->m_tasks.empty();
    if (!idle) _out.emplace_back(c.get());
  }
  for (GameObject* child : _object.activeChildren()) CollectComponents(*child, _out, _forFrame);
}

namespace {

void ReportTaskFailure(const std::string& _owner, const Task& _task) {
  auto e = _task.error();
  // Step also returns false for a sequence that simply finished, and that is not reported.
  if (!e) return;
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    Log::Error("step sequence on {} failed: {}", _owner, ex.what());
  } catch (...) {
    Log::Error("step sequence on {} failed", _owner);
  }
}

void ReportTaskFailure(const Component& _component, const Task& _task) {
  ReportTaskFailure("'" + _component.gameObject().name() + "'", _task);
}

constexpr const char* WORLD_TASK_OWNER = "the world";

}  // namespace

void World::Frame(float _deltaTime) {
  World* previous = s_current;
  s_current = this;
  m_inFrame = true;
  // Counted before the scene requests are looked at, so those of the previous frame are now due.
  ++m_frameCount;
  m_deltaTime = _deltaTime;
  m_time += _deltaTime;

  CompleteSceneOps();

  // Follows the scene requests, so a scene loaded in this frame gets its first Update in it.
  // Objects created during the loops below wait for the next frame.
  if (m_frameComponentsVersion != m_treeVersion) {
    m_frameComponents.clear();
    for (auto& scene : m_scenes) {
      if (scene->m_unloading) continue;
      for (auto& root : scene->m_roots) CollectComponents(*root, m_frameComponents, true);
    }
    m_frameComponentsVersion = m_treeVersion;
  }
  // While the tree stays as the list was made, every component in it exists (a component's end
  // changes the tree) and is active and enabled; once something changes during the frame, each
  // is checked again.
  const uint64_t listed = m_frameComponentsVersion;
  const auto alive = [this, listed](const Weak<Component>& _ref) { return m_treeVersion == listed ? _ref.Target() : _ref.Get(); };

  for (auto& ref : m_frameComponents) {
    Component* c = alive(ref);
    if (!c || (m_treeVersion != listed && !c->IsActiveAndEnabled())) continue;
    if (!c->m_awoken) {
      // The flag is set before the call so that Awake cannot run twice. Start follows at once, so
      // a component later in the list may not be awake yet when this Start runs.
      c->m_awoken = true;
      c->Awake();
    }
    if (!c->m_started) {
      c->m_started = true;
      c->Start();
    }
    // Awake or Start may have ended the component.
    if (!alive(ref)) continue;
    c->Update(_deltaTime);
  }

  // Step sequences resume after every Update of the frame.
  for (auto& ref : m_frameComponents) {
    Component* c = alive(ref);
    if (!c || c->m_tasks.empty() || (m_treeVersion != listed && !c->IsActiveAndEnabled())) continue;
    // Sequences started during this loop wait for the next frame; index loop since a
    // sequence may start another on the same component.
    const size_t count = c->m_tasks.size();
    for (size_t i = 0; i < count && i < c->m_tasks.size(); ++i) {
      if (!c->m_tasks[i].Step(_deltaTime)) ReportTaskFailure(*c, c->m_tasks[i]);
      if (!alive(ref)) break;  // the sequence destroyed its own component
    }
    if (alive(ref)) {
      // Finished sequences are removed after the loop, since removing them inside it would shift
      // the indices.
      std::erase_if(c->m_tasks, [](const Task& t) { return t.done() || t.error(); });
    }
  }

  StepWorldTasks(_deltaTime);

  m_inFrame = false;
  // By now no loop above still holds pointers into the tree. With m_inFrame off, a Destroy called
  // from an OnDestroy frees its object right away.
  FlushDestroyQueue();
  // Gives the place back to a world that was current before this frame; if there was none, this
  // one stays current.
  s_current = previous ? previous : this;
}

std::shared_ptr<const TaskStatus> World::StartTask(Task _task) {
  auto status = std::make_shared<TaskStatus>();
  // The first part runs inside this call. A sequence that ends or fails there is never listed, and
  // its status comes back already done.
  if (!_task.valid() || !_task.Begin()) {
    ReportTaskFailure(WORLD_TASK_OWNER, _task);
    status->done = true;
    return status;
  }
  m_tasks.push_back(
      std::make_unique<WorldTask>(WorldTask{.task = std::move(_task), .status = status, .startedFrame = m_frameCount}));
  return status;
}

size_t World::runningTaskCount() const noexcept { return m_tasks.size(); }

void World::StepWorldTasks(float _deltaTime) {
  // Sequences started during this loop are not reached: they are pushed after `count`.
  const size_t count = m_tasks.size();
  for (size_t i = 0; i < count; ++i) {
    // The reference survives a Step that starts more sequences: the vector may move its pointers,
    // but each WorldTask stays where it is.
    WorldTask& t = *m_tasks[i];
    // One begun earlier in this frame has already had its first run.
    if (t.startedFrame >= m_frameCount) continue;
    if (!t.task.Step(_deltaTime)) {
      ReportTaskFailure(WORLD_TASK_OWNER, t.task);
      // Set after a failure too, or whoever waits on the status would wait forever.
      t.status->done = true;
    }
  }
  std::erase_if(m_tasks, [](const auto& _t) { return _t->status->done; });
}

void World::SendApplicationPause(bool _paused) {
  // Collected before any handler runs, as handlers may change the tree. Passing false includes the
  // idle components, which need the pause as well.
  std::vector<Weak<Component>> all;
  for (auto& scene : m_scenes) {
    for (auto& root : scene->m_roots) CollectComponents(*root, all, false);
  }
  for (auto& ref : all) {
    if (Component* c = ref.Get(); c && c->m_awoken) c->OnApplicationPause(_paused);
  }
}

void World::ReclaimMemory() {
  // malloc_trim hands free heap memory back to the system; with other C libraries only the counter
  // moves.
  ++m_reclaimCount;
  // Our memory is not collected; what can be reclaimed is the heap that was freed since.
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void World::FlushDestroyQueue() {
  // Destruction may queue more objects (OnDestroy of one destroys another): loop until empty.
  while (!m_destroyQueue.empty()) {
    // Objects queued by an OnDestroy land in the emptied member, not in the list being walked, and
    // the outer loop picks them up. An entry already freed along with its parent gives null and is
    // skipped.
    auto queue = std::move(m_destroyQueue);
    m_destroyQueue.clear();
    for (auto& ref : queue) {
      if (GameObject* o = ref.Get()) DestroyNow(o);
    }
  }
}

void World::DestroyNow(GameObject* _object) {
  // OnDestroy runs while the object still has its parent and scene. Only then is it taken from its
  // owner, which frees it with everything below it.
  _object->NotifyDestroyRecursive();
  NoteTreeChanged();
  if (GameObject* parent = _object->parent()) {
    auto& siblings = parent->m_children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [_object](const auto& c) { return c.get() == _object; });
    if (it != siblings.end()) siblings.erase(it);
    ++parent->m_childrenVersion;
  } else if (Scene* scene = _object->scene()) {
    // The object is freed when this pointer goes out of scope.
    auto owned = scene->ReleaseRoot(_object);
  }
}

}  // namespace engine
