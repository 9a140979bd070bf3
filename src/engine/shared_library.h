// Shared libraries opened when first needed instead of at the program's start.
//
// Every library the program is linked with is mapped, relocated and initialised before `main`,
// with all it needs in turn: SDL2_mixer brings the synthesiser, the tracker and the sound servers'
// clients, libnotify brings GIO, libcrypto alone has some 21,000 relocations. A run that plays no
// sound, shows no notice or reads no archive yet needs none of them, so they are opened here on
// their first use, or on a thread beside the start (a library already in the process is only
// counted again). In the browser's build everything is linked into one module, nothing is opened
// and this class does not exist: its users take the functions directly there.
#pragma once

#include <string>

namespace engine {

class SharedLibrary {
 public:
  // Opens `_soname` (the name the loader looks for, "libSDL2_mixer-2.0.so.0"); `ok()` says
  // whether it could, `error()` why not. The library is closed with this object unless
  // `KeepOpen` was called.
  explicit SharedLibrary(const char* _soname);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  [[nodiscard]] bool ok() const noexcept { return m_handle != nullptr && m_error.empty(); }
  [[nodiscard]] const std::string& error() const noexcept { return m_error; }

  // Leaves the library open for the rest of the process when this object goes, for libraries
  // whose code may still run at the very end (clips freed at exit, handlers registered with
  // `atexit`, GLib's types) or that cannot be unloaded at all: the functions bound from it stay
  // valid to the end.
  void KeepOpen() noexcept { m_keepOpen = true; }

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
  bool m_keepOpen = false;
};

}  // namespace engine
