/*
 * Keeps the tree of objects and their components: who owns whom, which objects are active, when
 * components wake and end, and the table of known casts for an exact component type. A change to
 * the set or order of an object's children raises that object's children version, which decides
 * whether its kept list of active children still holds. Turning a child on or off edits that list
 * in place instead. Changes are also reported to the current world, whose caches depend on the
 * report. Ownership runs through unique pointers, so a move in the tree takes the pointer out of
 * one list and puts it into another.
 */
#include "engine/object.h"

#include <algorithm>
#include <unordered_map>

#include "engine/assert.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace engine {

namespace {

// The world's caches of the tree (the frame's components, the cameras, the drawing order, finds
// by name) hold until the tree changes: every change of structure, activity, enabling, name or
// sorting tells the world.
void NoteTreeChanged() noexcept {
  // Objects can change while no world is current; there are then no caches to drop.
  if (World* w = World::Current()) w->NoteTreeChanged();
}

}  // namespace

// ---- TypeCasts

detail::TypeCasts& detail::TypeCasts::For(const std::type_info& _exact) {
  // Node-based, so the tables stay where components point at them.
  static std::unordered_map<const std::type_info*, TypeCasts> s_tables;
  // The first request for a type makes an empty table; later ones find it again and store the same
  // address in `exact`.
  TypeCasts& table = s_tables[&_exact];
  table.exact = &_exact;
  return table;
}

// SlotOf keeps the result in a static, so this runs once per target type. Slots count up from 0:
// the third target type gets slot 2, and a table first asked about it grows to three entries, with
// unanswered ones left at NOT_ASKED.
size_t detail::TypeCasts::NewSlot() noexcept {
  static size_t s_next = 0;
  return s_next++;
}

// ---- Component

// A component's end changes the tree: a list of components kept while the tree stays as it was
// (the frame's) holds only components that exist.
Component::~Component() { NoteTreeChanged(); }

void Component::SetEnabled(bool _enabled) noexcept {
  if (m_enabled == _enabled) return;
  m_enabled = _enabled;
  NoteTreeChanged();
}

// Needs an attached component and a current world, as both pointers are followed unchecked.
World& Component::world() const noexcept { return *m_gameObject->world(); }

// A component not yet attached has no object and counts as inactive.
bool Component::IsActiveAndEnabled() const noexcept { return m_enabled && m_gameObject && m_gameObject->activeInHierarchy(); }

void Component::StartCoroutine(Task _task) {
  if (!_task.valid()) return;
  // Begin is called before the task joins m_tasks, so a sequence is not counted as running during
  // that call. When it returns false the task is dropped, with a log line only if it left an
  // error.
  if (!_task.Begin()) {
    if (auto e = _task.error()) {
      try {
        // Rethrowing is how the message is read out of the stored exception; both handlers end it
        // here, so the caller of StartCoroutine does not see it.
        std::rethrow_exception(e);
      } catch (const std::exception& ex) {
        Log::Error("step sequence on '{}' failed: {}", m_gameObject->name(), ex.what());
      } catch (...) {
        Log::Error("step sequence on '{}' failed", m_gameObject->name());
      }
    }
    return;
  }
  m_tasks.push_back(std::move(_task));
  // A component the frame passed over (no Update of its own) takes part again for its sequence.
  if (m_casts && m_casts->isFrameIdle) NoteTreeChanged();
}

void Component::StopAllCoroutines() { m_tasks.clear(); }

size_t Component::RunningCoroutineCount() const noexcept {
  // Finished tasks can still be in the list, so its size alone would count too many.
  return static_cast<size_t>(std::count_if(m_tasks.begin(), m_tasks.end(), [](const Task& t) { return !t.done(); }));
}

// ---- GameObject

GameObject::GameObject(std::string _name) : m_name(std::move(_name)) {}

GameObject::~GameObject() {
  // Children go first, then components in reverse order of attachment.
  m_children.clear();
  // The type table goes first: while a component is destroyed, both lists hold the others.
  while (!m_components.empty()) {
    // GetComponent loops over this table's length, so a component's destructor that looks for a
    // sibling no longer reaches its own entry.
    m_componentCasts.pop_back();
    m_components.pop_back();
  }
}

