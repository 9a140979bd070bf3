/*
 * Opens a library in the constructor, looks up its functions on request and keeps the first
 * failure as text.
 */
#include "engine/shared_library.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(const char* _soname) : m_soname(_soname) {
  // RTLD_LOCAL: the library's names stay out of the lookups of everything loaded after it.
  m_handle = ::dlopen(_soname, RTLD_NOW | RTLD_LOCAL);
  if (!m_handle) {
    const char* why = ::dlerror();
    m_error = why ? why : m_soname + ": cannot be opened";
  }
}

SharedLibrary::~SharedLibrary() {
  if (m_handle && !m_keepOpen) ::dlclose(m_handle);
}

void* SharedLibrary::Symbol(const char* _name) {
  if (!m_handle) return nullptr;
  ::dlerror();
  void* address = ::dlsym(m_handle, _name);
  // Later missing names do not replace the first one.
  if (!address && m_error.empty()) m_error = m_soname + " has no function " + _name;
  return address;
}

bool SharedLibrary::IsLoaded(const char* _soname) {
  // RTLD_NOLOAD loads nothing, yet a handle it returns adds a reference, which the dlclose below
  // gives back.
  void* handle = ::dlopen(_soname, RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  ::dlclose(handle);
  return true;
}

}  // namespace engine
