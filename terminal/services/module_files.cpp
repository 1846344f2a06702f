#include "terminal/services/module_files.h"

#include <array>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "terminal/companions/filk6x/names.h"
#include "terminal/services/product_folders.h"

namespace terminal {
namespace {

constexpr size_t kStemLength = 8;
constexpr size_t kLongestIniLine = 260;
constexpr std::string_view kExtensions[] = {".DLL", ".EXE", ".DRV", ".INI", ".FON", ".NLR"};

std::string FolderFrom(decltype(&GetSystemDirectoryA) query) {
  std::array<char, MAX_PATH + 1> folder{};
  query(folder.data(), MAX_PATH);
  return folder.data();
}

std::optional<ModuleFile> Found(const std::optional<std::string>& path, bool inPlace) {
  return path ? std::optional{ModuleFile{*path, inPlace}} : std::nullopt;
}

std::optional<ModuleFile> LocateByExtension(const std::string& stem, std::string_view extension) {
  const std::string name = stem + std::string{extension};
  if (extension == ".FON") return Found(LocateProductFile(ProductFolder::Fonts, name), true);
  const auto path = filk::SearchFile(name);
  return Found(path,
               path && extension == ".DRV" && base::StartsWithIgnoringCase(*path, FolderFrom(GetSystemDirectoryA)));
}

std::optional<ModuleFile> LocateVirtualDevice(const std::string& name) {
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, "system.ini");  // flushes the cached copy
  const auto ini = win::ReadWholeFile(base::JoinPath(FolderFrom(GetWindowsDirectoryA), "system.ini"));
  const auto listed = ini ? FindSystemIniDevice(base::AsText(*ini), name) : std::nullopt;
  return Found(filk::SearchFile(listed.value_or(name)), listed.has_value());
}

std::optional<ModuleFile> Locate(const std::string& name) {
  if (const HMODULE module = GetModuleHandleA(name.c_str()))
    return Found(filk::SearchFile(win::ModulePath(module)), true);
  if (name.find('.') != name.npos) return Found(filk::SearchFile(name), false);
  const std::string stem = name.substr(0, kStemLength);
  for (const std::string_view extension : kExtensions) {
    if (auto file = LocateByExtension(stem, extension)) return file;
  }
  return LocateVirtualDevice(stem + ".386");
}

}  // namespace

std::optional<ModuleFile> LocateModuleFile(const std::string& name, ModuleFileStatus* status) {
  std::optional<ModuleFile> file = Locate(name);
  if (!file || !status) return file;
  file->path = filk::LongName(file->path);
  if (_stat64(file->path.c_str(), status) != 0) return std::nullopt;
  return file;
}

// Indented lines are continuations of the one before, and count for nothing.
std::optional<std::string> FindSystemIniDevice(std::string_view systemIni, const std::string& name) {
  bool inSection = false;
  for (std::string_view text : base::Split(systemIni, '\n')) {
    if (text.ends_with('\r')) text.remove_suffix(1);
    text = text.substr(0, kLongestIniLine);
    if (text.empty() || text.front() == ' ' || text.front() == '\t' || text.front() == ';') continue;
    const std::string line = base::ToLower(text);
    if (line.starts_with('[')) {
      inSection = line.substr(1, line.find(']') - 1) == "386enh";
      continue;
    }
    const size_t equals = line.find('=');
    if (!inSection || equals == line.npos || base::Trim(std::string_view{line}.substr(0, equals)) != "device") continue;
    const std::string_view value = base::Trim(std::string_view{line}.substr(equals + 1));
    if (const size_t at = value.find(base::ToLower(name)); at != value.npos)
      return std::string{value.substr(0, at)} + name;
  }
  return std::nullopt;
}

}  // namespace terminal
