/*
 * Turns layout JSON into game objects, for a whole scene or for one copy of a template. A `Build`
 * makes the object tree depth first, lets the registered setters fill the component fields, and
 * gathers the errors it meets in the tree. Reference fix-ups that were deferred run once the tree
 * exists; only a build without errors is then placed in the scene or under a parent and woken.
 * Parsed template files and atlases stay cached in the loader, so further copies need no reading.
 */
#include "engine/layout.h"

#include <algorithm>

#include <functional>
#include <set>

#include "engine/files.h"
#include "engine/json_depth.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace engine {

using nlohmann::json;

// One build of a scene or a template: collects errors and deferred reference fix-ups.
struct LayoutLoader::Build final : LayoutContext {
  // A reference, so a `Build` must not outlive its loader; each one here lives within a single
  // call.
  LayoutLoader& loader;
  std::string file;
  std::vector<std::unique_ptr<GameObject>> roots;  // what this build made, before adoption
  Scene* scene = nullptr;                          // the scene that will own the roots
  // Root of the template being built, as given by Anchor(); null while a scene's own objects are
  // made.
  GameObject* templateRoot = nullptr;
  std::vector<std::function<void()>> fixups;
  std::vector<std::string> errors;
  std::vector<SpriteAtlasPtr> atlases;  // searched in order: a nested template's own come first
  // 0 for a scene's own objects, one more for each template entered; `InstantiateJson` starts at
  // 1.
  int templateDepth = 0;

  Build(LayoutLoader& _loader, std::string _file) : loader(_loader), file(std::move(_file)) {}

  [[nodiscard]] GameObject* Anchor() const override { return templateRoot; }
  // "." is the anchor and "./A/B" a path below it. Other paths begin with a root's name:
  // "Canvas/Panel/Title" splits into the root "Canvas" and "Panel/Title" below it. This build's
  // roots, not yet in the scene, are searched first, then the scene's; the anchor comes last,
  // which lets an instantiated template name its own root. Null when nothing matches.
  [[nodiscard]] GameObject* ResolvePath(const std::string& _path, GameObject* _anchor) const override {
    if (_path == ".") return _anchor;
    if (_path.rfind("./", 0) == 0) return _anchor ? _anchor->FindPath(_path.substr(2)) : nullptr;
    const size_t slash = _path.find('/');
    const std::string rootName = _path.substr(0, slash);
    GameObject* root = nullptr;
    for (const auto& r : roots) {
      if (r->name() == rootName) {
        root = r.get();
        break;
      }
    }
    if (!root && scene) root = scene->FindRoot(rootName);
    if (!root && _anchor && _anchor->name() == rootName) root = _anchor;
    if (!root) return nullptr;
    return slash == std::string::npos ? root : root->FindPath(_path.substr(slash + 1));
  }
  void Defer(std::function<void()> _fixup) override { fixups.push_back(std::move(_fixup)); }
  void AddError(std::string _error) override { errors.push_back(std::move(_error)); }
  [[nodiscard]] ComponentRegistry& registry() const override { return loader.m_registry; }
  [[nodiscard]] SpritePtr FindSprite(std::string_view _name) const override {
    for (const auto& atlas : atlases) {
      if (SpritePtr s = atlas->GetSprite(_name)) return s;
    }
    return nullptr;
  }
  [[nodiscard]] std::vector<std::string> AtlasNames() const override {
    std::vector<std::string> names;
    for (const auto& atlas : atlases) names.push_back(atlas->name());
    return names;
  }

  void ApplyObjectKeys(GameObject& _o, const json& _j, const std::string& _where);
  void ApplyComponents(GameObject& _o, const json& _list, const std::string& _where);
  std::unique_ptr<GameObject> MakeObject(const json& _j, const std::string& _where);

  // Needs at least one recorded error, since front() on an empty list is undefined. Three errors
  // give the first one's text and "(and 2 more)".
  [[nodiscard]] std::string ErrorText() const {
    std::string text = file + ": " + errors.front();
    if (errors.size() > 1) text += " (and " + std::to_string(errors.size() - 1) + " more)";
    return text;
  }
};

