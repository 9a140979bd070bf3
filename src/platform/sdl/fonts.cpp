// Finding and opening the DejaVu faces.
#include <SDL_ttf.h>
#ifdef NAPPET_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <filesystem>
#include <future>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/background.h"
#include "engine/log.h"
#include "platform/sdl/canvas.h"
#ifdef NAPPET_HAVE_FONTCONFIG
#include "engine/shared_library.h"
#endif

namespace platform::sdl {
namespace {

constexpr std::string_view REGULAR_FILE = "DejaVuSans.ttf";
constexpr std::string_view BOLD_FILE = "DejaVuSans-Bold.ttf";

bool IsFile(const std::string& _path) {
  std::error_code ec;
  return !_path.empty() && std::filesystem::is_regular_file(_path, ec);
}

std::string FindInFolders(const std::vector<std::string>& _folders, std::string_view _file) {
  for (const std::string& folder : _folders) {
    std::string path = (std::filesystem::path(folder) / _file).string();
    if (IsFile(path)) return path;
  }
  return {};
}

// A substitute font would change every layout without anyone noticing: only the DejaVu file
// itself counts.
std::string IfTheFile(const std::string& _path, std::string_view _file) {
  return std::filesystem::path(_path).filename() == _file && IsFile(_path) ? _path : std::string();
}

#ifdef NAPPET_HAVE_FONTCONFIG
// fontconfig is opened by the lookup, on its thread, and not linked: loading and relocating it
// before main would hold up the start for a library only the lookup calls. Kept open for the
// process once opened.
struct Fontconfig {
  decltype(&::FcInitLoadConfigAndFonts) InitLoadConfigAndFonts = nullptr;
  decltype(&::FcConfigDestroy) ConfigDestroy = nullptr;
  decltype(&::FcNameParse) NameParse = nullptr;
  decltype(&::FcPatternDestroy) PatternDestroy = nullptr;
  decltype(&::FcConfigSubstitute) ConfigSubstitute = nullptr;
  decltype(&::FcDefaultSubstitute) DefaultSubstitute = nullptr;
  decltype(&::FcFontMatch) FontMatch = nullptr;
  decltype(&::FcPatternGetString) PatternGetString = nullptr;
};

struct LoadedFontconfig {
  Fontconfig functions;
  bool ok = false;
};

// Null when the library cannot be opened or lacks a function: the faces are then looked for in
// the usual folders only.
const Fontconfig* OpenFontconfig() {
  static const LoadedFontconfig s_loaded = [] {
    LoadedFontconfig loaded;
    engine::SharedLibrary library("libfontconfig.so.1");
    library.KeepOpen();
    Fontconfig& f = loaded.functions;
    library.Bind(f.InitLoadConfigAndFonts, "FcInitLoadConfigAndFonts");
    library.Bind(f.ConfigDestroy, "FcConfigDestroy");
    library.Bind(f.NameParse, "FcNameParse");
    library.Bind(f.PatternDestroy, "FcPatternDestroy");
    library.Bind(f.ConfigSubstitute, "FcConfigSubstitute");
    library.Bind(f.DefaultSubstitute, "FcDefaultSubstitute");
    library.Bind(f.FontMatch, "FcFontMatch");
    library.Bind(f.PatternGetString, "FcPatternGetString");
    loaded.ok = library.ok();
    return loaded;
  }();
  return s_loaded.ok ? &s_loaded.functions : nullptr;
}

// The file fontconfig picks for a pattern ("DejaVu Sans:style=Book"), as `fc-match` would show it.
// A configuration of its own, released after the question, so nothing of it outlives the search.
std::string FontconfigMatch(const std::string& _pattern) {
  const Fontconfig* fc = OpenFontconfig();
  if (!fc) return {};
  const std::unique_ptr<FcConfig, decltype(fc->ConfigDestroy)> config(fc->InitLoadConfigAndFonts(), fc->ConfigDestroy);
  if (!config) return {};
  const std::unique_ptr<FcPattern, decltype(fc->PatternDestroy)> pattern(
      fc->NameParse(reinterpret_cast<const FcChar8*>(_pattern.c_str())), fc->PatternDestroy);
  if (!pattern) return {};
  fc->ConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  fc->DefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const std::unique_ptr<FcPattern, decltype(fc->PatternDestroy)> match(fc->FontMatch(config.get(), pattern.get(), &result),
                                                                       fc->PatternDestroy);
  FcChar8* file = nullptr;
  if (!match || fc->PatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return {};
  return reinterpret_cast<const char*>(file);
}
#endif

std::string MissingFontMessage(const FontSources& _sources, std::string_view _face, std::string_view _file) {
  std::string folders;
  for (const std::string& folder : _sources.folders) {
    if (!folders.empty()) folders += ", ";
    folders += folder;
  }
  return "font '" + std::string(_face) + "' not found (fontconfig names no " + std::string(_file) +
         (folders.empty() ? std::string() : ", nor is it in " + folders) + "); install the package fonts-dejavu-core";
}

}  // namespace

FontSources SystemFontSources() {
#ifdef NAPPET_HAVE_FONTCONFIG
  const auto fontconfig = FontconfigMatch;
#else
  // The browser's file system holds the faces at the Debian folder below; it has no fontconfig.
  const decltype(FontSources::fontconfig) fontconfig = nullptr;
#endif
  return FontSources{.fontconfig = fontconfig,
                     .folders = {
                         "/usr/share/fonts/truetype/dejavu",    // Debian, Ubuntu (fonts-dejavu-core)
                         "/usr/share/fonts/dejavu-sans-fonts",  // Fedora
                         "/usr/share/fonts/TTF",                // Arch
                         "/usr/share/fonts/dejavu",             // openSUSE, older Fedora
                         "/usr/local/share/fonts/dejavu",
                     }};
}

bool LocateFontFilesIn(const FontSources& _sources, FontFiles& _out, std::string* _error) {
  const auto ask = [&](const char* _pattern, std::string_view _file) {
    return _sources.fontconfig ? IfTheFile(_sources.fontconfig(_pattern), _file) : std::string();
  };
  FontFiles f;
  f.regular = ask("DejaVu Sans:style=Book", REGULAR_FILE);
  // The bold face is installed beside the regular one; that saves asking again.
  if (!f.regular.empty()) f.bold = IfTheFile((std::filesystem::path(f.regular).parent_path() / BOLD_FILE).string(), BOLD_FILE);
  if (f.bold.empty()) f.bold = ask("DejaVu Sans:style=Bold", BOLD_FILE);
  if (f.regular.empty()) f.regular = FindInFolders(_sources.folders, REGULAR_FILE);
  if (f.bold.empty()) f.bold = FindInFolders(_sources.folders, BOLD_FILE);
  if (f.regular.empty()) {
    if (_error) *_error = MissingFontMessage(_sources, "DejaVu Sans", REGULAR_FILE);
    return false;
  }
  if (f.bold.empty()) {
    if (_error) *_error = MissingFontMessage(_sources, "DejaVu Sans Bold", BOLD_FILE);
    return false;
  }
  _out = std::move(f);
  return true;
}

namespace {

struct FoundFonts {
  bool ok = false;
  FontFiles files;
  std::string error;
};

// The process's one lookup, on a thread of its own from its first mention: fontconfig reads its
// whole configuration (a hundred files on a desktop), which takes longer than anything else
// before the first frame and needs nothing of the game.
const std::shared_future<FoundFonts>& FontLookup() {
  static const std::shared_future<FoundFonts> s_lookup = engine::RunInBackground([] {
    FoundFonts f;
    f.ok = LocateFontFilesIn(SystemFontSources(), f.files, &f.error);
    return f;
  });
  return s_lookup;
}

}  // namespace

void StartFontLookup() { (void)FontLookup(); }

bool LocateFontFiles(FontFiles& _out, std::string* _error) {
  const FoundFonts& found = FontLookup().get();
  if (!found.ok) {
    if (_error) *_error = found.error;
    return false;
  }
  _out = found.files;
  return true;
}

TtfSession::TtfSession() noexcept {
  m_ok = TTF_Init() == 0;
  if (!m_ok) m_error = std::string("the font library cannot start: ") + TTF_GetError();
}

TtfSession::~TtfSession() {
  if (m_ok) TTF_Quit();
}

FontLibrary::~FontLibrary() {
  for (const Entry& e : m_open) TTF_CloseFont(e.font);
}

bool FontLibrary::Check(std::string* _error) {
  for (const bool bold : {false, true}) {
    const std::string& path = bold ? m_files.bold : m_files.regular;
    const char* face = bold ? "DejaVu Sans Bold" : "DejaVu Sans";
    if (!IsFile(path)) {
      if (_error) *_error = "font file '" + path + "' (" + face + ") not found; install the package fonts-dejavu-core";
      return false;
    }
    // The body text size: the face most screens need, opened now and kept.
    TTF_Font* font = TTF_OpenFont(path.c_str(), 26);
    if (!font) {
      if (_error) *_error = "font file '" + path + "' (" + face + ") cannot be opened: " + TTF_GetError();
      return false;
    }
    m_open.push_front({26, bold, font});
  }
  return true;
}

TTF_Font* FontLibrary::Get(int _pixelSize, bool _bold) {
  for (auto it = m_open.begin(); it != m_open.end(); ++it) {
    if (it->pixelSize == _pixelSize && it->bold == _bold) {
      m_open.splice(m_open.begin(), m_open, it);
      return m_open.front().font;
    }
  }
  const std::string& path = _bold ? m_files.bold : m_files.regular;
  TTF_Font* font = TTF_OpenFont(path.c_str(), _pixelSize);
  if (!font) {
    if (!m_warned[_bold ? 1 : 0]) {
      m_warned[_bold ? 1 : 0] = true;
      engine::Log::Error("font file '{}' cannot be opened at {} px ({}); its text is not drawn", path, _pixelSize,
                         TTF_GetError());
    }
    return nullptr;
  }
  m_open.push_front({_pixelSize, _bold, font});
  while (m_open.size() > CAPACITY) {
    TTF_CloseFont(m_open.back().font);
    m_open.pop_back();
  }
  return font;
}

}  // namespace platform::sdl
