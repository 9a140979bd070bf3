// The art generator: what make_art writes into a fresh folder, that a second run writes the
// same bytes, and how it refuses a bad species table.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <zip.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/files.h"
#include "support/test_world.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// ---- reading what the tool wrote

std::map<std::string, std::string> ReadTree(const fs::path& _root) {
  // Keys are paths relative to the root, so two trees in different folders compare equal when
  // their names and bytes match. A file that cannot be read is kept with empty content instead of
  // being left out.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(_root)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), _root).string()] = engine::ReadWholeFile(entry.path().string()).value_or("");
  }
  return files;
}

// Reads each entry of an archive into memory, keyed by its name in the archive. An archive that
// cannot be opened gives an empty map, which ReadBundle then treats as having no manifest, so the
// failure shows up in the tests as an empty bundle name.
std::map<std::string, std::string> ReadZip(const std::string& _path) {
  std::map<std::string, std::string> entries;
  int err = 0;
  zip_t* zip = zip_open(_path.c_str(), ZIP_RDONLY, &err);
  if (zip == nullptr) return entries;
  const zip_int64_t n = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    // The stat gives the uncompressed size, so the buffer can be made to its full length before
    // the one read that fills it.
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st);
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
    zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    entries[st.name] = std::move(bytes);
  }
  zip_close(zip);
  return entries;
}

// Rows run from the top with four bytes a pixel (red, green, blue, alpha) and no padding. At does
// no bounds check: in a 440-wide picture, At(1, 1) points at byte (440 + 1) * 4 = 1764. The
// pointer is good only while the object lives and its vector is not resized.
struct Pixels {
  int w = 0;
  int h = 0;
  std::vector<uint8_t> rgba;
  [[nodiscard]] const uint8_t* At(int _x, int _y) const { return &rgba[(static_cast<size_t>(_y) * w + _x) * 4]; }
};

// Decodes a PNG; an empty result when it is not one.
Pixels Decode(const std::string& _png) {
  Pixels out;
  // The last argument makes SDL_image close the memory stream itself, also when loading fails. The
  // stream only refers to the bytes of _png, which stay alive for the whole call.
  SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(_png.data(), static_cast<int>(_png.size())), 1);
  if (loaded == nullptr) return out;
  // RGBA32 means red, green, blue, alpha in memory order on any byte order, so the tests can index
  // channels 0 to 3 whatever format the PNG was stored in.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  out.w = rgba->w;
  out.h = rgba->h;
  out.rgba.resize(static_cast<size_t>(out.w) * out.h * 4);
  for (int y = 0; y < out.h; ++y) {
    // A surface's pitch may be larger than four bytes times its width, so rows are copied one at a
    // time and the padding is left behind.
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
    std::copy_n(row, static_cast<size_t>(out.w) * 4, &out.rgba[static_cast<size_t>(y) * out.w * 4]);
  }
  SDL_FreeSurface(rgba);
  return out;
}

// A decoded texture with its named rectangles, each stored as x, y, width, height. Fits accepts a
// rectangle that ends exactly on the border: in a texture 256 wide, x 200 with width 56 fits (256
// <= 256) and x 201 does not. An empty texture has no room for any rectangle.
struct Atlas {
  Pixels texture;
  std::map<std::string, std::array<int, 4>> rects;

  [[nodiscard]] bool Fits(const std::array<int, 4>& _r) const {
    return _r[0] >= 0 && _r[1] >= 0 && _r[2] > 0 && _r[3] > 0 && _r[0] + _r[2] <= texture.w && _r[1] + _r[3] <= texture.h;
  }
  // The sprite's own pixels (none when its rect is outside the texture).
  [[nodiscard]] Pixels Sprite(const std::string& _name) const {
    // An unknown name throws std::out_of_range, which gtest reports as a failed test; callers that
    // want a readable message check rects first.
    const auto& r = rects.at(_name);
    if (!Fits(r)) return {};
    Pixels out{r[2], r[3], {}};
    for (int y = 0; y < r[3]; ++y) {
      for (int x = 0; x < r[2]; ++x) {
        const uint8_t* p = texture.At(r[0] + x, r[1] + y);
        out.rgba.insert(out.rgba.end(), p, p + 4);
      }
    }
    return out;
  }
};

// The caller says how to fetch the texture, so the same parser serves atlases inside a bundle and
// atlases on disk. A texture that cannot be fetched comes back as "" and leaves the width at 0,
// which is what the "does not decode" assertions look for. A JSON key that is not there throws
// instead.
Atlas ParseAtlas(const std::string& _json, const std::function<std::string(const std::string&)>& _readTexture) {
  Atlas a;
  const json j = json::parse(_json);
  a.texture = Decode(_readTexture(j.at("texture").get<std::string>()));
  for (const json& s : j.at("sprites")) a.rects[s.at("name").get<std::string>()] = s.at("rect").get<std::array<int, 4>>();
  return a;
}

// An asset bundle read into memory: its manifest rows, templates and atlases by asset name.
struct Bundle {
  // Stays empty when the archive or its manifest cannot be found, which is why the bundle tests
  // assert the name before anything else.
  std::string name;
  std::map<std::string, std::string> types;  // asset -> type
  std::map<std::string, json> templates;
  std::map<std::string, Atlas> atlases;
  // Files that the manifest names but the archive does not hold.
  std::set<std::string> missingFiles;
};

// Goes through the manifest's rows rather than the archive's entries, so only listed assets become
// templates or atlases. Rows of other types are only recorded in types.
Bundle ReadBundle(const std::string& _path) {
  Bundle b;
  const std::map<std::string, std::string> entries = ReadZip(_path);
  if (!entries.contains("AssetBundleManifest")) return b;
  const json manifest = json::parse(entries.at("AssetBundleManifest"));
  b.name = manifest.at("bundle").get<std::string>();
  for (const json& row : manifest.at("assets")) {
    const std::string name = row.at("name").get<std::string>();
    const std::string file = row.at("file").get<std::string>();
    b.types[name] = row.at("type").get<std::string>();
    if (!entries.contains(file)) {
      // The row is noted and skipped instead of throwing, so a test can report the absent files
      // together.
      b.missingFiles.insert(file);
      continue;
    }
    if (b.types[name] == "template") b.templates[name] = json::parse(entries.at(file));
    if (b.types[name] == "atlas") {
      // The texture is looked up directly among the archive's entries, so it needs no manifest row
      // of its own.
      b.atlases[name] = ParseAtlas(
          entries.at(file), [&](const std::string& _texture) { return entries.contains(_texture) ? entries.at(_texture) : ""; });
    }
  }
  return b;
}