namespace {

// A key newly read by ApplyObjectKeys or MakeObject has to be listed here too, or files that use
// it are refused.
const std::set<std::string> kObjectKeys = {"name",    "active", "sortingOrder", "overrideSorting", "pos",        "size",
                                           "stretch", "scale",  "rotation",     "template",        "components", "children"};

// True only when the key is present and parses. An absent key is no error and leaves `_out` alone,
// which is how a copy keeps its template's value. The contains() test must come first: operator[]
// on a const json may not be given a missing key.
template <class V>
bool Take(const json& _j, const char* _key, V& _out, LayoutContext& _ctx, const std::string& _where) {
  if (!_j.contains(_key)) return false;
  std::string error;
  if (!field::Parse(_j[_key], _out, error)) {
    _ctx.AddError(_where + " \"" + _key + "\": " + error);
    return false;
  }
  return true;
}

}  // namespace

// Runs on new objects and on ones already filled from a template, so only keys present in `_j`
// change anything. An unknown key is recorded and the rest still applied, so one load counts
// further mistakes too.
void LayoutLoader::Build::ApplyObjectKeys(GameObject& _o, const json& _j, const std::string& _where) {
  for (auto it = _j.begin(); it != _j.end(); ++it) {
    if (!kObjectKeys.contains(it.key())) AddError(_where + ": unknown key \"" + it.key() + "\"");
  }
  // These locals only receive the parsed value. Their defaults never reach the object, because the
  // setter is called only when Take succeeds.
  bool active = true;
  if (Take(_j, "active", active, *this, _where)) _o.SetActive(active);
  int32_t order = 0;
  if (Take(_j, "sortingOrder", order, *this, _where)) _o.SetSortingOrder(order);
  bool overrideSorting = false;
  if (Take(_j, "overrideSorting", overrideSorting, *this, _where)) _o.SetOverrideSorting(overrideSorting);
  Transform& t = _o.transform();
  Take(_j, "pos", t.position, *this, _where);
  Take(_j, "size", t.size, *this, _where);
  Take(_j, "stretch", t.stretch, *this, _where);
  Take(_j, "scale", t.scale, *this, _where);
  Take(_j, "rotation", t.rotation, *this, _where);
}

void LayoutLoader::Build::ApplyComponents(GameObject& _o, const json& _list, const std::string& _where) {
  if (!_list.is_array()) {
    AddError(_where + ": \"components\" must be a list");
    return;
  }
  for (size_t i = 0; i < _list.size(); ++i) {
    const json& cj = _list[i];
    const std::string where = _where + " components[" + std::to_string(i) + "]";
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
      AddError(where + ": a component is {\"type\": name, fields...}");
      continue;
    }
    const std::string typeName = cj["type"].get<std::string>();
    const ComponentType* type = loader.m_registry.Find(typeName);
    if (!type) {
      AddError(where + ": unknown component type '" + typeName + "'");
      continue;
    }
    // The k-th entry of a type sets the object's k-th component of that type when there is one
    // (a template's, set again) and adds one otherwise, so an object may carry several.
    const size_t nth =
        static_cast<size_t>(std::count_if(_list.begin(), _list.begin() + static_cast<std::ptrdiff_t>(i), [&](const json& _prev) {
          return _prev.is_object() && _prev.contains("type") && _prev["type"] == typeName;
        }));
    // For the types A, B, A in a list, the third entry has nth = 1: the object's first A is passed
    // over and its second is set again, or a new A is added if it has only one.
    Component* c = nullptr;
    size_t seen = 0;
    for (const auto& existing : _o.components()) {
      if (existing->TypeName() != typeName) continue;
      if (seen++ == nth) {
        c = existing.get();
        break;
      }
    }
    // Waking is deferred because the fields are set only below and the references later still; the
    // callers wake the finished tree.
    if (!c) c = _o.AttachComponent(type->make(), typeName, /*_deferAwake=*/true);
    for (auto it = cj.begin(); it != cj.end(); ++it) {
      if (it.key() == "type") continue;
      auto f = type->fields.find(it.key());
      if (f == type->fields.end()) {
        AddError(where + " '" + typeName + "': unknown field \"" + it.key() + "\"");
        continue;
      }
      // The setter gets this build as its context, through which it can record errors, find
      // sprites and defer references.
      f->second(*c, it.value(), *this, where + " '" + typeName + "' field \"" + it.key() + "\"");
    }
  }
}

