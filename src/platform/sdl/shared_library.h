// Shared libraries opened when first needed instead of at the program's start.
//
// Every library the program is linked with is mapped, relocated and initialised before `main`,
// with all it needs in turn: SDL2_mixer brings the synthesiser, the tracker and the sound servers'
// clients, libnotify brings GIO. A headless run plays no sound and shows no notice, and a window
// needs neither before its first frame, so those two are opened here on their first use (a
// library already in the process is only counted again). In the browser's build everything is
// linked into one module and the functions are taken directly.
#pragma once

#include <string>

namespace platform::sdl {

class SharedLibrary {
 public:
  // Opens `_soname` (the name the loader looks for, "libSDL2_mixer-2.0.so.0"); `ok()` says
  // whether it could, `error()` why not.
  explicit SharedLibrary(const char* _soname);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  [[nodiscard]] bool ok() const noexcept { return m_handle != nullptr && m_error.empty(); }
  [[nodiscard]] const std::string& error() const noexcept { return m_error; }

  // Points `_function` at the library's function `_name`; a missing one makes the library not
  // ok, with the name in the error.
  template <class Function>
  void Bind(Function*& _function, const char* _name) {
    _function = reinterpret_cast<Function*>(Symbol(_name));
  }

  // Whether `_soname` is in the process now, without opening it.
  [[nodiscard]] static bool IsLoaded(const char* _soname);

 private:
  void* Symbol(const char* _name);

  std::string m_soname;
  void* m_handle = nullptr;
  std::string m_error;
};

}  // namespace platform::sdl
