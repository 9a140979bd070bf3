// libzip and OpenSSL's libcrypto, opened beside the start instead of linked.
//
// A program linked with them maps and relocates both (libcrypto alone has some 21,000
// relocations) and libbz2 before `main`, on the main thread. `StartCodecLibraries` opens libzip,
// which brings libcrypto and libbz2 with it, on a thread of its own; the first user of either
// waits for it there (the first asset bundle read, the save cipher's preparation), while the main
// thread has gone on with the start meanwhile. Every call goes through the tables below. In the
// browser's build both are linked into the one module and the functions are taken directly.
#pragma once

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <zip.h>

#include <string>

namespace engine {

#define NAPPET_ZIP_FUNCTIONS(X)                                                                                     \
  X(open) X(close) X(discard) X(name_locate) X(stat) X(stat_index) X(stat_init) X(fopen_index) X(fread) X(fclose) \
  X(get_num_entries) X(strerror) X(file_strerror) X(error_init_with_code) X(error_strerror) X(error_fini)          \
  X(source_buffer) X(source_free) X(file_add) X(libzip_version)

// The libzip functions the program calls, by their names without "zip_".
struct ZipLibrary {
#define NAPPET_ZIP_MEMBER(name) decltype(&::zip_##name) name = nullptr;
  NAPPET_ZIP_FUNCTIONS(NAPPET_ZIP_MEMBER)
#undef NAPPET_ZIP_MEMBER
};

#define NAPPET_CRYPTO_FUNCTIONS(X)                                                                              \
  X(OPENSSL_init_crypto) X(OpenSSL_version) X(EVP_CIPHER_fetch) X(EVP_CIPHER_CTX_new) X(EVP_CIPHER_CTX_free)    \
  X(EVP_EncryptInit_ex) X(EVP_EncryptUpdate) X(EVP_EncryptFinal_ex) X(EVP_DecryptInit_ex) X(EVP_DecryptUpdate) \
  X(EVP_DecryptFinal_ex) X(EVP_EncodeBlock) X(EVP_DecodeBlock) X(EVP_Digest) X(EVP_sha256)

// The libcrypto functions the program calls, by their own names.
struct CryptoLibrary {
#define NAPPET_CRYPTO_MEMBER(name) decltype(&::name) name = nullptr;
  NAPPET_CRYPTO_FUNCTIONS(NAPPET_CRYPTO_MEMBER)
#undef NAPPET_CRYPTO_MEMBER
};

// Begins opening both libraries on a thread of its own (once for the process; later calls do
// nothing). The first use starts it otherwise.
void StartCodecLibraries();

// The tables, once the libraries are open (waiting for the opening if it is still at work);
// null with the reason in `_error` when a library cannot be opened or lacks a function. They
// stay open for the process.
[[nodiscard]] const ZipLibrary* LoadZipLibrary(std::string* _error = nullptr);
[[nodiscard]] const CryptoLibrary* LoadCryptoLibrary(std::string* _error = nullptr);

// The tables where the caller has already had `Load...` succeed (an assertion otherwise).
[[nodiscard]] const ZipLibrary& Zip();
[[nodiscard]] const CryptoLibrary& Crypto();

}  // namespace engine