World* GameObject::world() const noexcept { return World::Current(); }

void GameObject::SetName(std::string _name) {
  m_name = std::move(_name);
  NoteTreeChanged();
}

void GameObject::SetSortingOrder(int _order) noexcept {
  if (m_sortingOrder == _order) return;
  m_sortingOrder = _order;
  NoteTreeChanged();
}

void GameObject::SetOverrideSorting(bool _override) noexcept {
  if (m_overrideSorting == _override) return;
  m_overrideSorting = _override;
  NoteTreeChanged();
}

// Walks up to the root on each call. With A active, B under it inactive and C under B active, C
// answers false because of B.
bool GameObject::activeInHierarchy() const noexcept {
  for (const GameObject* o = this; o != nullptr; o = o->m_parent) {
    if (!o->m_activeSelf || o->m_destroyQueued) return false;
  }
  return true;
}

void GameObject::SetActive(bool _active) {
  if (m_activeSelf == _active) return;
  m_activeSelf = _active;
  // The parent's kept list is corrected in place; raising its version instead would cost a full
  // pass over all its children at the next request.
  if (m_parent) m_parent->NoteChildActive(*this, _active);
  NoteTreeChanged();
  // Components of an object that was made inactive wake up when it first becomes active.
  if (_active && activeInHierarchy()) WakeRecursive();
}

// Returns the kept list itself, so turning a child on or off during a walk changes the list being
// walked. Its version starts at the largest value and the children's at 0, which makes the first
// call build it.
const std::vector<GameObject*>& GameObject::activeChildren() const {
  if (m_activeChildrenVersion == m_childrenVersion) return m_activeChildren;
  m_activeChildren.clear();
  for (size_t i = 0; i < m_children.size(); ++i) {
    GameObject* child = m_children[i].get();
    // Inactive children get their index too: NoteChildActive needs it to place them when they are
    // turned on later.
    child->m_listedSiblingIndex = i;
    if (child->m_activeSelf) m_activeChildren.push_back(child);
  }
  m_activeChildrenVersion = m_childrenVersion;
  return m_activeChildren;
}

void GameObject::NoteChildActive(GameObject& _child, bool _active) {
  // A list made for an older set of children is made again when it is next asked for.
  if (m_activeChildrenVersion != m_childrenVersion) return;
  // The list is sorted by listed index, so a binary search finds the place. With children 1 and 4
  // active, turning on 2 stops at 4 and inserts before it, giving 1, 2, 4.
  const auto at = std::lower_bound(m_activeChildren.begin(), m_activeChildren.end(), _child.m_listedSiblingIndex,
                                   [](const GameObject* _c, size_t _index) { return _c->m_listedSiblingIndex < _index; });
  const bool listed = at != m_activeChildren.end() && *at == &_child;
  if (_active && !listed) {
    try {
      m_activeChildren.insert(at, &_child);
    } catch (...) {
      m_activeChildrenVersion = ~uint64_t{0};  // out of memory: made whole again when asked
    }
  } else if (!_active && listed) {
    m_activeChildren.erase(at);
  }
}

GameObject* GameObject::GetChild(size_t _index) const noexcept {
  return _index < m_children.size() ? m_children[_index].get() : nullptr;
}

// An object counts as its own descendant, which SetParent relies on to refuse a move under itself.
bool GameObject::IsDescendantOf(const GameObject* _ancestor) const noexcept {
  for (const GameObject* o = this; o != nullptr; o = o->m_parent) {
    if (o == _ancestor) return true;
  }
  return false;
}

GameObject* GameObject::CreateChild(std::string _name) {
  auto child = std::make_unique<GameObject>(std::move(_name));
  child->m_parent = this;
  child->m_scene = m_scene;
  m_children.push_back(std::move(child));
  ++m_childrenVersion;
  NoteTreeChanged();
  return m_children.back().get();
}

