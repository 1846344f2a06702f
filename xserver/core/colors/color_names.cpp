/*
 * Turns the text of a colour file into a table from lowered names to 16-bit colours, and answers
 * lookups from it. Text is cut into pieces, each piece is parsed into three numbers and a name,
 * and complete ones go into the single database of this unit. OsInitColors must have succeeded
 * before OsLookupColor finds anything, since lookups test the loaded flag and not whether the
 * table has entries.
 */
#include "xserver/core/colors/color_names.h"

#include <charconv>
#include <fstream>
#include <memory>
#include <new>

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

struct ColorDatabase {
  ColorNames names;
  bool loaded = false;
};

ColorDatabase database;

// Takes a number from 0 to 255, and the blanks before it, off the line.
bool ReadComponent(std::string_view& line, uint16_t& component) {
  line = base::TrimLeft(line, kBlanks);
  uint8_t value = 0;
  // A number above 255, such as 300, is an error, yet its digits still come off the line and the
  // component becomes 0.
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  line.remove_prefix(static_cast<size_t>(end - line.data()));
  // The 8-bit value moves to the high byte, so 128 gives 32768. 255 is mapped to 65535 apart,
  // because the shift alone would give 65280 and white would fall short of full intensity.
  component = static_cast<uint16_t>(value == UINT8_MAX ? UINT16_MAX : value << 8);
  return error == std::errc{};
}

}  // namespace

ColorNames::ColorNames(std::string_view text) { ReadRgbText(text, *this); }

bool ColorNames::Add(std::string_view name, Rgb color) {
  try {
    // emplace leaves an existing entry alone, and a repeated name still counts as success.
    colors_.emplace(CopyISOLatin1Lowered(name), color);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

std::optional<Rgb> ColorNames::Find(std::string_view name) const {
  try {
    const auto found = colors_.find(CopyISOLatin1Lowered(name));
    if (found != colors_.end()) return found->second;
  } catch (const std::bad_alloc&) {
  }
  return std::nullopt;
}

int ParseRgbLine(std::string_view line, Rgb& color, std::string& name) {
  line = line.substr(0, line.find('\n'));
  line = line.substr(0, line.find('\r'));
  int fields = 0;
  for (uint16_t* component : {&color.red, &color.green, &color.blue}) {
    if (!ReadComponent(line, *component)) return fields;
    ++fields;
  }
  name = base::TrimLeft(line);
  return name.empty() ? fields : fields + 1;
}

std::optional<std::string> ReadRgbBufferLine(size_t size, std::string_view data, size_t& position) {
  std::string line;
  bool found = false;
  while (position < data.size() && data[position] != '\0' && line.size() < size) {
    const char next = data[position++];
    found = true;
    // A dropped carriage return still sets found, so a piece made of nothing else comes back as an
    // empty string and reading goes on.
    if (next == '\r') continue;
    line += next;
    if (next == '\n') break;
  }
  return found ? std::optional{line} : std::nullopt;
}

int ReadRgbText(std::string_view data, ColorNames& names) {
  size_t position = 0;
  while (position < data.size()) {
    const std::optional<std::string> line = ReadRgbBufferLine(kMaxLineLength, data, position);
    // A NUL does not advance the position, so without this break the loop would never end.
    if (!line) break;
    Rgb color{};
    std::string name;
    if (ParseRgbLine(*line, color, name) == 4 && !names.Add(name, color)) return -1;
  }
  return 0;
}

int ReadRgbDatabase(const std::string& path) {
  // Entries left by an earlier read that ran out of memory make this return 0 without opening the
  // file.
  if (!database.names.Empty()) return 0;
  std::ifstream file{path.c_str()};
  if (!file) {
    ReportServerWarning(Message::ColorFileMissing, path);
    return ReadRgbText(kBasicColors, database.names);
  }
  const std::unique_ptr<char, decltype(&Xfree)> buffer{static_cast<char*>(Xalloc(kMaxFileSize)), &Xfree};
  if (!buffer) {
    ReportServerWarning(Message::ColorBufferFailed, path);
    return -1;
  }
  file.read(buffer.get(), kMaxFileSize);
  // gcount gives the bytes really read, so a file shorter than the buffer is fine; of a longer one
  // only the first 65500 bytes count.
  return ReadRgbText({buffer.get(), static_cast<size_t>(file.gcount())}, database.names);
}

bool OsInitColors() {
  if (!database.loaded) database.loaded = ReadRgbDatabase(ActiveSetting(StringSetting::ColorDatabaseFile)) == 0;
  return database.loaded;
}

void InitColorDatabase() { OsInitColors(); }

// Names and flag are reset together, so the next OsInitColors reads the file again.
void FreeColorDatabase() { database = {}; }

std::optional<Rgb> OsLookupColor(std::string_view name) {
  return database.loaded ? database.names.Find(name) : std::nullopt;
}

}  // namespace xserver
