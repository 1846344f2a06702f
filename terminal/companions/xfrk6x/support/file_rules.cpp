#include "terminal/companions/xfrk6x/support/file_rules.h"

#include "base/enums.h"
#include "base/path.h"
#include "protocols/ftp/file_names.h"
#include "terminal/companions/xfrk6x/api/transfer_date.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/library_transfer_ids.h"

namespace terminal::xfer {
namespace {

using Id = SettingId;

constexpr size_t kScanLength = 1024;

// In the order of TransferDisposition.
constexpr Disposition kDispositions[] = {Disposition::Append, Disposition::AskUser,   Disposition::Cancel,
                                         Disposition::Delete, Disposition::Overwrite, Disposition::Purge,
                                         Disposition::Rename, Disposition::Resume,    Disposition::Skip,
                                         Disposition::Update, Disposition::UseRemote};

constexpr std::pair<Id, AutoDetectType> kExtensionLists[] = {{Id::AutoDetectAsciiList, AutoDetectType::Ascii},
                                                             {Id::AutoDetectBinaryList, AutoDetectType::Binary},
                                                             {Id::AutoDetectImageList, AutoDetectType::Image},
                                                             {Id::AutoDetectScanList, AutoDetectType::Scan}};

// A protocol without the choice always does.
bool IsOnUnlessNone(const Session& session, SettingId id) { return id == Id::None || session.block.IsOn(id); }
bool TranslatesNames(const Session& session) {
  return IsOnUnlessNone(session, SettingsOf(session.protocol).translateNames);
}

// Only a name all in capitals has no case of its own.
std::string InChosenCase(const Session& session, std::string name) {
  const auto chosen = session.block.As<FilenameCase>(Id::Transfer8Dot3FilenameCase);
  if (!ftp::IsShortName(name) || chosen == FilenameCase::Preserve) return name;
  if (chosen == FilenameCase::Upper) return base::ToUpper(name);
  return name == base::ToUpper(name) ? base::ToLower(name) : name;
}

bool LooksLikeText(const std::string& path) {
  auto file = filk::File::Open(path, filk::OpenMode::Read);
  std::string start(kScanLength, '\0');
  start.resize(file ? file->Read(start).value_or(0) : 0);
  constexpr std::string_view kTextControls = "\b\t\n\v\f\r\x1A\x1B";
  return file && std::ranges::all_of(
                     start, [&](unsigned char c) { return c >= ' ' || kTextControls.find(c) != kTextControls.npos; });
}

}  // namespace

std::optional<std::string> LocalNameFor(const Session& session, std::string_view hostName) {
  std::string name{hostName.substr(hostName.find_last_of("/\\") + 1)};
  if (TranslatesNames(session)) {
    name = name.substr(0, name.find(';'));
    if (name.find(']') != name.npos && name.find('[') <= name.find(':') + 1) name.erase(0, name.find(']') + 1);
    if (session.block.IsOn(Id::TransferUnderscoresToSpaces)) std::ranges::replace(name, '_', ' ');
    if (session.block.IsOn(Id::TransferReceiveAs8Dot3) && !name.empty()) name = ftp::ToShortName(name);
  }
  std::string safe = base::SafeFileName(name);
  if (safe.size() > base::TrimRight(name, ". ").size()) return std::nullopt;
  return safe;
}

std::string HostNameFor(const Session& session, std::string_view localPath) {
  std::string name{base::FileNameOf(localPath)};
  if (!TranslatesNames(session)) return name;
  if (session.block.IsOn(Id::TransferSpacesToUnderscores)) std::ranges::replace(name, ' ', '_');
  const bool toHp = session.protocol == TransferProtocol::Zyv &&
                    session.block.As<HostSystem>(Id::ZyvHostSystem) == HostSystem::Hp3000;
  if (toHp && session.block.IsOn(Id::ZyvRemoveExtension)) name = base::StemOf(name);
  return InChosenCase(session, name);
}

bool IsTextFile(const Session& session, std::string_view name, const std::string& localPath) {
  if (session.Method() != TransferMethod::AutoDetect) return session.Method() == TransferMethod::Ascii;
  auto type = session.block.As<AutoDetectType>(Id::AutoDetectDefaultType);
  for (const auto& [list, listed] : kExtensionLists) {
    if (ftp::HasListedExtension(name, session.block.Text(list))) type = listed;
  }
  if (type == AutoDetectType::Scan) return LooksLikeText(localPath);
  if (type != AutoDetectType::AskUser || session.block.unattended) return type == AutoDetectType::Ascii;
  return usek::MessageBoxById(GetActiveWindow(), usek::Question(usek::Buttons::YesNo), IDS_PROGRAM_NAME,
                              IDS_XFER_IS_TEXT, {std::string{name}}) == usek::Answer::Yes;
}

void ApplyTextRules(const Session& session, filk::File& file, Direction direction) {
  const TransferServiceBlock& block = session.block;
  file.SetTextRules({.ctrlZEnds = block.IsOn(Id::ReadCtrlZAsEof),
                     .tabsToSpaces = block.IsOn(Id::ReadTabAsSpaces),
                     .writeCtrlZ = block.IsOn(Id::WriteCtrlZAsEof),
                     .spacesToTabs = block.IsOn(Id::WriteSpacesAsTab),
                     .dropTrailingSpaces = block.IsOn(Id::DeleteTrailingSpaces),
                     .tabWidth = block.Number(Id::SpacesPerTab)});
  if (!IsOnUnlessNone(session, SettingsOf(session.protocol).translateCharacters)) return;
  file.SetConversion(direction == Direction::Send ? block.toHost : block.toLocal);
}

bool PassesFilter(const RecordD& filter, std::string_view name, std::optional<int64_t> modified) {
  if (modified && filter.hasBefore) {
    const auto before = TransferDateSeconds(filter.before);
    if (before && *modified >= *before) return false;
  }
  if (modified && filter.hasSince) {
    const auto since = TransferDateSeconds(filter.since);
    if (since && *modified < *since) return false;
  }
  if (!filter.logonText) return true;
  const auto excludes = [&](std::string_view pattern) { return ftp::MatchesWildcards(name, pattern, true); };
  return std::ranges::none_of(base::SplitWords(filter.logonText, ", ()"), excludes);
}

Disposition DispositionOf(const Session& session) {
  return kDispositions[session.block.Number(Id::TransferDisposition)];
}

Disposition AskAboutExistingFile(const Session& session, unsigned textId, const std::string& name,
                                 usek::Buttons buttons) {
  if (session.block.unattended) return Disposition::Cancel;
  const HWND owner = GetLastActivePopup(session.block.owner);
  const usek::Answer answer = usek::MessageBoxById(owner, usek::Question(buttons), IDS_PROGRAM_NAME, textId, {name});
  if (answer == usek::Answer::Append) return Disposition::Append;
  if (answer == usek::Answer::Rename) return Disposition::Rename;
  return answer == usek::Answer::Cancel ? Disposition::AskUser : Disposition::Overwrite;
}

int64_t ToSeconds(FILETIME time) {
  return (static_cast<int64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime) / kFileTimeTicksPerSecond -
         kSecondsFrom1601To1970;
}

FILETIME ToFileTime(int64_t seconds) {
  const uint64_t time = static_cast<uint64_t>(seconds + kSecondsFrom1601To1970) * kFileTimeTicksPerSecond;
  return {static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
}

}  // namespace terminal::xfer