// Calls itself for a template's object and for each child. Null is returned only before this
// object gets its keys and components, and with an error recorded, so the build as a whole fails
// even though a null child is merely left out here.
std::unique_ptr<GameObject> LayoutLoader::Build::MakeObject(const json& _j, const std::string& _where) {
  if (!_j.is_object() || !_j.contains("name") || !_j["name"].is_string()) {
    AddError(_where + ": an object needs a \"name\" text");
    return nullptr;
  }
  const std::string name = _j["name"].get<std::string>();
  const std::string where = _where + " '" + name + "'";
  std::unique_ptr<GameObject> o;
  if (_j.contains("template")) {
    if (!_j["template"].is_string()) {
      AddError(where + ": \"template\" must be a path");
      return nullptr;
    }
    // Ends the recursion of a template that leads back to itself. Counted from a scene, the 17th
    // nested template is still entered and the 18th refused.
    if (templateDepth > 16) {
      AddError(where + ": templates nest too deep (a template that copies itself?)");
      return nullptr;
    }
    const std::string path = _j["template"].get<std::string>();
    std::string error;
    // The pointer stays good while nested templates add to the cache, because each document is
    // held by its own shared_ptr.
    const json* tj = loader.LoadJson(path, &error);
    if (!tj) {
      AddError(where + ": " + error);
      return nullptr;
    }
    if (!tj->is_object() || !tj->contains("object")) {
      AddError(where + ": template '" + path + "' has no \"object\"");
      return nullptr;
    }
    std::vector<SpriteAtlasPtr> own;
    if (!loader.LoadAtlases(*tj, own, &error)) {
      AddError(where + ": template '" + path + "': " + error);
      return nullptr;
    }
    // The template's own references resolve against its own root, its sprites in its own
    // atlases first.
    GameObject* outerRoot = templateRoot;
    // Cleared so that the first object of the nested call becomes the root at the `templateRoot`
    // test below.
    templateRoot = nullptr;
    std::vector<SpriteAtlasPtr> outerAtlases = atlases;
    atlases.insert(atlases.begin(), own.begin(), own.end());
    ++templateDepth;
    o = MakeObject((*tj)["object"], path + ":");
    --templateDepth;
    atlases = std::move(outerAtlases);
    templateRoot = outerRoot;
    // Tested only after the outer root and atlases are back in place, so that objects built after
    // a failed copy still resolve in the right template.
    if (!o) return nullptr;
    // The copy is named by the place that uses it. The keys, components and children given there
    // are then applied on top of the template's.
    o->SetName(name);
  } else {
    o = std::make_unique<GameObject>(name);
  }
  // Has to happen before the components are applied, since their setters can ask for Anchor().
  if (templateDepth > 0 && !templateRoot) templateRoot = o.get();
  ApplyObjectKeys(*o, _j, where);
  if (_j.contains("components")) ApplyComponents(*o, _j["components"], where);
  if (_j.contains("children")) {
    const json& children = _j["children"];
    if (!children.is_array()) {
      AddError(where + ": \"children\" must be a list");
    } else {
      for (size_t i = 0; i < children.size(); ++i) {
        if (auto child = MakeObject(children[i], where + " children[" + std::to_string(i) + "]")) o->AdoptChild(std::move(child));
      }
    }
  }
  return o;
}

