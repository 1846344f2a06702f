#include "xserver/core/colors/color_names.h"

#include <charconv>
#include <fstream>

#include "base/text.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/support/latin1.h"

namespace xserver {
namespace {

constexpr size_t kMaxFileSize = 65500;
constexpr size_t kMaxLineLength = 400;
constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kBasicColors =
    "255\t255\t255\twhite\n"
    "0\t0\t0\tblack\n"
    "128\t128\t128\tgrey\n"
    "255\t0\t0\tred\n"
    "0\t255\t0\tgreen\n"
    "0\t0\t255\tblue\n"
    "255\t255\t0\tyellow\n"
    "0\t255\t255\tcyan\n"
    "255\t0\t255\tmagenta\n";

std::optional<ColorNames> database;

// Takes a number from 0 to 255, and the blanks before it, off the line.
bool ReadComponent(std::string_view& line, uint16_t& component) {
  line = base::TrimLeft(line, kBlanks);
  uint8_t value = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  line.remove_prefix(static_cast<size_t>(end - line.data()));
  component = static_cast<uint16_t>(value == UINT8_MAX ? UINT16_MAX : value << 8);
  return error == std::errc{};
}

}  // namespace

ColorNames::ColorNames(std::string_view text) {
  const std::string lines = base::ReplaceAll(text.substr(0, text.find('\0')), "\r", "");
  for (std::string_view line : base::Split(lines, '\n')) {
    line = line.substr(0, kMaxLineLength);
    Rgb color{};
    if (!ReadComponent(line, color.red) || !ReadComponent(line, color.green) || !ReadComponent(line, color.blue))
      continue;
    const std::string_view name = base::TrimLeft(line);
    if (!name.empty()) colors_.emplace(CopyISOLatin1Lowered(name), color);
  }
}

std::optional<Rgb> ColorNames::Find(std::string_view name) const {
  const auto found = colors_.find(CopyISOLatin1Lowered(name));
  if (found == colors_.end()) return std::nullopt;
  return found->second;
}

void InitColorDatabase() {
  if (database) return;
  const std::string& path = ActiveSetting(StringSetting::ColorDatabaseFile);
  std::ifstream file{path.c_str()};
  if (!file) {
    database.emplace(kBasicColors);
    ReportServerWarning(Message::ColorFileMissing, path);
    return;
  }
  std::string text(kMaxFileSize, '\0');
  file.read(text.data(), std::ssize(text));
  database.emplace(text);
}

void FreeColorDatabase() { database.reset(); }

std::optional<Rgb> OsLookupColor(std::string_view name) { return database ? database->Find(name) : std::nullopt; }

}  // namespace xserver