// The child must not be null. Its whole subtree takes this object's scene, but no component is
// woken here.
GameObject* GameObject::AdoptChild(std::unique_ptr<GameObject> _child) {
  _child->m_parent = this;
  _child->SetSceneRecursive(m_scene);
  m_children.push_back(std::move(_child));
  ++m_childrenVersion;
  NoteTreeChanged();
  return m_children.back().get();
}

void GameObject::SetSiblingIndex(size_t _index) {
  if (!m_parent) return;  // roots order by their sorting order
  auto& siblings = m_parent->m_children;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
  if (it == siblings.end()) return;
  // Ownership is taken out before the erase; erasing a filled entry would destroy this very
  // object.
  std::unique_ptr<GameObject> self = std::move(*it);
  siblings.erase(it);
  // The index counts places after the removal: moving A to 2 in A B C D gives B C A D.
  const size_t index = std::min(_index, siblings.size());
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
  ++m_parent->m_childrenVersion;
  NoteTreeChanged();
}

void GameObject::ReorderChildren(const std::vector<GameObject*>& _order) {
  // Children already in the listed order stay as they are, and nothing that keeps a list of
  // them has to make it again.
  if (_order.size() <= m_children.size() &&
      std::equal(_order.begin(), _order.end(), m_children.begin(), [](const GameObject* _o, const auto& _c) { return _o == _c.get(); })) {
    return;
  }
  std::unordered_map<const GameObject*, size_t> slot;
  slot.reserve(m_children.size());
  for (size_t i = 0; i < m_children.size(); ++i) slot.emplace(m_children[i].get(), i);
  std::vector<std::unique_ptr<GameObject>> reordered;
  // With the room reserved, nothing allocates once pointers start to move, so running out of
  // memory cannot leave children split between two lists.
  reordered.reserve(m_children.size());
  for (GameObject* child : _order) {
    const auto it = slot.find(child);
    // A pointer already moved out is null, which marks a repeat. For children A B C D and the
    // order C, X, A, C, this loop takes C and A, and the next one adds B and D.
    if (it == slot.end() || !m_children[it->second]) continue;  // not a child, or listed twice
    reordered.push_back(std::move(m_children[it->second]));
  }
  for (auto& rest : m_children) {
    if (rest) reordered.push_back(std::move(rest));
  }
  m_children = std::move(reordered);
  ++m_childrenVersion;
  NoteTreeChanged();
}

// Gives 0 for a root as well as for a first child.
size_t GameObject::GetSiblingIndex() const noexcept {
  if (!m_parent) return 0;
  const auto& siblings = m_parent->m_children;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].get() == this) return i;
  }
  return 0;
}

void GameObject::SetParent(GameObject* _parent) {
  if (_parent == m_parent) return;
  // Such a move would cut the subtree off from the tree and leave it owning itself in a ring.
  if (_parent && _parent->IsDescendantOf(this)) {
    Log::Error("cannot move '{}' under its own descendant '{}'", m_name, _parent->name());
    return;
  }
  // Holds the object between its old and new owner; until it is handed on, leaving this method
  // would destroy the object.
  std::unique_ptr<GameObject> self;
  if (m_parent) {
    auto& siblings = m_parent->m_children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    NAPPET_ASSERT(it != siblings.end(), "a child is always in its parent's list");
    self = std::move(*it);
    siblings.erase(it);
    ++m_parent->m_childrenVersion;
  } else if (m_scene) {
    self = m_scene->ReleaseRoot(this);
  }
  if (!self) {
    Log::Error("'{}' has no owner to move it from", m_name);
    return;
  }
  NoteTreeChanged();
  if (_parent) {
    m_parent = _parent;
    SetSceneRecursive(_parent->m_scene);
    _parent->m_children.push_back(std::move(self));
    ++_parent->m_childrenVersion;
  } else {
    m_parent = nullptr;
    // The object stays in its own scene; one without a scene goes to the world's, which needs a
    // current world.
    Scene* scene = m_scene ? m_scene : &World::Current()->worldScene();
    scene->AdoptRoot(std::move(self));
  }
}

