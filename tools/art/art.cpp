// Index:
//   [pool]      running independent jobs on a few threads
//   [atlases]   packing and encoding an atlas
//   [drawing]   phase 1: every picture, each job filling its own slot (a species' atlas is
//               encoded by the job that drew it)
//               phase 2: the other atlases
//   [writing]   phase 3: bundles and resource files, in a fixed order
#include "art/art.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "art/anima_art.h"
#include "art/atlas.h"
#include "art/effects.h"
#include "art/layout_json.h"
#include "art/look.h"
#include "art/output.h"
#include "art/png.h"
#include "art/scenery.h"
#include "art/ui_art.h"

namespace artgen {
namespace {

// ============================================================ [pool]

void RunAll(const std::vector<std::function<void()>>& _jobs, unsigned _threads) {
  // The one counter shared by the workers. Each increment hands out an index once, so a job runs
  // on one thread only, and a thread that finishes early simply takes the next job.
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i = next++; i < _jobs.size(); i = next++) _jobs[i]();
  };
  // No more threads than jobs, and at least one: 8 threads for 3 jobs become 3, and an empty list
  // still gives 1, whose worker returns at once.
  const unsigned threads = std::max(1u, std::min<unsigned>(_threads, static_cast<unsigned>(_jobs.size())));
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread is a worker too; with a count of 1 no thread is
  // created.
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  // Returning only after the join lets callers capture locals by reference and read the results
  // straight away.
  for (auto& t : pool) t.join();
}

// For example "pn%05d" with 10 gives "pn00010". The result is cut at 31 characters.
std::string Numbered(const char* _format, int _n) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, _format, _n);
  return buffer;
}

// ============================================================ [atlases]

struct AtlasJob {
  std::string name;  // asset name inside a bundle, or resource path
  std::vector<NamedImage> sprites;
  std::string json;  // filled by Encode
  std::string png;
  // Kept with the job because several are encoded at once; GenerateArt looks through them after
  // the threads have ended.
  std::string error;

  // Only the last part of a path counts: "UI/20_box/rarity" gives "rarity.png", the name the atlas
  // JSON uses for its texture.
  [[nodiscard]] std::string textureFile() const { return std::filesystem::path(name).filename().string() + ".png"; }
};

// Turns the sprites into the texture's PNG bytes and the JSON that describes it. It changes
// nothing but its own job, so different jobs can be encoded at the same time.
void Encode(AtlasJob& _job) {
  const PackedAtlas packed = Pack(_job.sprites);
  // The pictures are in the packed texture now; dropping them here keeps memory down while other
  // atlases are still being made.
  _job.sprites.clear();
  _job.png = EncodePng(packed.texture, _job.error);
  // An empty PNG is the sign of failure. The job then keeps its empty JSON and a message that
  // names the atlas.
  if (_job.png.empty()) {
    _job.error = "atlas " + _job.name + ": " + _job.error;
    return;
  }
  _job.json = AtlasJson(packed, _job.textureFile()).dump(1);
}

// ============================================================ [drawing]

struct Drawings {
  std::vector<SpeciesArt> species;
  std::vector<AtlasJob> speciesAtlases;  // encoded as soon as drawn, while other species draw
  std::vector<NamedImage> animaCommon;
  std::vector<NamedImage> panels;       // pn00010 ...
  std::vector<NamedImage> frames;       // fr00000 ...
  std::vector<NamedImage> levelFrames;  // LVF_fr00000 ...
  std::vector<NamedImage> boxParts;     // frm00..., rare01..., favorite, setcursor
  std::vector<NamedImage> starRows;     // rarity_01 ...
  std::vector<NamedImage> effects;
  std::vector<NamedImage> eggs;
  std::vector<NamedImage> story;  // dovrin
};