// Calls `_visit` for every object of a layout tree with its path ("." for the root).
void ForEachObject(const json& _object, const std::function<void(const json&, const std::string&)>& _visit,
                   const std::string& _path = ".") {
  // A parent is visited before its children. Paths leave out the root's own name: a Body child of
  // the root is "./Body" and its BodyImage child "./Body/BodyImage". Siblings with the same name
  // would get the same path, and callers that key a map by path would keep only the last.
  _visit(_object, _path);
  if (!_object.contains("children")) return;
  for (const json& child : _object.at("children"))
    ForEachObject(child, _visit, _path + "/" + child.at("name").get<std::string>());
}

// Finds the components of one type on this object alone, not on its children, in their stored
// order. The pointers refer into _object, so the JSON must outlive the result; do not pass a
// temporary whose lifetime ends before the pointers are used.
std::vector<const json*> ComponentsOf(const json& _object, const std::string& _type) {
  std::vector<const json*> out;
  if (!_object.contains("components")) return out;
  for (const json& c : _object.at("components")) {
    if (c.at("type") == _type) out.push_back(&c);
  }
  return out;
}

// Lists the ids in table order. A file that does not load gives an empty list, and loops over it
// would then check nothing; the test of the model bundle guards against that by asserting the
// exact number of species.
std::vector<int> SpeciesIds(const std::string& _xml) {
  pugi::xml_document doc;
  doc.load_file(_xml.c_str());
  std::vector<int> ids;
  for (const pugi::xml_node info : doc.child("table").children("info")) ids.push_back(info.attribute("animaID").as_int());
  return ids;
}

// Formats one number into an asset name: "an%05d" with 10 gives "an00010". The buffer holds 31
// characters and the terminator, and snprintf cuts anything longer, so keep formats short.
std::string Numbered(const char* _format, int _n) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, _format, _n);
  return buffer;
}

