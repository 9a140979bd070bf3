// Objects and components: the scene tree of the engine.
//
// The world owns scenes, a scene owns its root objects, an object owns its children and its
// components. Nothing else owns an object: code that keeps a pointer across frames keeps a
// `Weak<T>` and checks it on every use, because objects may be destroyed by other code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/task.h"
#include "engine/transform.h"

namespace engine {

class GameObject;
class Scene;
class World;
class Component;

// Gives an object a life token so that weak references can tell whether it still exists.
class Tracked {
 public:
  Tracked() : m_life(std::make_shared<char>(0)) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() = default;

  [[nodiscard]] std::weak_ptr<char> LifeToken() const noexcept { return m_life; }

 private:
  std::shared_ptr<char> m_life;
};

// A reference that turns empty once its target is destroyed.
template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(T* _target)  // NOLINT: implicit by design, like a pointer
      : m_target(_target), m_token(_target ? static_cast<const Tracked*>(_target)->LifeToken() : std::weak_ptr<char>{}) {}

  [[nodiscard]] T* Get() const noexcept { return m_token.expired() ? nullptr : m_target; }
  // The target as set, without asking whether it still exists: for a caller that knows it does.
  [[nodiscard]] T* Target() const noexcept { return m_target; }
  T* operator->() const noexcept { return Get(); }
  explicit operator bool() const noexcept { return Get() != nullptr; }
  void Reset() noexcept { *this = Weak{}; }
  // True when a target was set once and is gone now.
  [[nodiscard]] bool IsStale() const noexcept { return m_target != nullptr && m_token.expired(); }

 private:
  T* m_target = nullptr;
  std::weak_ptr<char> m_token;
};

namespace detail {

// What one exact component type converts to: each target type asked for once by dynamic_cast,
// then kept as the target's offset within the object (or NO_CAST), so that finding a component
// by its type is a compare of type tags, never a walk of the class tree with name compares.
// Components have no virtual bases, so one offset holds for every object of the exact type.
// Type facts only: the same for every world, and main-thread like the rest of the tree.
struct TypeCasts {
  static constexpr std::ptrdiff_t NO_CAST = PTRDIFF_MIN;
  static constexpr std::ptrdiff_t NOT_ASKED = PTRDIFF_MAX;
  // The table of an exact type, made on first use and kept for the run.
  [[nodiscard]] static TypeCasts& For(const std::type_info& _exact);
  // Each target type asked for gets a slot of its own, the same in every table (SlotOf), so
  // that a known answer is one index, not a search through the targets asked for so far.
  [[nodiscard]] static size_t NewSlot() noexcept;
  template <class T>
  [[nodiscard]] static size_t SlotOf() noexcept {
    static const size_t s_slot = NewSlot();
    return s_slot;
  }
  // `_c`, a component of this table's exact type, as a T, or null.
  template <class T>
  [[nodiscard]] T* Cast(Component* _c);
  const std::type_info* exact = nullptr;
  // By slot: the target's offset within the object, NO_CAST, or NOT_ASKED.
  std::vector<std::ptrdiff_t> known;
  // The type is known to keep Component's empty Update: once started, and with no step
  // sequence running, its components need no place in the frame.
  bool isFrameIdle = false;
};

// Tells the tables whether T has an Update of its own (found from the type, where it is made).
template <class T>
void NoteFrameWork();

}  // namespace detail

// Base of every behaviour attached to an object. The notices mirror the life of the object.
class Component : public Tracked {
 public:
  ~Component() override;

  [[nodiscard]] GameObject& gameObject() const noexcept { return *m_gameObject; }
  [[nodiscard]] World& world() const noexcept;
  // The registered type name of this component ("" for types never registered).
  [[nodiscard]] const std::string& TypeName() const noexcept { return m_typeName; }

  // Called once, when the component exists and its object is active (fields are set by then).
  virtual void Awake() {}
  // Called once, before the first Update.
  virtual void Start() {}
  // Called once a frame while the object is active in the hierarchy and the component enabled.
  virtual void Update(float /*_deltaTime*/) {}
  // Called when the object is destroyed, before any memory goes.
  virtual void OnDestroy() {}
  // Called when the app goes to the background (true) and comes back (false).
  virtual void OnApplicationPause(bool /*_paused*/) {}

  [[nodiscard]] bool enabled() const noexcept { return m_enabled; }
  void SetEnabled(bool _enabled) noexcept;
  [[nodiscard]] bool IsActiveAndEnabled() const noexcept;