Drawings Draw(const std::vector<Species>& _species, unsigned _threads) {
  Drawings d;
  // The slots are made before a job starts, so each job writes to elements of its own without a
  // lock and no vector moves its contents meanwhile.
  d.species.resize(_species.size());
  d.speciesAtlases.resize(_species.size());
  d.panels.resize(HABITAT_COUNT);
  d.frames.resize(GRADE_COUNT);
  d.levelFrames.resize(GRADE_COUNT);
  d.starRows.resize(5);
  // Cells, badges, heart and cursor are drawn by different jobs and joined into boxParts only
  // after the run, so their order does not depend on which job ends first.
  std::vector<NamedImage> cells(GRADE_COUNT);
  std::vector<NamedImage> badges(5);
  NamedImage heart;
  NamedImage cursor;
  std::vector<std::function<void()>> jobs;
  for (size_t i = 0; i < _species.size(); ++i) {
    // The index is copied because the loop goes on before the job runs; the rest is captured by
    // reference and outlives RunAll.
    jobs.emplace_back([&, i] {
      d.species[i] = MakeSpeciesArt(_species[i]);
      AtlasJob& atlas = d.speciesAtlases[i];
      atlas.name = d.species[i].atlasName;
      // Moves the sprites out, so the species keeps only its templates, atlas name and icon from
      // here on.
      atlas.sprites = std::move(d.species[i].sprites);
      Encode(atlas);
    });
  }
  for (int t = 1; t <= HABITAT_COUNT; ++t)
    jobs.emplace_back([&, t] { d.panels[t - 1] = {Numbered("pn%05d", t * 10), MakePanel(t)}; });
  // Grades count from 0 and habitats from 1, so the first frame is "fr00000" while the first panel
  // is "pn00010" in slot 0.
  for (int g = 0; g < GRADE_COUNT; ++g) {
    jobs.emplace_back([&, g] { d.frames[g] = {Numbered("fr%05d", g * 10), MakePanelFrame(static_cast<Grade>(g))}; });
    jobs.emplace_back([&, g] {
      d.levelFrames[g] = {Numbered("LVF_fr%05d", g * 10), MakeLevelFrame(static_cast<Grade>(g))};
      cells[g] = {Numbered("frm%02d", g), MakeCellFrame(static_cast<Grade>(g))};
    });
  }
  jobs.emplace_back([&] {
    for (int r = 1; r <= 5; ++r) {
      badges[r - 1] = {Numbered("rare%02d", r), MakeRarityBadge(r)};
      d.starRows[r - 1] = {Numbered("rarity_%02d", r), MakeStarRow(r)};
    }
    heart = {"favorite", MakeHeart()};
    cursor = {"setcursor", MakeCursor()};
  });
  jobs.emplace_back([&] { d.story = {{"dovrin", MakeDovrin()}}; });
  jobs.emplace_back([&] { d.animaCommon = MakeAnimaCommonSprites(); });
  jobs.emplace_back([&] { d.effects = MakeEffectSprites(); });
  jobs.emplace_back([&] { d.eggs = MakeEggSprites(); });
  // What follows reads the slots, so it has to wait for this call to return.
  RunAll(jobs, _threads);
  d.boxParts = std::move(cells);
  for (auto& b : badges) d.boxParts.push_back(std::move(b));
  d.boxParts.push_back(std::move(heart));
  d.boxParts.push_back(std::move(cursor));
  return d;
}

// ============================================================ [writing]

std::string Dump(const Json& _json) { return _json.dump(1); }

// One name serves for both the object and its sprite, so _name has to be a sprite of _atlas.
Json SimpleTemplate(const std::string& _name, const std::string& _atlas, int _size) {
  return {{"atlases", {_atlas}},
          {"object", Object(_name, {0, 0}, {static_cast<double>(_size), static_cast<double>(_size)},
                            Json::array({ImageComponent(_name)}))}};
}

}  // namespace

std::string IconAtlasOf(int _animaId) {
  // The bounds belong to the next atlas: 59 goes to the first, 60 and 99 to the second, 100 to the
  // third. GenerateArt compares these paths with its own list, so a path changed here has to
  // change there too.
  if (_animaId < 60) return "UI/20_box/an_icons01";
  if (_animaId < 100) return "UI/20_box/an_icons02";
  return "UI/20_box/an_icons03";
}

