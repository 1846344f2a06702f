#include "base/nlr/folders.h"

#include "base/nlr/language.h"
#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "base/win/process.h"
#include "base/win/registry.h"

namespace nlr {
namespace {

constexpr char kUserFolderKey[] = "SOFTWARE\\Vantorel\\Setup\\VQS\\UserDir";

std::string FolderOfFile(const std::string& path) {
  const char* end = path.c_str();
  for (const char* c = path.c_str(); *c; c = CharNextA(c)) {
    if (*c == '\\') end = c + 1;
  }
  return {path.c_str(), end};
}

std::optional<std::string> FindIn(std::string folder, const std::string& name) {
  if (!base::IsAbsolutePath(folder)) return std::nullopt;
  AddTrailingBackslashText(folder);
  if (!win::FileExists(folder + name)) return std::nullopt;
  return folder + name;
}

template <class Query>
std::string SystemFolder(Query query) {
  char folder[MAX_PATH] = "";
  query(folder, MAX_PATH);
  return folder;
}

}  // namespace

bool EndsWithBackslash(const std::string& text) { return !text.empty() && FolderOfFile(text).size() == text.size(); }

bool AddTrailingBackslashText(std::string& text) {
  if (EndsWithBackslash(text)) return false;
  text += '\\';
  return true;
}

std::string GetModuleFolder(HMODULE module) { return FolderOfFile(GetModulePath(module)); }

std::string GetProgramFolder() { return GetModuleFolder(nullptr); }

std::string GetUserFolder(HMODULE module) {
  const auto key = win::RegistryKey::Open(HKEY_LOCAL_MACHINE, kUserFolderKey);
  for (const std::string& name : {GetModulePath(module), GetProgramFolder(), std::string{}}) {
    if (auto folder = key.ReadText(name); folder && !folder->empty()) {
      AddTrailingBackslashText(*folder);
      return *folder;
    }
  }
  return GetProgramFolder() + "User\\";
}

std::optional<std::string> FindFileBesideModule(HMODULE module, const std::string& name) {
  return FindIn(GetModuleFolder(module), name);
}

std::optional<std::string> FindFileOnPath(const std::string& name) {
  std::vector<std::string> folders{GetProgramFolder(), GetModuleFolder(win::ThisModule()),
                                   SystemFolder(GetSystemDirectoryA), SystemFolder(GetWindowsDirectoryA)};
  const std::string path = win::EnvironmentValue("PATH").value_or("");
  for (const std::string_view folder : base::SplitWords(path, ";")) folders.emplace_back(base::Trim(folder, "\""));
  for (const std::string& folder : folders) {
    if (auto found = FindIn(folder, name)) return found;
  }
  return std::nullopt;
}

std::optional<std::string> FindProductFile(HMODULE module, const std::string& name) {
  const auto beside = FindFileBesideModule(module, name);
  return beside ? beside : FindFileOnPath(name);
}

}  // namespace nlr
