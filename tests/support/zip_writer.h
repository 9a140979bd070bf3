// Zip archives made in the test itself (asset bundles), with libzip.
#pragma once

#include <map>
#include <string>

namespace testing_support {

// Writes `_entries` (entry name to content) as a new zip file at `_path`; false with the reason.
[[nodiscard]] bool WriteZip(const std::string& _path, const std::map<std::string, std::string>& _entries,
                            std::string* _error = nullptr);

}  // namespace testing_support