bool GenerateArt(const std::string& _dataDir, const std::vector<Species>& _species, std::string& _error, unsigned _threads) {
  if (!InitPng(_error)) return false;
  // hardware_concurrency may return 0 when the number is unknown, so at least one thread is asked
  // for.
  const unsigned threads = _threads > 0 ? _threads : std::max(1u, std::thread::hardware_concurrency());
  Drawings d = Draw(_species, threads);

  // The atlases, in the order they are written.
  std::vector<AtlasJob> atlases = std::move(d.speciesAtlases);
  // The atlases stay in one list, and the indices taken while it grows mark its sections. Species
  // i has its atlas at i, and the common atlas follows at this index.
  const size_t speciesAtlases = atlases.size();
  atlases.push_back({ANIMA_COMMON_ATLAS, std::move(d.animaCommon), {}, {}, {}});
  const size_t panelAtlas = atlases.size();
  atlases.push_back({"panels_atlas", std::move(d.panels), {}, {}, {}});
  atlases.push_back({"frames_atlas", std::move(d.frames), {}, {}, {}});
  // From here on the atlases become resource files; the two before it, back to panelAtlas, go into
  // the panel bundle. A new atlas has to be added in the section of its destination.
  const size_t firstResource = atlases.size();
  atlases.push_back({"UI/00_common/LVframe", std::move(d.levelFrames), {}, {}, {}});
  for (const char* path : {"UI/20_box/an_icons01", "UI/20_box/an_icons02", "UI/20_box/an_icons03"}) {
    AtlasJob job{path, {}, {}, {}, {}};
    for (size_t i = 0; i < d.species.size(); ++i) {
      // Takes the icon out of the species, which is not needed again; the templates written below
      // remain.
      if (IconAtlasOf(_species[i].id) == path) job.sprites.push_back(std::move(d.species[i].icon));
    }
    // The box's frames, badges, heart and cursor share the first icon atlas.
    if (job.name == "UI/20_box/an_icons01") {
      for (NamedImage& part : d.boxParts) job.sprites.push_back(std::move(part));
    }
    atlases.push_back(std::move(job));
  }
  atlases.push_back({"UI/20_box/rarity", std::move(d.starRows), {}, {}, {}});
  atlases.push_back({EFFECT_ATLAS, std::move(d.effects), {}, {}, {}});
  atlases.push_back({EGG_ATLAS, std::move(d.eggs), {}, {}, {}});
  atlases.push_back({"UI/90_story/story", std::move(d.story), {}, {}, {}});
  {
    std::vector<std::function<void()>> jobs;
    // Begins after the species' atlases, which Draw has already encoded and whose sprites are
    // gone. The list is complete by now, so the reference to it holds while the jobs run.
    for (size_t i = speciesAtlases; i < atlases.size(); ++i) jobs.emplace_back([&atlases, i] { Encode(atlases[i]); });
    RunAll(jobs, threads);
  }
  // Checked in list order after the threads have ended, so the same failure is reported whichever
  // job hit it first, and before a file is written.
  for (const AtlasJob& a : atlases) {
    if (!a.error.empty()) {
      _error = a.error;
      return false;
    }
  }

  const std::string root = _dataDir;
  // anima_models
  std::vector<BundleFile> models;
  // A species adds four entries: model, silhouette, atlas and texture. The texture has an empty
  // asset name; the atlas JSON refers to it by file name.
  for (size_t i = 0; i < d.species.size(); ++i) {
    const SpeciesArt& s = d.species[i];
    const std::string model = ModelName(_species[i].id);
    const std::string silhouette = SilhouetteName(_species[i].id);
    models.push_back({model, "template", model + ".json", Dump(s.model)});
    models.push_back({silhouette, "template", silhouette + ".json", Dump(s.silhouette)});
    const AtlasJob& a = atlases[i];
    models.push_back({a.name, "atlas", a.name + ".atlas.json", a.json});
    models.push_back({"", "texture", a.textureFile(), a.png});
  }
  {
    const AtlasJob& common = atlases[speciesAtlases];
    models.push_back({common.name, "atlas", common.name + ".atlas.json", common.json});
    models.push_back({"", "texture", common.textureFile(), common.png});
  }
  if (!WriteBundle(root + "/AssetBundles/anima_models", "anima_models", models, _error)) return false;

  // anima_panels
  std::vector<BundleFile> panels;
  for (int t = 1; t <= HABITAT_COUNT; ++t) {
    // The same format as in Draw, because the template finds its sprite by this name.
    const std::string name = Numbered("pn%05d", t * 10);
    panels.push_back({name, "template", name + ".json", Dump(SimpleTemplate(name, "panels_atlas", PANEL_SIZE))});
  }
  for (int g = 0; g < GRADE_COUNT; ++g) {
    const std::string name = Numbered("fr%05d", g * 10);
    panels.push_back({name, "template", name + ".json", Dump(SimpleTemplate(name, "frames_atlas", PANEL_SIZE))});
  }
  for (size_t i = panelAtlas; i < firstResource; ++i) {
    const AtlasJob& a = atlases[i];
    panels.push_back({a.name, "atlas", a.name + ".atlas.json", a.json});
    panels.push_back({"", "texture", a.textureFile(), a.png});
  }
  if (!WriteBundle(root + "/AssetBundles/anima_panels", "anima_panels", panels, _error)) return false;

  // Built-in resources.
  for (size_t i = firstResource; i < atlases.size(); ++i) {
    const AtlasJob& a = atlases[i];
    const std::string base = root + "/Resources/" + a.name;
    // The atlas name is also the path below Resources, so the picture and its JSON end up side by
    // side. A failed picture stops the run before its JSON is written.
    if (!WriteFileAtomically(base + ".png", a.png, _error) || !WriteFileAtomically(base + ".atlas.json", a.json, _error))
      return false;
  }
  std::vector<ResourceTemplate> templates = MakeEffectTemplates();
  for (ResourceTemplate& t : MakeEggTemplates()) templates.push_back(std::move(t));
  for (const ResourceTemplate& t : templates) {
    if (!WriteFileAtomically(root + "/Resources/" + t.path + ".json", Dump(t.json), _error)) return false;
  }
  // The desktop window's icon, a plain picture the platform reads.
  const std::string icon = EncodePng(MakeAppIcon(APP_ICON_SIZE), _error);
  if (icon.empty() || !WriteFileAtomically(root + "/Resources/icon/nappet_icon.png", icon, _error)) return false;
  return true;
}

}  // namespace artgen

