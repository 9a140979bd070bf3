/*
 * Builds the version listing line by line. ICU, zlib, OpenSSL and libzip are asked at run time,
 * while pugixml, nlohmann_json and fmt are read from their headers' macros, so those three lines
 * tell what the program was built with.
 */
#include "app/version.h"

#include <unicode/uversion.h>
#include <zlib.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "engine/codec_libraries.h"
#include "platform/sdl/versions.h"

namespace app {

std::string VersionText(const std::string& _gameVersion) {
  std::string out = "nappet " + _gameVersion + "\n";
  for (const std::string& line : platform::sdl::LibraryVersions()) out += "  " + line + "\n";
  UVersionInfo icu;
  u_getVersion(icu);
  char icuText[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(icu, icuText);
  // libzip and libcrypto are opened, not linked: the versions of the libraries found.
  std::string why;
  const engine::CryptoLibrary* crypto = engine::LoadCryptoLibrary(&why);
  // A failed load puts its reason in brackets where the version would stand, and the listing goes
  // on.
  out += fmt::format("  OpenSSL {}\n", crypto ? crypto->OpenSSL_version(OPENSSL_VERSION_STRING) : "(" + why + ")");
  out += fmt::format("  ICU {}\n", icuText);
  const engine::ZipLibrary* zip = engine::LoadZipLibrary(&why);
  out += fmt::format("  libzip {}\n", zip ? zip->libzip_version() : "(" + why + ")");
  out += fmt::format("  zlib {}\n", zlibVersion());
  // 1140 gives 1140 / 1000 = 1 and 140 / 10 = 14, printed as 1.14; the last digit is dropped.
  out += fmt::format("  pugixml {}.{}\n", PUGIXML_VERSION / 1000, PUGIXML_VERSION % 1000 / 10);
  out += fmt::format("  nlohmann_json {}.{}.{}\n", NLOHMANN_JSON_VERSION_MAJOR, NLOHMANN_JSON_VERSION_MINOR,
                     NLOHMANN_JSON_VERSION_PATCH);
  // 100201 splits into 10, 1002 % 100 = 2 and 1, printed as 10.2.1.
  out += fmt::format("  fmt {}.{}.{}\n", FMT_VERSION / 10000, FMT_VERSION / 100 % 100, FMT_VERSION % 100);
  return out;
}

}  // namespace app
