// Settings files of the form "ID=VALUE" or "Name=VALUE", one a line, taken over as named configurations. Sections,
// blank lines and lines that begin with ";" are skipped.
#pragma once

#include <optional>
#include <string>

namespace ztctrl {

// The configuration that the file has become: an earlier import of it, or a new "configNN", after which the file is
// renamed so that it is not taken over twice. Nothing when the file is missing or names no setting.
std::optional<std::string> ImportSettingsFile(const std::string& path);

// Stores each line of the file that names a setting into the current configuration; the count of those stored.
int StoreSettingLines(const std::string& path);

}  // namespace ztctrl
