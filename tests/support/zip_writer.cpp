/*
 * Writes a map of names to contents as a zip archive through libzip, stopping at the first error
 * and passing its text back when asked.
 */
#include "support/zip_writer.h"

#include <zip.h>

namespace testing_support {

bool WriteZip(const std::string& _path, const std::map<std::string, std::string>& _entries, std::string* _error) {
  int code = 0;
  zip_t* archive = zip_open(_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) {
    if (_error) *_error = "zip_open failed with code " + std::to_string(code);
    return false;
  }
  for (const auto& [name, content] : _entries) {
    // The buffers of `_entries` outlive zip_close, which is when libzip reads them.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      if (_error) *_error = "cannot add '" + name + "': " + zip_strerror(archive);
      // libzip takes over the source only when the add succeeds, so after a failed add it is still
      // ours to free.
      if (source) zip_source_free(source);
      zip_discard(archive);
      return false;
    }
  }
  if (zip_close(archive) != 0) {
    if (_error) *_error = std::string("cannot write the archive: ") + zip_strerror(archive);
    // A failed zip_close leaves the archive open, so it must be discarded to release it.
    zip_discard(archive);
    return false;
  }
  return true;
}

}  // namespace testing_support
