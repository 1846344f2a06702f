/*
 * Reads a folder of fonts into a FontDirectory and stores it in compiled form.
 * FontFileReadDirectory takes a compiled file if it is newer than the index files, and otherwise
 * parses fonts.dir. FontFileReadAlias adds the aliases in a second pass, which needs the
 * directories of the whole path, and WriteCompiledFontDir can then save the result. Warnings pass
 * through the shared fontDirectoryWarnings: its quiet flag holds them back, and its reported flag
 * tells whether any was given.
 */
#include "xserver/fonts/local/directory_files.h"

#include <algorithm>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/fonts/conversion/font_cache.h"
#include "xserver/fonts/directory/compiled_directory.h"
#include "xserver/fonts/directory/index_files.h"
#include "xserver/fonts/element/font_environment.h"
#include "xserver/fonts/local/network_folder.h"

namespace xserver {
namespace {

// 16,777,216 bytes, the limit for reading fonts.dir, the alias file and the compiled file alike.
constexpr size_t kMaxIndexBytes = 16 << 20;

template <class... Values>
void Warn(Message message, const Values&... values) {
  // A warning held back does not count as reported either.
  if (fontDirectoryWarnings.quiet) return;
  ReportWarningMessage(nullptr, message, values...);
  fontDirectoryWarnings.reported = true;
}

std::string PathIn(const std::string& folder, std::string_view fileName) {
  return base::JoinPath(WithBackslashes(folder), fileName);
}

// In seconds since 1970.
std::optional<int64_t> ModificationTime(const std::string& path) {
  constexpr int64_t kTicksPerSecond = 10'000'000;
  constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;
  const win::Handle file = win::OpenForReading(path);
  FILETIME time;
  if (!file || !GetFileTime(file, nullptr, nullptr, &time)) return std::nullopt;
  const ULARGE_INTEGER ticks{{time.dwLowDateTime, time.dwHighDateTime}};
  // FILETIME counts steps of 100 nanoseconds from 1601. 116,444,736,000,000,000 of them are
  // 11,644,473,600 seconds, which gives 0, the start of 1970.
  return static_cast<int64_t>(ticks.QuadPart / kTicksPerSecond) - kSecondsFrom1601To1970;
}

// NoDirectory means that fonts.dir cannot be opened or dated, even if the folder exists. Stale
// means that a compiled file exists but is not newer than both index files.
enum class CompiledState { NoDirectory, Missing, Stale, Current };

CompiledState StateOfCompiledFile(const std::string& folder, const std::string& compiledPath) {
  const auto dirTime = ModificationTime(PathIn(folder, kFontsDirFile));
  if (!dirTime) return CompiledState::NoDirectory;
  const auto time = ModificationTime(compiledPath);
  if (!time) return CompiledState::Missing;
  const int64_t aliasTime = ModificationTime(PathIn(folder, kFontsAliasFile)).value_or(0);
  // Must be strictly newer, because times are whole seconds and a change within the same second
  // would go unnoticed. With fonts.dir at 1000 and the aliases at 1200, a compiled file of 1201 is
  // current and one of 1200 is stale. A missing alias file counts as 0.
  return *time > std::max(*dirTime, aliasTime) ? CompiledState::Current : CompiledState::Stale;
}

std::string OwnCompiledPath(const std::string& folder) { return PathIn(folder, kCompiledDirFile); }

// A folder that the user may not write, such as the fonts beside the program in Program Files, has its compiled
// directory in the user's font cache folder instead, named after the whole folder name. Empty without that folder.
std::string UsersCompiledPath(const std::string& folder) {
  const std::string cacheFolder = FontCacheFolder();
  if (cacheFolder.empty()) return {};
  // "C:\Fonts\Misc\" becomes "c__fonts_misc.fnt". Trimming and lower-casing let different
  // spellings of one folder share a file.
  std::string name = base::ToLower(base::TrimRight(WithBackslashes(folder), "\\"));
  std::ranges::replace_if(
      name, [](char c) { return c == '\\' || c == ':'; }, '_');
  return base::JoinPath(base::JoinPath(cacheFolder, "compiled"), name + ".fnt");
}

// False when the file cannot be created. A write that fails leaves the file as far as it got: the reader rejects it by
// its short read, deletes it and reads fonts.dir.
bool WriteCompiledFile(const std::string& path, base::ByteSpan bytes) {
  // Share mode 0 keeps others from opening the file until the handle closes, so nobody reads it
  // half written.
  const win::Handle file{
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!file) return false;
  win::WriteAll(file, bytes);
  return true;
}

std::unique_ptr<FontDirectory> ReadCompiledFile(const std::string& folder, const std::string& path,
                                                FolderOrigin origin) {
  const CompiledState state = StateOfCompiledFile(folder, path);
  if (state == CompiledState::NoDirectory || state == CompiledState::Missing) return nullptr;
  // A stale file is not read at all and is treated like one that fails to parse: it is deleted,
  // but only for a Configured folder.
  const auto bytes = state == CompiledState::Current ? win::ReadWholeFile(path, kMaxIndexBytes) : std::nullopt;
  auto directory = bytes ? ParseCompiledFontDirectory(*bytes, folder) : nullptr;
  if (!directory && origin == FolderOrigin::Configured) DeleteFileA(path.c_str());
  return directory;
}

// The file in the folder itself goes before the one in the user's cache folder. Null sends the
// caller to fonts.dir.
std::unique_ptr<FontDirectory> ReadCompiledFontDir(const std::string& folder, FolderOrigin origin) {
  if (!SettingOn(Setting::ReadFontDirectoryCache)) return nullptr;
  if (auto directory = ReadCompiledFile(folder, OwnCompiledPath(folder), origin)) return directory;
  const std::string users = UsersCompiledPath(folder);
  return users.empty() ? nullptr : ReadCompiledFile(folder, users, origin);
}

std::optional<base::ByteVector> ReadFontsDir(const std::string& path, FolderOrigin origin) {
  auto bytes = win::ReadWholeFile(path, kMaxIndexBytes);
  // Reconnecting is tried only after a failed read, for a Configured folder with a path like
  // \\server\share, on Windows 95. The file is then read once more; the warning here is for a
  // reconnected folder whose file still cannot be read.
  const bool mayConnect = origin == FolderOrigin::Configured && path.starts_with(R"(\\)") &&
                          frontendHooks.GetWindowsPlatform() == WindowsPlatform::Windows95;
  if (bytes || !mayConnect || !ReconnectNetworkFolder(std::string(base::FolderOf(path)))) return bytes;
  bytes = win::ReadWholeFile(path, kMaxIndexBytes);
  if (!bytes) Warn(Message::FontNetworkFolderFailed);
  return bytes;
}

void ReportFault(const std::string& path, const FontsDirFault& fault) {
  Warn(Message::FontDirectoryBadLine, path, fault.line);
  if (fault.kind == FontsDirFault::Kind::BadSyntax) Warn(Message::FontDirectorySyntax, fault.text);
  if (fault.kind == FontsDirFault::Kind::NoRenderer)
    Warn(Message::FontFileNotAdded, base::Format("Unable to add font file %s\n", fault.text.c_str()));
}

// No value means that the file could not be read, which differs from a file without aliases.
std::optional<AliasFile> ReadAliasFile(const std::string& path) {
  const auto bytes = win::ReadWholeFile(path, kMaxIndexBytes);
  return bytes ? std::optional(ParseFontsAlias(base::AsText(*bytes))) : std::nullopt;
}

// Only a target with the full number of dashes is checked. A short one such as "fixed" is accepted
// as it stands. Scalable families count as targets only while native Windows fonts are switched
// on.
bool AliasTargetExists(const std::string& target, std::span<const FontDirectory* const> path) {
  if (FontFileCountDashes(target) != kXlfdDashCount) return true;
  return std::ranges::any_of(path, [&target](const FontDirectory* directory) {
    return directory->nonScalable.FindName(target) ||
           (SettingOn(Setting::NativeWindowsFonts) && directory->scalable.FindName(target));
  });
}

}  // namespace

std::unique_ptr<FontDirectory> FontFileReadDirectory(const std::string& folder, FolderOrigin origin) {
  // Cleared first, so that afterwards the flag speaks of this call alone.
  fontDirectoryWarnings.reported = false;
  if (auto compiled = ReadCompiledFontDir(folder, origin)) return compiled;

  LogInformationMessage(Message::FontDirectoryReading, folder);
  const std::string path = PathIn(folder, kFontsDirFile);
  const auto bytes = ReadFontsDir(path, origin);
  if (!bytes) {
    Warn(Message::FontDirectoryMissing, WithBackslashes(folder));
    return nullptr;
  }
  auto directory = std::make_unique<FontDirectory>(folder);
  directory->dirTime = static_cast<int32_t>(ModificationTime(path).value_or(0));
  // One fault in fonts.dir rejects the whole directory; entries read before it are not kept.
  if (const auto fault = ParseFontsDir(base::AsText(*bytes), *directory, CurrentXlfdContext())) {
    ReportFault(path, *fault);
    return nullptr;
  }

  // These come first, since the aliases of every directory may lead to them. The first pass stops at the keyword,
  // so only a bad line before it is reported here.
  fontDirectoryWarnings.reported = false;
  const std::string aliasPath = PathIn(folder, kFontsAliasFile);
  const auto aliases = ReadAliasFile(aliasPath);
  if (aliases && aliases->fileNamesAliases) directory->AddFileNameAliases();
  if (aliases && aliases->badLine && !aliases->fileNamesAliases)
    Warn(Message::FontAliasBadLine, aliasPath, *aliases->badLine);
  // Sorted already now, because the alias pass of another directory may look up names in this one
  // before its own aliases are added.
  directory->Sort();
  return directory;
}

FontStatus FontFileReadAlias(FontDirectory& directory, std::span<const FontDirectory* const> fontPath) {
  fontDirectoryWarnings.reported = false;
  // A time other than 0 shows that the aliases are in already, so a path installed again does not
  // add them twice.
  if (directory.aliasTime != 0) return FontStatus::Successful;
  const std::string path = PathIn(directory.directory, kFontsAliasFile);
  const auto file = ReadAliasFile(path);
  // Having no alias file is not an error.
  if (!file) {
    directory.Sort();
    return FontStatus::Successful;
  }
  const auto time = ModificationTime(path);
  if (!time) return FontStatus::BadFontPath;

  directory.aliasTime = static_cast<int32_t>(*time);
  for (const auto& [name, resolved] : file->aliases) {
    // A font that the directory already has under this name wins over the alias. An alias whose
    // target is not found is dropped silently.
    if (!directory.nonScalable.FindName(name) && AliasTargetExists(resolved, fontPath)) {
      directory.AddFontAlias(name, resolved);
    }
  }
  directory.Sort();
  // After a bad line the aliases that were parsed stay in the directory, although the result is
  // BadFontPath.
  if (!file->badLine) return FontStatus::Successful;
  Warn(Message::FontAliasBadLine, path, *file->badLine);
  return FontStatus::BadFontPath;
}

// Lets code elsewhere warn under the same quiet and reported flags.
void WarnFontFileNotAdded(const std::string& text) { Warn(Message::FontFileNotAdded, text); }

// Windows file names ignore case, so the paths are lower-cased as a whole.
void WriteCompiledFontDir(const FontDirectory& directory) {
  const std::string folder = base::ToLower(WithBackslashes(directory.directory));
  const CompiledState state = StateOfCompiledFile(folder, OwnCompiledPath(folder));
  // Without fonts.dir there is nothing to date a compiled file against, and a current one need not
  // be written again.
  if (state == CompiledState::NoDirectory || state == CompiledState::Current) return;
  const std::string users = UsersCompiledPath(folder);
  if (StateOfCompiledFile(folder, users) == CompiledState::Current) return;
  LogInformationMessage(Message::FontDirectoryCompiling, directory.directory);
  const auto compiled = CompileFontDirectory(directory);
  // The user's cache folder is the second choice, used only when the file cannot be created in the
  // font folder itself.
  if (WriteCompiledFile(OwnCompiledPath(folder), compiled)) return;
  if (!users.empty() && win::CreateFolders(std::string{base::FolderOf(users)})) WriteCompiledFile(users, compiled);
}

}  // namespace xserver