GameObject* GameObject::FindChild(std::string_view _name) const noexcept {
  for (const auto& c : m_children) {
    if (!c->m_destroyQueued && c->m_name == _name) return c.get();
  }
  return nullptr;
}

// An inactive child hides its whole subtree unless inactive ones are asked for. This object's own
// state is not looked at.
GameObject* GameObject::FindDescendant(std::string_view _name, bool _includeInactive) const noexcept {
  for (const auto& c : m_children) {
    if (c->m_destroyQueued) continue;
    if (!_includeInactive && !c->m_activeSelf) continue;
    if (c->m_name == _name) return c.get();
    if (GameObject* found = c->FindDescendant(_name, _includeInactive)) return found;
  }
  return nullptr;
}

GameObject* GameObject::FindPath(std::string_view _path) const noexcept {
  const GameObject* at = this;
  while (!_path.empty() && at != nullptr) {
    const size_t slash = _path.find('/');
    const std::string_view part = _path.substr(0, slash);
    // Empty parts and "." stay where they are, so "A//./B/" finds the same as "A/B", and an empty
    // path gives this object.
    if (!part.empty() && part != ".") at = at->FindChild(part);
    _path = slash == std::string_view::npos ? std::string_view{} : _path.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

// Starts with the root's own name, while FindPath starts below the object it is called on: "R/A"
// from here is "A" for R.
std::string GameObject::PathName() const {
  std::string path = m_name;
  for (const GameObject* o = m_parent; o != nullptr; o = o->m_parent) path = o->m_name + "/" + path;
  return path;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> _component, std::string _typeName, bool _deferAwake) {
  Component* c = _component.get();
  c->m_gameObject = this;
  // Taken from the object itself, not the static type, so the table is that of the most derived
  // class.
  c->m_casts = &detail::TypeCasts::For(typeid(*c));
  if (m_parent) ++m_parent->m_childrenVersion;
  NoteTreeChanged();
  if (_typeName.empty()) {
    if (World* w = World::Current()) {
      if (const std::string* known = w->registry().NameOf(*c)) _typeName = *known;
    }
  }
  c->m_typeName = std::move(_typeName);
  // Reserved first so that the second push cannot fail after the first; the two lists must keep
  // the same length and order.
  m_componentCasts.reserve(m_components.size() + 1);
  m_components.push_back(std::move(_component));
  m_componentCasts.push_back(c->m_casts);
  if (!_deferAwake && activeInHierarchy()) {
    // Set before the call, so that a wake pass started from inside Awake does not run it twice.
    // The component is already listed, so Awake can find it and its siblings.
    c->m_awoken = true;
    c->Awake();
  }
  return c;
}

void GameObject::SetSceneRecursive(Scene* _scene) {
  m_scene = _scene;
  for (auto& c : m_children) c->SetSceneRecursive(_scene);
}

// Checks only this object and those below, so the caller makes sure the ancestors are active.
// Components already awake are passed over, which makes repeated calls harmless.
void GameObject::WakeRecursive() {
  if (!m_activeSelf || m_destroyQueued) return;
  // Index loops: Awake may add components or children.
  for (size_t i = 0; i < m_components.size(); ++i) {
    Component* c = m_components[i].get();
    if (!c->m_awoken) {
      c->m_awoken = true;
      c->Awake();
    }
  }
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->WakeRecursive();
}

// Children are told before their parent, while the whole subtree still exists. Step sequences end
// before OnDestroy, and a component that never woke gets no notice.
void GameObject::NotifyDestroyRecursive() {
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->NotifyDestroyRecursive();
  for (auto& c : m_components) {
    c->m_tasks.clear();
    if (c->m_awoken) c->OnDestroy();
  }
}

void GameObject::MarkDestroyQueuedRecursive() {
  // Each descendant carries the flag itself because FindChild and FindDescendant test only the
  // object at hand, not its ancestors.
  m_destroyQueued = true;
  for (auto& c : m_children) c->MarkDestroyQueuedRecursive();
}

}  // namespace engine