  // This component as a T (its own type, a base or another base of its class), or null: a
  // compare of type tags, the first time for a pair of types a dynamic_cast.
  template <class T>
  [[nodiscard]] T* As() noexcept;
  template <class T>
  [[nodiscard]] const T* As() const noexcept {
    return const_cast<Component*>(this)->As<T>();
  }

  // Starts a step sequence owned by this component. It is resumed once per frame while the
  // object is active, and destroyed with the component.
  void StartCoroutine(Task _task);
  void StopAllCoroutines();
  [[nodiscard]] size_t RunningCoroutineCount() const noexcept;

 private:
  friend class GameObject;
  friend class World;
  GameObject* m_gameObject = nullptr;
  detail::TypeCasts* m_casts = nullptr;  // of the exact type; set when attached
  std::string m_typeName;
  bool m_enabled = true;
  bool m_awoken = false;
  bool m_started = false;
  std::vector<Task> m_tasks;
};

class GameObject : public Tracked {
 public:
  explicit GameObject(std::string _name);
  ~GameObject() override;

  [[nodiscard]] const std::string& name() const noexcept { return m_name; }
  void SetName(std::string _name);

  [[nodiscard]] bool activeSelf() const noexcept { return m_activeSelf; }
  // Active itself and every ancestor active, and not waiting for destruction.
  [[nodiscard]] bool activeInHierarchy() const noexcept;
  void SetActive(bool _active);

  [[nodiscard]] bool IsDestroyQueued() const noexcept { return m_destroyQueued; }

  [[nodiscard]] GameObject* parent() const noexcept { return m_parent; }
  [[nodiscard]] Scene* scene() const noexcept { return m_scene; }
  [[nodiscard]] World* world() const noexcept;
  [[nodiscard]] const std::vector<std::unique_ptr<GameObject>>& children() const noexcept { return m_children; }
  [[nodiscard]] size_t childCount() const noexcept { return m_children.size(); }
  // Moves on whenever the list of children changes (a child made, adopted, moved away, reordered,
  // queued for destruction or given a component), so that a list kept of them knows when to
  // be made again.
  [[nodiscard]] uint64_t childrenVersion() const noexcept { return m_childrenVersion; }
  // The children that are active themselves, in sibling order (those queued for destruction
  // among them). Kept as children are turned on and off, made again after the list of children
  // changed: walks that skip inactive objects go through it, so that a parent of thousands of
  // inactive children costs them only its active ones.
  [[nodiscard]] const std::vector<GameObject*>& activeChildren() const;
  [[nodiscard]] GameObject* GetChild(size_t _index) const noexcept;
  [[nodiscard]] bool IsDescendantOf(const GameObject* _ancestor) const noexcept;

  // Makes a child object, owned by this one.
  GameObject* CreateChild(std::string _name);
  // Takes ownership of a made object as the last child.
  GameObject* AdoptChild(std::unique_ptr<GameObject> _child);
  // Moves this object under another parent (or to the root of its scene when null).
  void SetParent(GameObject* _parent);
  // Moves this object to that place among its siblings (0 draws first; past the end: last).
  void SetSiblingIndex(size_t _index);
  [[nodiscard]] size_t GetSiblingIndex() const noexcept;
  // Puts the listed children first, in the listed order, and the others after them in their
  // present order; entries that are not children of this object are skipped. One pass, so that
  // a list of thousands reorders in linear time where a SetSiblingIndex per child would not.
  void ReorderChildren(const std::vector<GameObject*>& _order);
  // The first direct child of that name, inactive ones included.
  [[nodiscard]] GameObject* FindChild(std::string_view _name) const noexcept;
  // The first object of that name among this object's descendants (depth first, in order);
  // inactive ones only when asked.
  [[nodiscard]] GameObject* FindDescendant(std::string_view _name, bool _includeInactive) const noexcept;
  // A child path "A/B/C" below this object, inactive ones included.
  [[nodiscard]] GameObject* FindPath(std::string_view _path) const noexcept;
  [[nodiscard]] std::string PathName() const;

  // Drawing and touch order of a root object's tree against other roots: higher is on top.
  [[nodiscard]] int sortingOrder() const noexcept { return m_sortingOrder; }
  void SetSortingOrder(int _order) noexcept;
  // A nested object that draws and takes touches at its own sorting order, as if it were a
  // root, instead of with its parent (a dark cover of a canvas that must lie under the models).
  [[nodiscard]] bool overrideSorting() const noexcept { return m_overrideSorting; }
  void SetOverrideSorting(bool _override) noexcept;