// Runs a command, returning its exit status and what it printed on either stream.
std::pair<int, std::string> RunCommand(const std::string& _command) {
  // The string goes to a shell as it stands, so the paths put into it must need no quoting.
  // Reading to the end before pclose keeps the tool from blocking on a full pipe.
  std::string output;
  FILE* pipe = popen((_command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = pclose(pipe);
  // pclose returns a wait status, not an exit code. A process ended by a signal has no exit code
  // and is reported as -1, which still differs from the 0 that means success.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// ---- the fixture: two runs of the real tool

// ---- the fixture: one run of the real tool, read back once for every test

class ArtGen : public ::testing::Test {
 protected:
  // Runs the tool once for the whole suite, since drawing and decoding everything again for each
  // test would only repeat the same work. The tests share these objects and must only read them.
  // The bundles are loaded only if the tool succeeded, because the assertion returns early.
  static void SetUpTestSuite() {
    first = new testing_support::TempDir;
    const auto [status, output] = RunCommand(std::string(MAKE_ART) + " " + first->path() + " " + SPECIES_XML);
    ASSERT_EQ(status, 0) << output;
    models = new Bundle(ReadBundle(first->path() + "/AssetBundles/anima_models"));
    panels = new Bundle(ReadBundle(first->path() + "/AssetBundles/anima_panels"));
  }
  // Deleting the folder object also removes the files, so this has to wait until the last test:
  // ResourceAtlas and ResourceTemplate read from disk each time they are called. Deleting a
  // pointer that is still null does nothing.
  static void TearDownTestSuite() {
    delete models;
    delete panels;
    delete first;
  }

  static Atlas ResourceAtlas(const std::string& _path) {
    const fs::path file = fs::path(first->path()) / "Resources" / (_path + ".atlas.json");
    return ParseAtlas(engine::ReadWholeFile(file.string()).value_or("{}"), [&](const std::string& _texture) {
      return engine::ReadWholeFile((file.parent_path() / _texture).string()).value_or("");
    });
  }
  // A file that cannot be read becomes JSON null, so callers can check is_object() and name the
  // path in their message.
  static json ResourceTemplate(const std::string& _path) {
    return json::parse(engine::ReadWholeFile(first->path() + "/Resources/" + _path + ".json").value_or("null"));
  }

  static inline testing_support::TempDir* first = nullptr;
  static inline Bundle* models = nullptr;
  static inline Bundle* panels = nullptr;
};

// Compares whole maps, so a file written by only one of the runs fails just as a changed byte
// does. Against the build's folder the check goes one way: each file made here must be there with
// the same bytes, but other files in that folder are not looked at.
TEST_F(ArtGen, TwoRunsWriteTheSameBytesAndTheBuildHoldsThem) {
  const testing_support::TempDir second;
  const auto [status, output] = RunCommand(std::string(MAKE_ART) + " " + second.path() + " " + SPECIES_XML);
  ASSERT_EQ(status, 0) << output;
  const auto made = ReadTree(first->path());
  EXPECT_EQ(made, ReadTree(second.path()));
  // The build ran the tool on the same table into its data folder.
  for (const auto& [path, bytes] : made) {
    // "<missing>" stands in for an unreadable file so that it cannot be mistaken for an empty one.
    EXPECT_EQ(engine::ReadWholeFile((fs::path(NAPPET_BUILD_DATA_DIR) / path).string()).value_or("<missing>"), bytes) << path;
  }
  for (const auto& [path, bytes] : made) EXPECT_EQ(path.find(".tmp"), std::string::npos) << "a temporary file was left: " << path;
}

// Checks each species by name and then the total: 30 ids must give exactly 60 templates, so a
// leftover or unexpected template fails even though the loop never visits it. The fixed count must
// be changed together with the species table.
TEST_F(ArtGen, TheModelBundleListsAModelAndASilhouetteForEverySpecies) {
  ASSERT_EQ(models->name, "anima_models");
  EXPECT_TRUE(models->missingFiles.empty());
  const std::vector<int> ids = SpeciesIds(SPECIES_XML);
  ASSERT_EQ(ids.size(), 30u);
  for (int id : ids) {
    for (const std::string& name : {Numbered("an%05d", id), Numbered("an%05d", id) + "_silhouette"}) {
      ASSERT_TRUE(models->templates.contains(name)) << name;
      EXPECT_EQ(models->templates.at(name).at("object").at("name"), name);
      // The 320 x 320 box is relied on further down, where outlines are laid over each other and
      // the feet are located on a panel.
      const json& size = models->templates.at(name).at("object").at("size");
      EXPECT_EQ(size, json::array({320, 320})) << name;
    }
  }
  EXPECT_EQ(models->templates.size(), 2 * ids.size());
}

// Builds the full list, pn00010 to pn00090 and fr00000 to fr00050, and compares it as a set, so a
// template too many fails as well as one too few.
TEST_F(ArtGen, ThePanelBundleListsEveryHabitatPanelAndEveryFrameGrade) {
  ASSERT_EQ(panels->name, "anima_panels");
  EXPECT_TRUE(panels->missingFiles.empty());
  std::set<std::string> expected;
  for (int type = 1; type <= 9; ++type) expected.insert(Numbered("pn%05d", type * 10));
  for (int grade = 0; grade <= 5; ++grade) expected.insert(Numbered("fr%05d", grade * 10));
  std::set<std::string> found;
  for (const auto& [name, t] : panels->templates) found.insert(name);
  EXPECT_EQ(found, expected);
}

// Every image in every template of both bundles names a sprite of the template's own atlases,
// catches no touches, and every atlas's rects fit its texture without overlapping.
TEST_F(ArtGen, TemplatesNameOnlySpritesOfTheirAtlasesAndAtlasesFitTheirTextures) {
  for (const Bundle* bundle : {models, panels}) {
    for (const auto& [name, atlas] : bundle->atlases) {
      ASSERT_GT(atlas.texture.w, 0) << name << ": the texture does not decode";
      std::vector<std::array<int, 4>> rects;
      for (const auto& [sprite, r] : atlas.rects) {
        EXPECT_TRUE(atlas.Fits(r)) << name << "/" << sprite;
        for (const auto& o : rects) {
          // Two rectangles are apart when one ends at or before the start of the other on either
          // axis. Touching is allowed: x 0 with width 10 and x 10 with width 10 pass because 10 <=
          // 10.
          const bool apart = r[0] + r[2] <= o[0] || o[0] + o[2] <= r[0] || r[1] + r[3] <= o[1] || o[1] + o[3] <= r[1];
          EXPECT_TRUE(apart) << name << "/" << sprite << " overlaps another sprite";
        }
        // Each rectangle is compared only with those stored before it, so each pair is tested once
        // and none against itself.
        rects.push_back(r);
      }
    }
    for (const auto& [name, t] : bundle->templates) {
      std::vector<const Atlas*> atlases;
      for (const json& a : t.at("atlases")) {
        ASSERT_TRUE(bundle->atlases.contains(a.get<std::string>())) << name << " uses " << a;
        atlases.push_back(&bundle->atlases.at(a.get<std::string>()));
      }
      int images = 0;
      const std::string& templateName = name;  // clang 14 cannot capture a structured binding
      ForEachObject(t.at("object"), [&](const json& _o, const std::string& _path) {
        for (const json* img : ComponentsOf(_o, "Image")) {
          ++images;
          // A key that is left out counts as true here, so the generator has to write false on
          // each image explicitly.
          EXPECT_EQ(img->value("raycastTarget", true), false) << templateName << " " << _path;
          const std::string sprite = img->at("sprite").get<std::string>();
          bool found = false;
          // A template may list several atlases, and the sprite may come from any one of them.
          for (const Atlas* a : atlases) found = found || a->rects.contains(sprite);
          EXPECT_TRUE(found) << templateName << " " << _path << " names " << sprite;
        }
      });
      // A template without images would pass the checks above without testing anything, so at
      // least one is demanded.
      EXPECT_GT(images, 0) << name;
    }
  }
}

// The Animator of every model and silhouette: its parameters, its eight states, the
// transitions between them, and targets and clips that exist.
TEST_F(ArtGen, ModelsHaveTheAnimatorTheGameDrives) {
  const std::set<std::string> states = {"STAND", "SLEEP", "JOY", "EVOLVE", "SAD", "TOUCH", "IDLE", "SELECT"};
  for (const auto& [name, t] : models->templates) {
    const json& root = t.at("object");
    const auto animators = ComponentsOf(root, "Animator");
    ASSERT_EQ(animators.size(), 1u) << name;
    const json& a = *animators.front();
    // The starting state value 1 is the same one that the transitions from a mood back to STAND
    // wait for, checked below.
    EXPECT_EQ(a.at("parameters"), json::parse(R"({"state": 1, "touchMotNumber": 0, "isIdle": false, "isSelect": false})"))
        << name;
    const json& layer = a.at("layers").at(0);
    EXPECT_EQ(layer.at("defaultState"), "STAND");
    std::set<std::string> names;
    for (const json& s : layer.at("states")) names.insert(s.at("name").get<std::string>());
    EXPECT_EQ(names, states) << name;

    std::map<std::string, const json*> objects;
    // The pointers refer into the suite's shared bundle, so they stay valid for the whole loop.
    // Paths have the "./Body" form that show, hide and the motions' targets use.
    ForEachObject(root, [&](const json& _o, const std::string& _path) { objects[_path] = &_o; });
    for (const json& s : layer.at("states")) {
      for (const char* list : {"show", "hide"}) {
        for (const json& path : s.at(list))
          EXPECT_TRUE(objects.contains(path.get<std::string>())) << name << " " << s.at("name") << " " << path;
      }
      for (const json& m : s.at("motions")) {
        const std::string target = m.at("target").get<std::string>();
        ASSERT_TRUE(objects.contains(target)) << name << " " << target;
        // It is not enough that the target exists: the clip has to be on an Animation component of
        // that very object, not on a parent or child.
        bool hasClip = false;
        for (const json* anim : ComponentsOf(*objects.at(target), "Animation")) {
          for (const json& clip : anim->at("clips")) hasClip = hasClip || clip.at("name") == m.at("clip");
        }
        EXPECT_TRUE(hasClip) << name << " " << target << " has no clip " << m.at("clip");
      }
    }

    // (from, to) -> the transition; the moods come from ANY, standing again only from them.
    std::map<std::pair<std::string, std::string>, json> transitions;
    // Keyed by the pair of states, so if a pair were listed twice the later one would be the one
    // checked.
    for (const json& tr : layer.at("transitions"))
      transitions[{tr.at("from").get<std::string>(), tr.at("to").get<std::string>()}] = tr;
    EXPECT_FALSE(transitions.contains({"ANY", "STAND"})) << name;
    const std::pair<const char*, int> moods[] = {{"SLEEP", 2}, {"JOY", 3}, {"EVOLVE", 4}, {"SAD", 5}};
    for (const auto& [mood, value] : moods) {
      ASSERT_TRUE(transitions.contains({"ANY", mood})) << name << " " << mood;
      // The whole condition list is compared, so an extra condition fails too. For JOY it must be
      // exactly one entry: state Equals 3.
      EXPECT_EQ(transitions.at({"ANY", mood}).at("conditions"),
                json::parse(R"([{"param": "state", "mode": "Equals", "value": )" + std::to_string(value) + "}]"));
      ASSERT_TRUE(transitions.contains({mood, "STAND"})) << name << " " << mood;
      EXPECT_EQ(transitions.at({mood, "STAND"}).at("conditions"),
                json::parse(R"([{"param": "state", "mode": "Equals", "value": 1}])"));
    }
    // There is no contains() check for these three; at() throws when the transition is absent, and
    // that fails the test as well.
    EXPECT_EQ(transitions.at({"STAND", "TOUCH"}).at("conditions"),
              json::parse(R"([{"param": "touchMotNumber", "mode": "Equals", "value": 1}])"));
    EXPECT_EQ(transitions.at({"STAND", "IDLE"}).at("conditions"), json::parse(R"([{"param": "isIdle", "mode": "If"}])"));
    EXPECT_EQ(transitions.at({"STAND", "SELECT"}).at("conditions"), json::parse(R"([{"param": "isSelect", "mode": "If"}])"));
    for (const char* shortMotion : {"TOUCH", "IDLE", "SELECT"}) {
      ASSERT_TRUE(transitions.contains({shortMotion, "STAND"})) << name << " " << shortMotion;
      // JSON numbers compare by value, so 1 and 1.0 in the file both pass.
      EXPECT_EQ(transitions.at({shortMotion, "STAND"}).at("exitTime"), 1.0);
    }
  }
}

// The silhouette keeps the model's objects and motions but shows only a black body of the
// model's shape, edge softened.
TEST_F(ArtGen, SilhouettesAreTheModelsShapeInBlack) {
  for (int id : SpeciesIds(SPECIES_XML)) {
    const std::string model = Numbered("an%05d", id);
    const json& sil = models->templates.at(model + "_silhouette");
    const json& col = models->templates.at(model);
    std::set<std::string> silPaths;
    std::set<std::string> colPaths;
    ForEachObject(sil.at("object"), [&](const json&, const std::string& _p) { silPaths.insert(_p); });
    ForEachObject(col.at("object"), [&](const json&, const std::string& _p) { colPaths.insert(_p); });
    // Equal path sets matter because the layers, compared next, refer to objects by path: the same
    // animator can drive both templates only if both have the same objects.
    EXPECT_EQ(silPaths, colPaths) << model;
    EXPECT_EQ(ComponentsOf(sil.at("object"), "Animator").front()->at("layers"),
              ComponentsOf(col.at("object"), "Animator").front()->at("layers"))
        << model;

    std::map<std::string, std::string> silSprites;
    std::map<std::string, std::string> colSprites;
    ForEachObject(sil.at("object"), [&](const json& _o, const std::string& _p) {
      for (const json* img : ComponentsOf(_o, "Image")) silSprites[_p] = img->at("sprite").get<std::string>();
    });
    ForEachObject(col.at("object"), [&](const json& _o, const std::string& _p) {
      for (const json* img : ComponentsOf(_o, "Image")) colSprites[_p] = img->at("sprite").get<std::string>();
    });
    // Only the body has a picture.
    ASSERT_EQ(silSprites.size(), 1u) << model;
    ASSERT_TRUE(silSprites.contains("./Body/BodyImage")) << model;
    // The coloured body is looked up in the silhouette's atlas too, so both sprites have to be
    // packed into that one atlas or Sprite throws.
    const Atlas& atlas = models->atlases.at(sil.at("atlases").at(0).get<std::string>());
    const Pixels black = atlas.Sprite(silSprites.at("./Body/BodyImage"));
    const Pixels body = atlas.Sprite(colSprites.at("./Body/BodyImage"));
    ASSERT_EQ(black.w, body.w);
    ASSERT_EQ(black.h, body.h);
    int edge = 0;
    int solid = 0;
    for (size_t i = 0; i < black.rgba.size(); i += 4) {
      // The shape is the alpha channel, compared pixel by pixel, so even a softened edge must
      // match the model's exactly.
      EXPECT_EQ(black.rgba[i + 3], body.rgba[i + 3]) << model << ": the shape differs";
      if (black.rgba[i + 3] == 0) continue;
      // The channels are added as ints, so the sum is 0 only if each of the three is 0. Fully
      // transparent pixels were skipped above because their colour cannot be seen.
      ASSERT_EQ(black.rgba[i] + black.rgba[i + 1] + black.rgba[i + 2], 0) << model << ": a visible pixel is not black";
      (black.rgba[i + 3] == 255 ? solid : edge) += 1;
    }
    EXPECT_GT(solid, 5000) << model;
    EXPECT_GT(edge, 100) << model << ": the edge is not anti-aliased";
  }
}

// Covers the atlases stored as loose files. Unlike the bundle test it checks only that rectangles
// lie inside the texture, not that they keep clear of each other.
TEST_F(ArtGen, ResourceAtlasesDecodeWithRoomForEveryRect) {
  for (const char* path : {"UI/00_common/LVframe", "UI/20_box/an_icons01", "UI/20_box/an_icons02", "UI/20_box/an_icons03",
                           "UI/20_box/rarity", "prefab/effect/fx_sprites", "prefab/ui/shop/shop_eggs", "UI/90_story/story"}) {
    const Atlas atlas = ResourceAtlas(path);
    ASSERT_GT(atlas.texture.w, 0) << path << ": the texture does not decode";
    EXPECT_FALSE(atlas.rects.empty()) << path;
    for (const auto& [sprite, r] : atlas.rects) EXPECT_TRUE(atlas.Fits(r)) << path << "/" << sprite;
  }
}

// One interface sprite that must exist, with its nominal size in pixels. The test allows an eighth
// either way, so these are targets rather than exact sizes.
struct RequiredSprite {
  std::string atlas;
  std::string name;
  int w;
  int h;
  bool clearCentre;  // a frame: nothing drawn in the middle
};

// Spells out the sprites by name instead of reading them from the output, so one that is no longer
// generated is noticed. Grades run from 0 to 5 and rarities from 1 to 5; the loops differ on
// purpose in where they start.
std::vector<RequiredSprite> RequiredSprites() {
  std::vector<RequiredSprite> all;
  for (int g = 0; g <= 5; ++g) {
    all.push_back({"UI/00_common/LVframe", Numbered("LVF_fr%05d", g * 10), 140, 140, true});
    all.push_back({"UI/20_box/an_icons01", Numbered("frm%02d", g), 160, 160, true});
  }
  for (int r = 1; r <= 5; ++r) {
    all.push_back({"UI/20_box/an_icons01", Numbered("rare%02d", r), 64, 64, false});
    all.push_back({"UI/20_box/rarity", Numbered("rarity_%02d", r), 200, 40, false});
  }
  all.push_back({"UI/20_box/an_icons01", "favorite", 56, 56, false});
  all.push_back({"UI/20_box/an_icons01", "setcursor", 176, 176, true});
  for (int id : SpeciesIds(SPECIES_XML)) {
    // The icon's atlas depends on the id: 59 goes to the first, 60 and 99 to the second, 100 to
    // the third. SpeciesIconsAndOutlinesAreDistinct repeats these limits, so change both together.
    const char* atlas = id < 60 ? "UI/20_box/an_icons01" : id < 100 ? "UI/20_box/an_icons02" : "UI/20_box/an_icons03";
    all.push_back({atlas, Numbered("an%05d", id), 128, 128, false});
  }
  return all;
}

// Not blank: a fair number of solid pixels in more than one colour.
void ExpectDrawn(const Pixels& _p, const std::string& _what) {
  // Only pixels with alpha 200 or more count, which leaves soft edges out. More than a twentieth
  // of the area must be solid: a 128 x 128 icon has 16384 pixels and needs more than 819. Each
  // colour is packed as 0xRRGGBB so the set can count distinct ones, and at least nine are needed.
  // An empty picture fails, since 0 is not greater than 0.
  int solid = 0;
  std::set<uint32_t> colours;
  for (size_t i = 0; i < _p.rgba.size(); i += 4) {
    if (_p.rgba[i + 3] < 200) continue;
    ++solid;
    colours.insert(static_cast<uint32_t>(_p.rgba[i]) << 16 | static_cast<uint32_t>(_p.rgba[i + 1]) << 8 | _p.rgba[i + 2]);
  }
  EXPECT_GT(solid, _p.w * _p.h / 20) << _what << " is nearly blank";
  EXPECT_GT(colours.size(), 8u) << _what << " is a single flat colour";
}

// Glows and shadows are soft and may be one colour (the template tints them): they need only
// show something.
void ExpectVisible(const Pixels& _p, const std::string& _what) {
  // Each comparison adds 0 or 1. More than a fiftieth of the area must have alpha above 24, so a
  // 100 x 100 sprite needs over 200 such pixels.
  int seen = 0;
  for (size_t i = 0; i < _p.rgba.size(); i += 4) seen += _p.rgba[i + 3] > 24;
  EXPECT_GT(seen, _p.w * _p.h / 50) << _what << " is nearly invisible";
}

TEST_F(ArtGen, EveryRequiredInterfaceSpriteExistsWithItsSizeAndIsDrawn) {
  std::map<std::string, Atlas> atlases;
  for (const RequiredSprite& r : RequiredSprites()) {
    // Each atlas is read and decoded once and then reused, as many of the sprites share one.
    if (!atlases.contains(r.atlas)) atlases[r.atlas] = ResourceAtlas(r.atlas);
    const Atlas& atlas = atlases.at(r.atlas);
    ASSERT_GT(atlas.texture.w, 0) << r.atlas;
    ASSERT_TRUE(atlas.rects.contains(r.name)) << r.atlas << " has no " << r.name;
    const Pixels p = atlas.Sprite(r.name);
    // The tolerance is an integer division: a width of 140 allows 17 either way, so 123 to 157,
    // and a height of 40 allows 5. It also scales with the nominal size, so small sprites get a
    // tighter absolute limit.
    EXPECT_NEAR(p.w, r.w, r.w / 8) << r.name;
    EXPECT_NEAR(p.h, r.h, r.h / 8) << r.name;
    ExpectDrawn(p, r.atlas + "/" + r.name);
    if (r.clearCentre) {
      // The alpha must be exactly 0, so not even a faint tint may lie over what the frame
      // surrounds.
      EXPECT_EQ(p.At(p.w / 2, p.h / 2)[3], 0) << r.name << " covers its middle";
    }
  }
}

// Panels and frames share one bundle and are told apart by the "pn" prefix. Both must be square,
// about 440 pixels wide, and have empty corners; the centre and the feet point then have opposite
// demands, opaque ground for a panel at the feet and nothing for a frame.
TEST_F(ArtGen, PanelsAreLandscapesWithGroundUnderTheModelsFeetAndFramesAreRings) {
  for (const auto& [name, t] : panels->templates) {
    const json& img = *ComponentsOf(t.at("object"), "Image").front();
    const Atlas& atlas = panels->atlases.at(t.at("atlases").at(0).get<std::string>());
    const Pixels p = atlas.Sprite(img.at("sprite").get<std::string>());
    // Widths from 410 to 470 pass. This is an assertion because the fixed offset used below must
    // land inside the picture.
    ASSERT_NEAR(p.w, 440, 30) << name;
    ASSERT_EQ(p.w, p.h) << name;
    ExpectDrawn(p, name);
    // Rounded corners.
    EXPECT_EQ(p.At(1, 1)[3], 0) << name;
    // A 320-pixel model centred on the panel has its feet 292 pixels down its box: 132 below
    // the panel's centre.
    const uint8_t* feet = p.At(p.w / 2, p.h / 2 + 132);
    if (name.starts_with("pn")) {
      EXPECT_EQ(feet[3], 255) << name << ": no ground where the model stands";
    } else {
      EXPECT_EQ(p.At(p.w / 2, p.h / 2)[3], 0) << name << " covers the panel";
      EXPECT_EQ(feet[3], 0) << name << " covers the panel";
    }
  }
  // The frames get richer by grade: more colours and more detail.
  std::vector<size_t> colourCounts;
  // Counts the distinct colours among all pixels that are not fully transparent. Only grade 0 and
  // grade 5 are compared at the end, so grades between them may go up and down without failing.
  for (int g = 0; g <= 5; ++g) {
    const json& t = panels->templates.at(Numbered("fr%05d", g * 10));
    const Pixels p = panels->atlases.at(t.at("atlases").at(0).get<std::string>()).Sprite(Numbered("fr%05d", g * 10));
    std::set<uint32_t> colours;
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
      if (p.rgba[i + 3] > 0)
        colours.insert(static_cast<uint32_t>(p.rgba[i]) << 16 | static_cast<uint32_t>(p.rgba[i + 1]) << 8 | p.rgba[i + 2]);
    }
    colourCounts.push_back(colours.size());
  }
  EXPECT_LT(colourCounts.front(), colourCounts.back());
}

// Every species has an icon of its own, and the bodies of different lines have clearly
// different outlines: laid over each other in the model's frame, they share well under most
// of their area.
TEST_F(ArtGen, SpeciesIconsAndOutlinesAreDistinct) {
  std::vector<std::pair<int, Pixels>> icons;
  std::map<std::string, Atlas> atlases;
  for (int id : SpeciesIds(SPECIES_XML)) {
    const char* path = id < 60 ? "UI/20_box/an_icons01" : id < 100 ? "UI/20_box/an_icons02" : "UI/20_box/an_icons03";
    if (!atlases.contains(path)) atlases[path] = ResourceAtlas(path);
    icons.emplace_back(id, atlases.at(path).Sprite(Numbered("an%05d", id)));
  }
  // The inner loop starts after the outer index, so each pair is compared once: 30 icons make 435
  // comparisons.
  for (size_t i = 0; i < icons.size(); ++i) {
    for (size_t j = i + 1; j < icons.size(); ++j) {
      EXPECT_NE(icons[i].second.rgba, icons[j].second.rgba) << icons[i].first << " and " << icons[j].first << " share an icon";
    }
  }

  // The body's opaque pixels, placed in the 320 x 320 frame as the template places them.
  const auto mask = [&](int _id) {
    const json& t = models->templates.at(Numbered("an%05d", _id));
    const json* body = nullptr;
    const json* image = nullptr;
    for (const json& c : t.at("object").at("children")) {
      if (c.at("name") == "Body") body = &c;
    }
    for (const json& c : body->at("children")) {
      if (c.at("name") == "BodyImage") image = &c;
    }
    const Pixels p = models->atlases.at(t.at("atlases").at(0).get<std::string>())
                         .Sprite(ComponentsOf(*image, "Image").front()->at("sprite").get<std::string>());
    // The box's centre is 160, and the offsets of Body and BodyImage add up from there. With
    // offsets 10 and -4 down and a sprite 200 high, the centre is 166 and the top row 166 - 100 =
    // 66.
    const double cx = 160.0 + body->at("pos")[0].get<double>() + image->at("pos")[0].get<double>();
    const double cy = 160.0 + body->at("pos")[1].get<double>() + image->at("pos")[1].get<double>();
    const int x0 = static_cast<int>(std::lround(cx - p.w * 0.5));
    const int y0 = static_cast<int>(std::lround(cy - p.h * 0.5));
    std::vector<uint8_t> m(320 * 320, 0);
    for (int y = 0; y < p.h; ++y) {
      for (int x = 0; x < p.w; ++x) {
        // A pixel counts when it is at least half opaque. Parts that reach outside the box are
        // dropped, which also keeps the index below within the mask.
        if (p.At(x, y)[3] > 127 && x0 + x >= 0 && x0 + x < 320 && y0 + y >= 0 && y0 + y < 320)
          m[static_cast<size_t>((y0 + y) * 320 + x0 + x)] = 1;
      }
    }
    return m;
  };
  std::map<int, std::vector<uint8_t>> masks;
  for (const auto& [id, icon] : icons) masks[id] = mask(id);
  for (const auto& [a, ma] : masks) {
    for (const auto& [b, mb] : masks) {
      // Skipping a >= b leaves each pair once. Ids with the same tens belong to one line and may
      // look alike: 10 and 13 both give 1 and are skipped, while 13 and 20 are compared.
      if (a >= b || a / 10 == b / 10) continue;
      int both = 0;
      int either = 0;
      for (size_t k = 0; k < ma.size(); ++k) {
        both += ma[k] & mb[k];
        either += ma[k] | mb[k];
      }
      // This is the shared area divided by the combined area. Two outlines of 10000 pixels that
      // share 8000 give 8000 / 12000 = 0.67 and pass; sharing 9000 gives 9000 / 11000 = 0.82 and
      // fails.
      EXPECT_LT(static_cast<double>(both) / either, 0.8) << a << " and " << b << " have nearly the same outline";
    }
  }
}

// Effects and eggs play by themselves: each image names a sprite of its atlas and every
// playOnAwake names a clip of its component.
TEST_F(ArtGen, EffectAndEggTemplatesAnimateOnTheirOwn) {
  struct Case {
    std::string path;
    std::string atlas;
    double longestClip;  // at least
  };
  // Each case gives the atlas a template must use and the shortest length, as stored in the clip,
  // that its longest clip may have.
  std::vector<Case> cases;
  for (const char* fx :
       {"FX_Aura", "FX_LevelMAX", "FX_Hatena", "FX_LevelUP", "FX_FrameEvo", "FX_GetStar", "FX_NutsFragment", "FX_DropNuts"}) {
    cases.push_back({std::string("prefab/effect/") + fx, "prefab/effect/fx_sprites", 0.5});
  }
  cases.push_back({"prefab/effect/FX_Evolution", "prefab/effect/fx_sprites", 7.0});
  for (const char* egg : {"a", "b", "c"})
    cases.push_back({std::string("prefab/ui/shop/shop_star_egg_") + egg, "prefab/ui/shop/shop_eggs", 1.0});
  std::map<std::string, Atlas> atlases;
  std::set<std::string> eggSprites;
  for (const Case& c : cases) {
    const json t = ResourceTemplate(c.path);
    ASSERT_TRUE(t.is_object()) << c.path;
    // The list must hold exactly this one atlas, so looking up sprites in it alone is enough
    // below.
    EXPECT_EQ(t.at("atlases"), json::array({c.atlas})) << c.path;
    EXPECT_EQ(t.at("object").at("name"), fs::path(c.path).filename().string());
    if (!atlases.contains(c.atlas)) atlases[c.atlas] = ResourceAtlas(c.atlas);
    const Atlas& atlas = atlases.at(c.atlas);
    int playing = 0;
    double longest = 0.0;
    ForEachObject(t.at("object"), [&](const json& _o, const std::string& _p) {
      for (const json* img : ComponentsOf(_o, "Image")) {
        EXPECT_EQ(img->value("raycastTarget", true), false) << c.path << " " << _p;
        // A failed assertion inside the lambda only leaves the lambda, so the walk goes on with
        // the next object and the rest of the template is still checked.
        ASSERT_TRUE(atlas.rects.contains(img->at("sprite").get<std::string>())) << c.path << " " << _p;
        ExpectVisible(atlas.Sprite(img->at("sprite").get<std::string>()), c.path + " " + _p);
        // Collects the names of the egg pictures over all cases; the set must end up with three,
        // so no two egg templates may use the same sprite.
        if (c.path.find("shop_star_egg") != std::string::npos && _p == "./Egg")
          eggSprites.insert(img->at("sprite").get<std::string>());
      }
      for (const json* anim : ComponentsOf(_o, "Animation")) {
        // Components that do not start by themselves are left out, so their clips cannot help to
        // reach the required length.
        if (!anim->contains("playOnAwake")) continue;
        ++playing;
        bool named = false;
        for (const json& clip : anim->at("clips")) {
          named = named || clip.at("name") == anim->at("playOnAwake");
          longest = std::max(longest, clip.at("length").get<double>());
        }
        EXPECT_TRUE(named) << c.path << " " << _p << " plays a clip it does not have";
      }
    });
    EXPECT_GT(playing, 0) << c.path << " does not animate";
    EXPECT_GE(longest, c.longestClip) << c.path;
  }
  EXPECT_EQ(eggSprites.size(), 3u) << "the three eggs must look different";
  bool hasMax = false;
  // The temporary JSON lives until the whole call has finished, so the object passed from it stays
  // valid during the walk. The result must not be kept beyond this statement.
  ForEachObject(ResourceTemplate("prefab/effect/FX_LevelMAX").at("object"), [&](const json& _o, const std::string&) {
    for (const json* text : ComponentsOf(_o, "Text")) hasMax = hasMax || text->at("text") == "MAX";
  });
  EXPECT_TRUE(hasMax);
}

// ---- a bad species table

struct BadTable {
  std::string what;
  std::string content;  // "" for no file at all
  std::string message;  // part of what the tool says
};

// Each case gets a fresh folder and an output path that does not exist yet, so its mere existence
// afterwards shows that the tool wrote before it had checked the table. The output text is
// searched as well, since a nonzero status alone would not show that the tool failed for the
// expected reason.
TEST(ArtGenInput, ABadSpeciesTableFailsWithAClearMessageAndWritesNothing) {
  const std::vector<BadTable> cases = {
      {"missing", "", "no such file"},
      {"not XML", "<table><info animaID=\"10\" type=\"1\"", "not valid XML"},
      {"no rows", "<table></table>", "lists no species"},
      {"no table", "<species/>", "no <table> element"},
      {"bad habitat", "<table><info animaID=\"10\" type=\"12\"/></table>", "type must be a habitat from 1 to 9"},
      {"bad id", "<table><info animaID=\"ten\" type=\"1\"/></table>", "animaID must be a whole number"},
      {"repeated id", "<table><info animaID=\"10\" type=\"1\"/><info animaID=\"10\" type=\"2\"/></table>", "appears twice"},
  };
  for (const BadTable& c : cases) {
    const testing_support::TempDir dir;
    const std::string xml = dir.path() + "/anima_data.xml";
    // Empty content means the file is never created, which is how the "missing" case is made.
    if (!c.content.empty()) dir.Write("anima_data.xml", c.content);
    const std::string out = dir.path() + "/data";
    const auto [status, output] = RunCommand(std::string(MAKE_ART) + " " + out + " " + xml);
    EXPECT_NE(status, 0) << c.what;
    EXPECT_NE(output.find(c.message), std::string::npos) << c.what << ": " << output;
    EXPECT_NE(output.find("anima_data.xml"), std::string::npos) << c.what << ": the message does not name the file: " << output;
    EXPECT_FALSE(fs::exists(out)) << c.what << ": something was written";
  }
}

// Species the shipped table does not have still get their art: a line without an archetype of
// its own, a fourth stage, the largest id; their icons go where their ids say.
TEST(ArtGenInput, EverySpeciesOfAnyTableGetsAModelASilhouetteAndAnIcon) {
  // The three ids are chosen for the atlas limits: 13 is below 60 and goes to the first, 250 and
  // 99999 are 100 or more and go to the third. None lies from 60 to 99, so the second must list no
  // species.
  const testing_support::TempDir dir;
  dir.Write("anima_data.xml",
            "<table><info animaID=\"13\" type=\"1\" rare=\"2\"/><info animaID=\"250\" type=\"9\"/>"
            "<info animaID=\"99999\" type=\"5\" rare=\"5\"/></table>");
  const std::string out = dir.path() + "/data";
  const auto [status, output] = RunCommand(std::string(MAKE_ART) + " " + out + " " + dir.path() + "/anima_data.xml");
  ASSERT_EQ(status, 0) << output;
  const Bundle bundle = ReadBundle(out + "/AssetBundles/anima_models");
  std::set<std::string> templates;
  for (const auto& [name, t] : bundle.templates) templates.insert(name);
  EXPECT_EQ(templates, (std::set<std::string>{"an00013", "an00013_silhouette", "an00250", "an00250_silhouette", "an99999",
                                              "an99999_silhouette"}));
  const auto icons = [&](const std::string& _atlas) {
    // An atlas file that does not exist reads as "{}" and gives an empty set, so the check on the
    // second atlas passes whether the file is absent or merely has no species icons.
    const std::string text = engine::ReadWholeFile(out + "/Resources/UI/20_box/" + _atlas + ".atlas.json").value_or("{}");
    std::set<std::string> names;
    for (const json& s : json::parse(text).value("sprites", json::array())) {
      // Only species icons start with "an"; the first atlas also holds frames, rarity stars and
      // cursors, which would otherwise spoil the comparison.
      if (s.at("name").get<std::string>().starts_with("an")) names.insert(s.at("name").get<std::string>());
    }
    return names;
  };
  EXPECT_EQ(icons("an_icons01"), std::set<std::string>{"an00013"});
  EXPECT_TRUE(icons("an_icons02").empty());
  EXPECT_EQ(icons("an_icons03"), (std::set<std::string>{"an00250", "an99999"}));
}

// The web app's icons: the declared sizes; the plain ones keep the desktop portrait's clear
// corners, the whole ones (maskable, Apple's) are opaque to every corner with the portrait in the
// middle 80 % that every home screen's cut keeps; the same bytes every run.
TEST(ArtGenInput, WebIconsHaveTheirSizesAndTheWholeOnesFillTheirSquare) {
  testing_support::TempDir first;
  testing_support::TempDir second;
  // Both runs go to separate folders, so equal bytes later on cannot come from reading the same
  // file twice.
  for (const auto* dir : {&first, &second}) {
    const auto [status, output] = RunCommand(std::string(MAKE_ART) + " --web-icons " + dir->path() + " " + SPECIES_XML);
    ASSERT_EQ(status, 0) << output;
  }
  struct Case {
    const char* file;
    int size;
    bool whole;
  };
  for (const Case& c :
       {Case{"icon-192.png", 192, false}, Case{"icon-512.png", 512, false}, Case{"icon-maskable-192.png", 192, true},
        Case{"icon-maskable-512.png", 512, true}, Case{"apple-touch-icon-180.png", 180, true}}) {
    SCOPED_TRACE(c.file);
    const std::string png = first.Read(c.file);
    EXPECT_EQ(png, second.Read(c.file));
    const Pixels px = Decode(png);
    ASSERT_EQ(px.w, c.size);
    ASSERT_EQ(px.h, c.size);
    // The last valid index, 191 for a size of 192, so the four points are the outermost corner
    // pixels.
    const int last = c.size - 1;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {last, 0}, {0, last}, {last, last}}) {
      EXPECT_EQ(px.At(x, y)[3], c.whole ? 255 : 0) << x << "," << y;
    }
    if (c.whole) {
      // Outside the safe circle (radius 40 %) only the background: light, and the same in every corner region.
      const int edge = c.size / 20;
      // The sample lies a twentieth of the size in from the top left: (9, 9) in a 192-pixel icon.
      // That is about 123 pixels from the centre, well beyond the circle's radius of 77, so it
      // must show background. Only this one corner is sampled.
      const uint8_t* corner = px.At(edge, edge);
      EXPECT_GT(corner[0], 200);
      EXPECT_GT(corner[2], 200);
      const uint8_t* centre = px.At(c.size / 2, c.size / 2);
      // Differing in a single channel is enough to show that something other than the background
      // is drawn in the middle.
      EXPECT_FALSE(centre[0] == corner[0] && centre[1] == corner[1] && centre[2] == corner[2]) << "the portrait is in the middle";
    }
  }
}

TEST(ArtGenInput, WrongArgumentsShowTheUsage) {
  // RunCommand merges both output streams, so the test does not depend on which of them the usage
  // text is printed to.
  const auto [status, output] = RunCommand(std::string(MAKE_ART));
  EXPECT_NE(status, 0);
  EXPECT_NE(output.find("usage: make_art DATA_DIR SPECIES_XML"), std::string::npos) << output;
}

}  // namespace
