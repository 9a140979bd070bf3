#include "engine/codec_libraries.h"

#include <future>

#include "engine/assert.h"
#include "engine/background.h"
#ifndef __EMSCRIPTEN__
#include "engine/shared_library.h"
#endif

namespace engine {
namespace {

struct Loaded {
  ZipLibrary zip;
  CryptoLibrary crypto;
  std::string zipError;     // empty when every libzip function was found
  std::string cryptoError;  // the same for libcrypto
};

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
  // libzip first: it brings libcrypto with it, which is then only counted again. Both stay open
  // for the process: libcrypto registers handlers that run at exit.
  SharedLibrary zip("libzip.so.4");
  zip.KeepOpen();
#define NAPPET_ZIP_BIND(name) zip.Bind(l.zip.name, "zip_" #name);
  NAPPET_ZIP_FUNCTIONS(NAPPET_ZIP_BIND)
#undef NAPPET_ZIP_BIND
  if (!zip.ok()) l.zipError = "the zip library cannot be used: " + zip.error();
  SharedLibrary crypto("libcrypto.so.3");
  crypto.KeepOpen();
#define NAPPET_CRYPTO_BIND(name) crypto.Bind(l.crypto.name, #name);
  NAPPET_CRYPTO_FUNCTIONS(NAPPET_CRYPTO_BIND)
#undef NAPPET_CRYPTO_BIND
  if (!crypto.ok()) l.cryptoError = "the cryptography library cannot be used: " + crypto.error();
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
