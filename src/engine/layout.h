// Layout files: scenes and templates written as JSON in the read-only data folder.
//
// A scene file "scenes/<Name>.json" is {"objects": [object, ...]}; a template file is
// {"object": object}. An object is
//   {"name": "HeaderUI",            the object's name (required)
//    "active": true,                 shown and updated (default true)
//    "sortingOrder": 0,              roots only: higher draws and takes touches on top
//    "pos": [x, y] or [x, y, z],     centre offset from the parent's centre, logical pixels
//    "size": [w, h], "stretch": true, "scale": [sx, sy], "rotation": degrees,
//    "template": "templates/X.json", start from a copy of a template (its fields may follow)
//    "components": [{"type": "Text", "text": "...", ...}, ...],
//    "children": [object, ...]}
// Component entries name a registered type and set its fields; a field that refers to an
// object takes a path: "Root/Child" from the scene's roots, "./Child" from the template root,
// "." for the template root itself. Errors name the file and the place in it.
//
// A scene or template file may also list "atlases": ["ui/icons", ...], resource paths of
// sprite atlases (below "Resources/", loaded through the engine's Assets). An Image's "sprite"
// then names a sprite of the first of them that has it, searching a nested template's own
// atlases before those of the file that copies it; a name none of them has is an error. A
// layout that lists no atlases keeps sprite names as plain names (drawn as placeholders).
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets.h"

namespace engine {

class ComponentRegistry;
class GameObject;
class Scene;

class LayoutLoader {
 public:
  LayoutLoader(ComponentRegistry& _registry, std::string _dataFolder);

  // Where "atlases" lists load from (the engine's); without one, a layout listing atlases fails.
  void SetAssets(Assets* _assets) noexcept { m_assets = _assets; }
  [[nodiscard]] Assets* assets() const noexcept { return m_assets; }
  [[nodiscard]] static std::string ScenePath(const std::string& _sceneName) { return "scenes/" + _sceneName + ".json"; }

  // Builds every root object of a scene's layout into `_scene`, then wakes them. On an error
  // nothing is added and `_error` names the file and what is wrong.
  bool BuildScene(Scene& _scene, const std::string& _sceneName, std::string* _error);
  // Copies a template under `_parent` (or as a root of `_scene`) and wakes it.
  GameObject* Instantiate(const std::string& _templatePath, GameObject* _parent, Scene* _scene, std::string* _error);
  // Copies an object of the layout format that is already parsed (a loaded Template's), its
  // images taking sprites from `_atlases`. `_name` is what errors begin with.
  GameObject* InstantiateJson(const nlohmann::json& _object, const std::string& _name,
                              const std::vector<SpriteAtlasPtr>& _atlases, GameObject* _parent, Scene* _scene,
                              std::string* _error);
  // Builds a scene from JSON text given directly (tests, tools).
  bool BuildSceneFromText(Scene& _scene, const std::string& _fileName, const std::string& _text, std::string* _error);

 private:
  struct Build;
  const nlohmann::json* LoadJson(const std::string& _relativePath, std::string* _error);
  // The atlases a file's "atlases" lists, appended to `_out`; false with the reason.
  bool LoadAtlases(const nlohmann::json& _file, std::vector<SpriteAtlasPtr>& _out, std::string* _error);

  ComponentRegistry& m_registry;
  std::string m_dataFolder;
  Assets* m_assets = nullptr;
  std::unordered_map<std::string, std::shared_ptr<nlohmann::json>> m_cache;
  std::unordered_map<std::string, SpriteAtlasPtr> m_atlasCache;
};

}  // namespace engine