LayoutLoader::LayoutLoader(ComponentRegistry& _registry, std::string _dataFolder)
    : m_registry(_registry), m_dataFolder(std::move(_dataFolder)) {}

// The cache owns the returned document. Only files that parsed are kept, so a failed load is tried
// again, while a cached file is not reread after a change on disk.
const json* LayoutLoader::LoadJson(const std::string& _relativePath, std::string* _error) {
  auto it = m_cache.find(_relativePath);
  if (it != m_cache.end()) return it->second.get();
  // Looks for ".." anywhere in the text, so a name such as "a..b" is refused as well.
  if (_relativePath.find("..") != std::string::npos || (!_relativePath.empty() && _relativePath.front() == '/')) {
    if (_error) *_error = "layout path '" + _relativePath + "' must stay inside the data folder";
    return nullptr;
  }
  std::string error;
  auto text = ReadWholeFile(JoinPath(m_dataFolder, _relativePath), &error);
  if (!text) {
    if (_error) *_error = error;
    return nullptr;
  }
  if (!CheckJsonDepth(*text, _relativePath, _error)) return nullptr;
  std::shared_ptr<json> parsed;
  try {
    parsed = std::make_shared<json>(json::parse(*text));
  } catch (const json::exception& e) {  // a syntax error, or a number out of range
    if (_error) *_error = _relativePath + ": not valid JSON (" + e.what() + ")";
    return nullptr;
  }
  m_cache[_relativePath] = parsed;
  return parsed.get();
}

// A file without "atlases" succeeds and adds nothing. On failure `_out` may already hold the
// atlases listed before the bad entry; the callers then give up the list.
bool LayoutLoader::LoadAtlases(const json& _file, std::vector<SpriteAtlasPtr>& _out, std::string* _error) {
  if (!_file.is_object() || !_file.contains("atlases")) return true;
  const json& list = _file["atlases"];
  if (!list.is_array()) {
    if (_error) *_error = "\"atlases\" must be a list of resource paths";
    return false;
  }
  for (const json& entry : list) {
    if (!entry.is_string()) {
      if (_error) *_error = "\"atlases\" must be a list of resource paths, found " + field::Describe(entry);
      return false;
    }
    const std::string path = entry.get<std::string>();
    // Layouts are built again and again (templates copied per item): each atlas is read once.
    if (const auto it = m_atlasCache.find(path); it != m_atlasCache.end()) {
      _out.push_back(it->second);
      continue;
    }
    // Asked only after the cache, so a layout whose atlases were all read before needs no asset
    // loader.
    if (!m_assets) {
      if (_error) *_error = "atlas '" + path + "': this layout loader has no asset loader to read it with";
      return false;
    }
    std::string error;
    auto atlas = std::dynamic_pointer_cast<const SpriteAtlas>(m_assets->LoadResource(path, AssetKind::ATLAS, &error));
    if (!atlas) {
      if (_error) *_error = error;
      return false;
    }
    // The cache takes a copy of the pointer, so this must come before the move into `_out`.
    m_atlasCache.emplace(path, atlas);
    _out.push_back(std::move(atlas));
  }
  return true;
}

}  // namespace engine