namespace artgen {

bool GenerateWebIcons(const std::string& _dir, const std::vector<Species>& _species, std::string& _error) {
  if (_species.empty()) {
    // Checked first, because min_element on an empty table returns the end, which must not be
    // dereferenced.
    _error = "the species table is empty";
    return false;
  }
  if (!InitPng(_error)) return false;
  // The species with the lowest id, wherever it stands in the table.
  const Species& face =
      *std::min_element(_species.begin(), _species.end(), [](const Species& _a, const Species& _b) { return _a.id < _b.id; });
  struct WebIcon {
    const char* file;
    int size;
    bool whole;
  };
  for (const WebIcon& w :
       {WebIcon{"icon-192.png", 192, false}, WebIcon{"icon-512.png", 512, false}, WebIcon{"icon-maskable-192.png", 192, true},
        WebIcon{"icon-maskable-512.png", 512, true}, WebIcon{"apple-touch-icon-180.png", 180, true}}) {
    // With whole set, the icon fills its square to the edges; otherwise the corners around the
    // disc stay transparent. Each size is drawn anew, not scaled from another.
    const NamedImage icon = w.whole ? MakeMaskableAppIcon(face, w.size) : MakeAppIcon(face, w.size);
    const std::string png = EncodePng(icon.image, _error);
    if (png.empty() || !WriteFileAtomically(_dir + "/" + w.file, png, _error)) return false;
  }
  return true;
}

bool GenerateAppIcons(const std::string& _iconDir, const std::vector<Species>& _species, const std::vector<int>& _sizes,
                      std::string& _error) {
  if (_species.empty()) {
    _error = "the species table is empty";
    return false;
  }
  if (!InitPng(_error)) return false;
  // The first species of the table is the one a new player starts with.
  const Species& face =
      *std::min_element(_species.begin(), _species.end(), [](const Species& _a, const Species& _b) { return _a.id < _b.id; });
  for (int size : _sizes) {
    // Sizes are checked one at a time, so files for the sizes before a bad one have already been
    // written when this returns.
    if (size <= 0) {
      _error = "icon size " + std::to_string(size) + " is not a size";
      return false;
    }
    const NamedImage icon = MakeAppIcon(face, size);
    const std::string png = EncodePng(icon.image, _error);
    if (png.empty()) return false;
    // Each size has a folder of its own: 48 is written to "48x48/apps/nappet.png" below _iconDir.
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    if (!WriteFileAtomically(_iconDir + "/" + folder + "/apps/nappet.png", png, _error)) return false;
  }
  return true;
}

}  // namespace artgen