  Transform& transform() noexcept { return m_transform; }
  [[nodiscard]] const Transform& transform() const noexcept { return m_transform; }

  template <class T>
  [[nodiscard]] T* GetComponent() const noexcept {
    // Asked of the components' type tables, side by side: a component not of the type is not
    // read at all.
    for (size_t i = 0; i < m_componentCasts.size(); ++i) {
      if (auto* t = m_componentCasts[i]->Cast<T>(m_components[i].get())) return t;
    }
    return nullptr;
  }
  // The component at `_index` of components() as a T, or null; the same as its As<T>, from
  // the type tables.
  template <class T>
  [[nodiscard]] T* ComponentAs(size_t _index) const noexcept {
    return m_componentCasts[_index]->Cast<T>(m_components[_index].get());
  }
  // Every component of the type on this object, in the order they were attached.
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& c : m_components) {
      if (auto* t = c->template As<T>()) found.push_back(t);
    }
    return found;
  }
  template <class T>
  [[nodiscard]] T* GetComponentInParent() const noexcept {
    for (const GameObject* o = this; o != nullptr; o = o->m_parent) {
      if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool _includeInactive) const noexcept;

  template <class T, class... Args>
  T* AddComponent(Args&&... _args) {
    detail::NoteFrameWork<T>();
    return static_cast<T*>(AttachComponent(std::make_unique<T>(std::forward<Args>(_args)...), ""));
  }
  // Attaches a made component; Awake runs at once when the object is active and the world is
  // not building a layout (the layout loader wakes everything once every field is set).
  Component* AttachComponent(std::unique_ptr<Component> _component, std::string _typeName, bool _deferAwake = false);
  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const noexcept { return m_components; }

 private:
  friend class World;
  friend class Scene;
  friend class LayoutLoader;
  void SetSceneRecursive(Scene* _scene);
  void WakeRecursive();
  void NotifyDestroyRecursive();
  void MarkDestroyQueuedRecursive();
  // A child was turned on or off: its place in the kept list of active children follows.
  void NoteChildActive(GameObject& _child, bool _active);

  std::string m_name;
  bool m_activeSelf = true;
  bool m_destroyQueued = false;
  int m_sortingOrder = 0;
  bool m_overrideSorting = false;
  uint64_t m_childrenVersion = 0;
  GameObject* m_parent = nullptr;
  Scene* m_scene = nullptr;
  Transform m_transform;
  std::vector<std::unique_ptr<GameObject>> m_children;
  std::vector<std::unique_ptr<Component>> m_components;
  std::vector<detail::TypeCasts*> m_componentCasts;  // each component's type table, in its place
  // The active children and the children's version they were listed for; each child's index
  // among its siblings as of that listing orders them.
  mutable std::vector<GameObject*> m_activeChildren;
  mutable uint64_t m_activeChildrenVersion = ~uint64_t{0};
  mutable size_t m_listedSiblingIndex = 0;
};

template <class T>
void detail::NoteFrameWork() {
  // `&T::Update` names Component's own member unless T or a base between overrides it.
  constexpr bool ownUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)(float)>;
  if constexpr (!ownUpdate) TypeCasts::For(typeid(T)).isFrameIdle = true;
}

template <class T>
T* detail::TypeCasts::Cast(Component* _c) {
  if constexpr (std::is_base_of_v<Component, T>) {
    if (exact == &typeid(T)) return static_cast<T*>(_c);
  }
  const size_t slot = SlotOf<T>();
  if (slot < known.size() && known[slot] != NOT_ASKED) {
    const std::ptrdiff_t offset = known[slot];
    return offset == NO_CAST ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(_c) + offset);
  }
  T* found = dynamic_cast<T*>(_c);
  if (known.size() <= slot) known.resize(slot + 1, NOT_ASKED);
  known[slot] = found ? reinterpret_cast<char*>(found) - reinterpret_cast<char*>(_c) : NO_CAST;
  return found;
}

template <class T>
T* Component::As() noexcept {
  if (m_casts == nullptr) return dynamic_cast<T*>(this);  // not attached yet
  return m_casts->Cast<T>(this);
}

template <class T>
T* GameObject::GetComponentInChildren(bool _includeInactive) const noexcept {
  if (!_includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (const auto& child : m_children) {
    if (auto* t = child->GetComponentInChildren<T>(_includeInactive)) return t;
  }
  return nullptr;
}

}  // namespace engine
