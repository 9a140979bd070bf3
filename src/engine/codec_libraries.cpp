#include "engine/codec_libraries.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <future>

#include "engine/assert.h"
#include "engine/background.h"

namespace engine {
namespace {

struct Loaded {
  ZipLibrary zip;
  CryptoLibrary crypto;
  std::string zipError;     // empty when every libzip function was found
  std::string cryptoError;  // the same for libcrypto
  const void* zipHandle = nullptr;     // the libraries, open for the process and never closed
  const void* cryptoHandle = nullptr;
};

#ifndef __EMSCRIPTEN__
// Opens `_soname` and points every member of `_table` at its function; the reason when it cannot.
template <class Bind>
std::string Open(const char* _soname, const void*& _handle, Bind _bind) {
  // RTLD_LOCAL: the libraries' names stay out of the lookups of everything loaded after them.
  void* handle = ::dlopen(_soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    return why ? why : std::string(_soname) + ": cannot be opened";
  }
  _handle = handle;
  std::string missing;
  _bind([&](const char* _name) {
    void* address = ::dlsym(handle, _name);
    if (!address && missing.empty()) missing = std::string(_soname) + " has no function " + _name;
    return address;
  });
  return missing;
}
#endif

Loaded Load() {
  Loaded l;
#ifdef __EMSCRIPTEN__
  // One module: both are linked in.
#define NAPPET_ZIP_TAKE(name) l.zip.name = &::zip_##name;
  NAPPET_ZIP_FUNCTIONS(NAPPET_ZIP_TAKE)
#undef NAPPET_ZIP_TAKE
#define NAPPET_CRYPTO_TAKE(name) l.crypto.name = &::name;
  NAPPET_CRYPTO_FUNCTIONS(NAPPET_CRYPTO_TAKE)
#undef NAPPET_CRYPTO_TAKE
#else
  // libzip first: it brings libcrypto with it, which is then only counted again.
  std::string why = Open("libzip.so.4", l.zipHandle, [&](auto _symbol) {
#define NAPPET_ZIP_BIND(name) l.zip.name = reinterpret_cast<decltype(l.zip.name)>(_symbol("zip_" #name));
    NAPPET_ZIP_FUNCTIONS(NAPPET_ZIP_BIND)
#undef NAPPET_ZIP_BIND
  });
  if (!why.empty()) l.zipError = "the zip library cannot be used: " + why;
  why = Open("libcrypto.so.3", l.cryptoHandle, [&](auto _symbol) {
#define NAPPET_CRYPTO_BIND(name) l.crypto.name = reinterpret_cast<decltype(l.crypto.name)>(_symbol(#name));
    NAPPET_CRYPTO_FUNCTIONS(NAPPET_CRYPTO_BIND)
#undef NAPPET_CRYPTO_BIND
  });
  if (!why.empty()) l.cryptoError = "the cryptography library cannot be used: " + why;
#endif
  return l;
}

const std::shared_future<Loaded>& Loading() {
  static const std::shared_future<Loaded> s_loading = RunInBackground(Load);
  return s_loading;
}

}  // namespace

void StartCodecLibraries() { (void)Loading(); }

const ZipLibrary* LoadZipLibrary(std::string* _error) {
  const Loaded& l = Loading().get();
  if (!l.zipError.empty()) {
    if (_error) *_error = l.zipError;
    return nullptr;
  }
  return &l.zip;
}

const CryptoLibrary* LoadCryptoLibrary(std::string* _error) {
  const Loaded& l = Loading().get();
  if (!l.cryptoError.empty()) {
    if (_error) *_error = l.cryptoError;
    return nullptr;
  }
  return &l.crypto;
}

const ZipLibrary& Zip() {
  const ZipLibrary* zip = LoadZipLibrary();
  NAPPET_ASSERT(zip, "libzip is used only after it was loaded");
  return *zip;
}

const CryptoLibrary& Crypto() {
  const CryptoLibrary* crypto = LoadCryptoLibrary();
  NAPPET_ASSERT(crypto, "libcrypto is used only after it was loaded");
  return *crypto;
}

}  // namespace engine
