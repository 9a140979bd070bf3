// Finding and opening the DejaVu faces.
#include <SDL_ttf.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "engine/log.h"
#include "platform/sdl/canvas.h"

namespace platform::sdl {
namespace {

constexpr std::string_view REGULAR_FILE = "DejaVuSans.ttf";
constexpr std::string_view BOLD_FILE = "DejaVuSans-Bold.ttf";

// Where distributions put the DejaVu faces; Debian's (fonts-dejavu-core) comes first.
constexpr std::array<std::string_view, 5> FONT_FOLDERS = {
    "/usr/share/fonts/truetype/dejavu",   // Debian, Ubuntu
    "/usr/share/fonts/dejavu-sans-fonts",  // Fedora
    "/usr/share/fonts/TTF",                // Arch
    "/usr/share/fonts/dejavu",             // openSUSE, older Fedora
    "/usr/local/share/fonts/dejavu",
};

bool IsFile(const std::string& _path) {
  std::error_code ec;
  return !_path.empty() && std::filesystem::is_regular_file(_path, ec);
}

std::string FindInFolders(std::string_view _file) {
  for (const std::string_view folder : FONT_FOLDERS) {
    std::string path = std::string(folder) + "/" + std::string(_file);
    if (IsFile(path)) return path;
  }
  return {};
}

// Asks fontconfig for a face. Only the DejaVu file itself is accepted: a substitute font would
// change every layout without anyone noticing.
std::string AskFontconfig(const char* _pattern, std::string_view _file) {
  const std::string command = std::string("fc-match -f '%{file}' '") + _pattern + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[512];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  if (std::filesystem::path(out).filename() != _file || !IsFile(out)) return {};
  return out;
}

// The lookup runs once per process: fontconfig is a subprocess, far too slow to repeat.
const FontFiles& FoundFontFiles() {
  static const FontFiles s_found = [] {
    FontFiles f{FindInFolders(REGULAR_FILE), FindInFolders(BOLD_FILE)};
    if (f.regular.empty()) f.regular = AskFontconfig("DejaVu Sans:style=Book", REGULAR_FILE);
    if (f.bold.empty()) f.bold = AskFontconfig("DejaVu Sans:style=Bold", BOLD_FILE);
    return f;
  }();
  return s_found;
}

std::string MissingFontMessage(std::string_view _face, std::string_view _file) {
  std::string folders;
  for (const std::string_view folder : FONT_FOLDERS) {
    if (!folders.empty()) folders += ", ";
    folders += folder;
  }
  return "font '" + std::string(_face) + "' not found (no " + std::string(_file) + " in " + folders +
         ", nor from fontconfig); install the package fonts-dejavu-core";
}

}  // namespace

bool LocateFontFiles(FontFiles& _out, std::string* _error) {
  const FontFiles& found = FoundFontFiles();
  if (found.regular.empty()) {
    if (_error) *_error = MissingFontMessage("DejaVu Sans", REGULAR_FILE);
    return false;
  }
  if (found.bold.empty()) {
    if (_error) *_error = MissingFontMessage("DejaVu Sans Bold", BOLD_FILE);
    return false;
  }
  _out = found;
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