namespace engine {

namespace {

// Runs the reference fix-ups; they may add errors.
void RunFixups(std::vector<std::function<void()>>& _fixups) {
  for (size_t i = 0; i < _fixups.size(); ++i) _fixups[i]();
  _fixups.clear();
}

}  // namespace

bool LayoutLoader::BuildSceneFromText(Scene& _scene, const std::string& _fileName, const std::string& _text,
                                      std::string* _error) {
  if (!CheckJsonDepth(_text, _fileName, _error)) return false;
  json doc;
  try {
    doc = json::parse(_text);
  } catch (const json::exception& e) {  // a syntax error, or a number out of range
    if (_error) *_error = _fileName + ": not valid JSON (" + e.what() + ")";
    return false;
  }
  Build b(*this, _fileName);
  b.scene = &_scene;
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    if (_error) *_error = _fileName + ": a scene file is {\"objects\": [...]}";
    return false;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() != "objects" && it.key() != "atlases") b.AddError("unknown key \"" + it.key() + "\"");
  }
  std::string atlasError;
  if (!LoadAtlases(doc, b.atlases, &atlasError)) {
    if (_error) *_error = _fileName + ": " + atlasError;
    return false;
  }
  const json& objects = doc["objects"];
  for (size_t i = 0; i < objects.size(); ++i) {
    if (auto o = b.MakeObject(objects[i], "objects[" + std::to_string(i) + "]")) b.roots.push_back(std::move(o));
  }
  // All roots are made by now, so a reference may name an object that comes later in the file.
  // This has to stay ahead of the adoption below, which moves away the roots that ResolvePath
  // searches.
  RunFixups(b.fixups);
  if (!b.errors.empty()) {
    if (_error) *_error = b.ErrorText();
    return false;  // the made objects were never woken; they go without notices
  }
  std::vector<GameObject*> made;
  // The scene gets its first object only here, so a file with errors adds nothing to it.
  for (auto& r : b.roots) {
    made.push_back(r.get());
    _scene.AdoptRoot(std::move(r));
  }
  // Waking waits until all roots are adopted, so a component woken early can already find the
  // objects of later roots in the scene.
  for (GameObject* o : made) o->WakeRecursive();
  return true;
}

bool LayoutLoader::BuildScene(Scene& _scene, const std::string& _sceneName, std::string* _error) {
  const std::string path = ScenePath(_sceneName);
  std::string error;
  auto text = ReadWholeFile(JoinPath(m_dataFolder, path), &error);
  if (!text) {
    if (_error) *_error = error;
    return false;
  }
  return BuildSceneFromText(_scene, path, *text, _error);
}

// The parent or the scene owns the returned object; null means that nothing was placed.
GameObject* LayoutLoader::Instantiate(const std::string& _templatePath, GameObject* _parent, Scene* _scene, std::string* _error) {
  std::string error;
  const json* tj = LoadJson(_templatePath, &error);
  if (!tj) {
    if (_error) *_error = error;
    return nullptr;
  }
  if (!tj->is_object() || !tj->contains("object")) {
    if (_error) *_error = _templatePath + ": a template file is {\"object\": {...}}";
    return nullptr;
  }
  std::vector<SpriteAtlasPtr> atlases;
  if (!LoadAtlases(*tj, atlases, &error)) {
    if (_error) *_error = _templatePath + ": " + error;
    return nullptr;
  }
  return InstantiateJson((*tj)["object"], _templatePath, atlases, _parent, _scene, _error);
}

// With both given, `_parent` receives the object and `_scene` serves only to resolve paths.
GameObject* LayoutLoader::InstantiateJson(const json& _object, const std::string& _name,
                                          const std::vector<SpriteAtlasPtr>& _atlases, GameObject* _parent, Scene* _scene,
                                          std::string* _error) {
  Build b(*this, _name);
  b.scene = _scene;
  b.atlases = _atlases;
  // Starts as if inside a template, so the first object made becomes the root that Anchor() gives.
  b.templateDepth = 1;
  auto o = b.MakeObject(_object, "object");
  RunFixups(b.fixups);
  if (!o || !b.errors.empty()) {
    if (_error) *_error = b.errors.empty() ? _name + ": the object could not be made" : b.ErrorText();
    return nullptr;
  }
  // Kept because the move below hands over ownership and empties `o`.
  GameObject* raw = o.get();
  if (_parent) {
    _parent->AdoptChild(std::move(o));
  } else if (_scene) {
    _scene->AdoptRoot(std::move(o));
  } else {
    if (_error) *_error = _name + ": no parent or scene to place the copy in";
    return nullptr;
  }
  // Tested after placing, since the parent can decide the answer: under an inactive parent the
  // copy is not woken here.
  if (raw->activeInHierarchy()) raw->WakeRecursive();
  return raw;
}

}  // namespace engine
