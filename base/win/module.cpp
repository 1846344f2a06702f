#include "base/win/module.h"

#include "base/path.h"
#include "base/text.h"
#include "base/win/unicode.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace win {
namespace {

// A name with a folder or a drive in it would reach outside the folder that is meant.
Library LoadFrom(std::string_view folder, std::string_view fileName, DWORD flags) {
  if (fileName.empty() || base::FileNameOf(fileName) != fileName) {
    SetLastError(ERROR_INVALID_NAME);
    return Library{};
  }
  return Library{LoadLibraryExA(base::JoinPath(folder, fileName).c_str(), nullptr, flags)};
}

class VersionBlock {
 public:
  explicit VersionBlock(const std::string& path) : bytes_(GetFileVersionInfoSizeA(path.c_str(), nullptr)) {
    if (!GetFileVersionInfoA(path.c_str(), 0, static_cast<DWORD>(bytes_.size()), bytes_.data())) bytes_.clear();
  }

  template <class T>
  const T* Find(const std::string& key) const {
    void* value = nullptr;
    UINT size = 0;
    if (bytes_.empty() || !VerQueryValueA(bytes_.data(), key.c_str(), &value, &size) || size < sizeof(T))
      return nullptr;
    return static_cast<const T*>(value);
  }

 private:
  base::ByteVector bytes_;
};

}  // namespace

HMODULE ThisModule() { return reinterpret_cast<HMODULE>(&__ImageBase); }

std::string ModulePath(HMODULE module) {
  char path[4 * MAX_PATH];
  return {path, GetModuleFileNameA(module, path, sizeof path)};
}

std::string ProgramFolder() { return std::string{base::FolderOf(ModulePath())}; }

Library LoadSuiteLibrary(std::string_view fileName) {
  return LoadFrom(ProgramFolder(), fileName, LOAD_WITH_ALTERED_SEARCH_PATH);
}

Library LoadSystemLibrary(std::string_view fileName) {
  char folder[MAX_PATH] = "";
  GetSystemDirectoryA(folder, sizeof folder);
  return LoadFrom(folder, fileName, LOAD_WITH_ALTERED_SEARCH_PATH);
}

Library LoadLanguageLibrary(std::string_view fileName) {
  // Not as a data file: the handle also serves as the instance of dialogs and their controls.
  return LoadFrom(ProgramFolder(), fileName, DONT_RESOLVE_DLL_REFERENCES);
}

std::string LoadText(HMODULE module, UINT id) {
  // Given no buffer, the wide function points into the resource, so no length has to be guessed.
  const wchar_t* text = nullptr;
  const int length = LoadStringW(module, id, reinterpret_cast<wchar_t*>(&text), 0);
  return length > 0 ? ToAnsi({text, static_cast<size_t>(length)}) : std::string{};
}

base::ByteSpan ResourceBytes(HMODULE module, const char* name, const char* type) {
  const HRSRC resource = FindResourceA(module, name, type);
  const void* data = resource ? LockResource(LoadResource(module, resource)) : nullptr;
  if (!data) return {};
  return {static_cast<const uint8_t*>(data), SizeofResource(module, resource)};
}

std::optional<VS_FIXEDFILEINFO> FileVersion(const std::string& path) {
  const VersionBlock block{path};
  if (const auto* fixed = block.Find<VS_FIXEDFILEINFO>("\\")) return *fixed;
  return std::nullopt;
}

std::string FileVersionText(const std::string& path, std::string_view name) {
  const VersionBlock block{path};
  const auto* translation = block.Find<DWORD>("\\VarFileInfo\\Translation");
  if (!translation) return {};
  const std::string table = base::Format("\\StringFileInfo\\%04x%04x\\", LOWORD(*translation), HIWORD(*translation));
  const char* text = block.Find<char>(table + std::string{name});
  return text ? text : "";
}

std::string FileVersionTextAt(const std::string& path, const std::string& subBlock) {
  const VersionBlock block{path};
  const char* text = block.Find<char>(subBlock);
  return text ? text : "";
}

std::string SystemErrorText(DWORD error) {
  char text[512];
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                      text, sizeof text, nullptr);
  return length ? std::string{base::TrimRight({text, length})} : base::Format("Error %lu.", error);
}

}  // namespace win
