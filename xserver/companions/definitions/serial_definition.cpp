/*
 * Describes, checks and stores a terminal session on top of the common definition base, which
 * holds the attribute values. Reading and writing walk one list of three file attributes, whose
 * key names come from a table here. Validation works on trimmed copies and leaves the stored texts
 * alone: it resolves the program first, then examines its version and header, and only then looks
 * at the two optional files. When no program has been set, the default is the installed emulator,
 * found through the registry or beside the running program.
 */
#include "xserver/companions/definitions/serial_definition.h"

#include <windows.h>

#include <cstring>

#include "base/byte_reader.h"
#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "base/win/registry.h"
#include "xserver/companions/definitions/message_text.h"
#include "xserver/companions/definitions/path_parts.h"

namespace xserver::definitions {
namespace {

constexpr char kTerminalKey[] = "SOFTWARE\\VANTOREL\\KESTA";
constexpr char kTerminalProgramValue[] = "Application Executable";
constexpr char kTerminalProgramFile[] = "kesta.exe";
// One character less than this is kept, so a longer text is cut to 522 characters.
constexpr size_t kPathCopySize = 523;
// The major version is in the high word and the minor version in the low word, so this is 5.0.
constexpr DWORD kOldestTerminalVersion = 0x50000;
constexpr uint16_t kDosSignature = 0x5A4D;
constexpr uint32_t kPeSignature = 0x00004550;
constexpr size_t kPeOffsetField = 60;
constexpr size_t kLongestHeader = 64 << 10;

constexpr AttributeKey kTerminalKeys[] = {
    {Attribute::ExeFile, "ExeFile"},
    {Attribute::SettingsFile, "SettingsFile"},
    {Attribute::ScriptFile, "ScriptFile"},
};

// Write dereferences the key name of each attribute listed here, so an attribute added to this
// list also needs an entry in the key table.
constexpr Attribute kFiles[] = {Attribute::ExeFile, Attribute::SettingsFile, Attribute::ScriptFile};

std::string InstalledTerminalProgram() {
  const win::RegistryKey releases = win::RegistryKey::Open(HKEY_LOCAL_MACHINE, kTerminalKey);
  std::string newest;
  // Release names are compared as text, on their first four characters only; of two that agree
  // there, the one listed first stays.
  for (const std::string& release : releases.SubkeyNames())
    if (newest.empty() || std::strncmp(release.c_str(), newest.c_str(), 4) > 0) newest = release;
  if (newest.empty()) return "";
  const auto program = win::RegistryKey::Open(HKEY_LOCAL_MACHINE, std::string(kTerminalKey) + "\\" + newest)
                           .ReadText(kTerminalProgramValue);
  return program ? program->substr(0, kTextSize - 1) : "";
}

// The text as the user gave it, cut and trimmed.
std::string TrimmedCopy(const std::string& text) { return std::string(base::Trim(text.substr(0, kPathCopySize - 1))); }

// A quoted program name without its quotes: nothing when the quote is not closed or holds nothing.
std::optional<std::string> Unquoted(const std::string& text) {
  // Text after the closing quote is dropped, so a quoted program followed by arguments gives the
  // program alone. Text without an opening quote is returned whole, with any arguments still in
  // it.
  if (!text.starts_with('"')) return text;
  const std::string inside{base::Trim(std::string_view(text).substr(1))};
  const size_t end = inside.find('"');
  if (end == std::string::npos || end == 0) return std::nullopt;
  return inside.substr(0, end);
}

// A file name that may be enclosed in quotes, without them: nothing when nothing is left.
std::optional<std::string> WithoutFileQuotes(const std::string& text) {
  if (!text.starts_with('"')) return text;
  // The last quote counts here, so quotes further inside remain part of the name. A lone quote is
  // found at position 0 and gives nothing.
  const size_t end = text.rfind('"');
  if (end == 0) return std::nullopt;
  const std::string inside = text.substr(1, end - 1);
  if (inside.empty()) return std::nullopt;
  return inside;
}

// A name without a folder passes a null path, which makes Windows look through its usual search
// order; a name with a folder is looked for only there. A missing extension counts as ".exe".
std::optional<std::string> FoundProgram(const std::string& program) {
  PathParts parts;
  parts.Split(program);
  const std::string extension = parts.Extension().empty() ? ".exe" : parts.Extension();
  char found[MAX_PATH + 2] = "";
  char* name = nullptr;
  if (SearchPathA(parts.Folder().empty() ? nullptr : (parts.Drive() + parts.Directory()).c_str(),
                  parts.FileName().c_str(), extension.c_str(), sizeof found, found, &name) == 0)
    return std::nullopt;
  return std::string(found);
}

}  // namespace

// Only a program that exists is remembered, so a failed search is repeated at the next call. Once
// found, the path is returned for the rest of the process without another look at the disk.
std::string TerminalProgramPath() {
  static std::string found;
  if (!found.empty()) return found;
  std::string program = InstalledTerminalProgram();
  if (program.empty()) program = base::JoinPath(win::ProgramFolder(), kTerminalProgramFile);
  if (win::FileExists(program)) found = program;
  return found;
}

bool IsWin32Executable(const std::string& path) {
  const win::Handle file = win::OpenForReading(path);
  if (!file) return false;
  base::ByteVector bytes(kLongestHeader);
  DWORD read = 0;
  if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return false;
  bytes.resize(read);
  base::ByteReader in{bytes};
  if (in.U16() != kDosSignature) return false;
  // The signature has already taken two bytes, so skipping 58 more brings the reader to the offset
  // field at 60.
  in.Bytes(kPeOffsetField - 2);
  const uint32_t offset = in.U32();
  // The signature lies within the part that was read, or the file is no program of this kind.
  if (!in || offset > bytes.size()) return false;
  // An offset equal to the number of bytes read passes the test above and leaves an empty span.
  // The reader's state is therefore tested after the signature is read.
  base::ByteReader header{base::ByteSpan(bytes).subspan(offset)};
  return header.U32() == kPeSignature && static_cast<bool>(header);
}

// Writing the description marks it as modified, so the marks are cleared afterwards; in the other
// order a new definition would start out as changed.
SerialDefinition::SerialDefinition() {
  UpdateAutoDescription();
  ClearAllModified();
}

SerialDefinition::SerialDefinition(const std::string& path) { ReloadFromFile(path); }

SerialDefinition::SerialDefinition(const DefinitionFactory& factory) : DefinitionBase(factory) {
  UpdateAutoDescription();
  ClearAllModified();
}

std::optional<std::string> SerialDefinition::ClassKeyName(Attribute id) const { return FindKeyName(kTerminalKeys, id); }

std::string SerialDefinition::DefaultString(Attribute id) const {
  return id == Attribute::ExeFile ? TerminalProgramPath() : "";
}

// The base stores the value first because UpdateAutoDescription reads the attribute back.
// Switching it on rewrites the description at once, while switching it off leaves the last text in
// place.
int SerialDefinition::SetInt(Attribute id, int32_t value, bool mark) {
  DefinitionBase::SetInt(id, value, mark);
  if (id == Attribute::AutoDescription) UpdateAutoDescription();
  return 0;
}

void SerialDefinition::UpdateAutoDescription() {
  if (GetInt(Attribute::AutoDescription) == 0) return;
  DefinitionBase::SetString(Attribute::Description, FormatMessageText(Message::TerminalSessionDescription), true);
}

std::string SerialDefinition::FormatMessageText(Message id) {
  // These four messages name the program, so they are formatted with the text of ExeFile as it is
  // stored, quotes included.
  switch (id) {
    case Message::TerminalProgramUnusable:
    case Message::TerminalProgramBadlyQuoted:
    case Message::TerminalProgramTooOld:
    case Message::TerminalNotAProgram:
      return DefinitionTexts().Text(id, GetString(Attribute::ExeFile));
    default:
      return DefinitionBase::FormatMessageText(id);
  }
}

// The first failure ends the check. The version is tested before the header, so a file without
// version information is reported as too old even when it is no program at all. A program that
// cannot be found gives the same message as one with bad quotes.
ValidationResult SerialDefinition::Validate() {
  const std::string exeFile = TrimmedCopy(GetString(Attribute::ExeFile));
  if (exeFile.empty()) return ValidationFailure(Message::TerminalProgramNotNamed);
  const std::optional<std::string> program = Unquoted(exeFile);
  if (!program) return ValidationFailure(Message::TerminalProgramBadlyQuoted);
  const std::optional<std::string> found = FoundProgram(*program);
  if (!found) return ValidationFailure(Message::TerminalProgramBadlyQuoted);
  const auto version = win::FileVersion(*found);
  if (!version || version->dwFileVersionMS < kOldestTerminalVersion)
    return ValidationFailure(Message::TerminalProgramTooOld);
  if (!IsWin32Executable(*found)) return ValidationFailure(Message::TerminalNotAProgram);
  const struct {
    Attribute id;
    Message missing;
  } files[] = {{Attribute::SettingsFile, Message::TerminalSettingsFileMissing},
               {Attribute::ScriptFile, Message::TerminalScriptFileMissing}};
  for (const auto& [id, missing] : files) {
    const std::string text = TrimmedCopy(GetString(id));
    // Both files are optional, and an empty name passes.
    if (text.empty()) continue;
    // The script file is unquoted as the program is; the settings file runs to its last quote.
    const bool script = id == Attribute::ScriptFile;
    const std::optional<std::string> file = script ? Unquoted(text) : WithoutFileQuotes(text);
    if (!file) return ValidationFailure(script ? Message::TerminalProgramBadlyQuoted : missing);
    if (!win::FileExists(*file)) return ValidationFailure(missing);
  }
  return 0;
}

bool SerialDefinition::Read(DefinitionPersist& profile) {
  for (const Attribute id : kFiles) ReadText(profile, id);
  return true;
}

bool SerialDefinition::Write(DefinitionPersist& profile) {
  bool written = true;
  for (const Attribute id : kFiles) {
    const std::optional<std::string> key = KeyName(id);
    // The write stands before the "&&", so the remaining keys are still written after one has
    // failed. Windows takes one enclosing pair of quotes off when it reads a value, so the pair
    // added here does not pile up over repeated saves.
    written = profile.WriteString(key->c_str(), "\"" + GetString(id) + "\"") && written;
  }
  return written;
}

}  // namespace xserver::definitions
