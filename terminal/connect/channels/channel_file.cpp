#include "terminal/connect/channels/channel_file.h"

#include <map>

#include "base/path.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/filk6x/names.h"
#include "terminal/connect/connect_hooks.h"
#include "terminal/connect/files/file_commands.h"
#include "terminal/connect/files/file_errors.h"
#include "terminal/connect/host_text.h"
#include "terminal/resources/channel_files_ids.h"
#include "terminal/resources/common_ids.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

using filk::OpenMode;

constexpr size_t kLongestName = 259;

std::map<int, std::string> lastPaths;

bool Reports(const ChannelFile& file) { return file.flags.Has(OpenFlag::ReportErrors); }
bool IsDownload(const ChannelFile& file) { return file.channel == kTransferChannel && file.writing; }

bool FileError(ChannelFile& file, filk::FileError error = filk::LastError()) {
  file.failed = true;
  return KeepFileError(Reports(file), file.name, error);
}

std::string DefaultName(int channel) {
  if (const std::string last = LastChannelPath(channel); !last.empty()) return last;
  switch (channel) {
    case kPrinterChannel:
      return IsSettingOn(SettingId::PrintToDisk) ? LoadLangString(IDS_DEFAULT_PRINT_FILE) : "";
    case kOlderSettingsChannel:
      return LoadLangString(IDS_DEFAULT_SETTINGS_FILE);
    case kEventTraceChannel:
      return LoadLangString(IDS_DEFAULT_TRACE_FILE);
    case kTransferChannel:
    case kNamelessChannel:
      return {};
    default:
      return GetTransferDirectory(false);
  }
}

std::string MaskOf(FileSubtype subtype) {
  if (subtype == FileSubtype::OlderSettings) return LoadLangString(IDS_SETTINGS_PATTERN);
  if (subtype == FileSubtype::EventTrace) return "*.yev";
  return subtype == FileSubtype::Program ? "*.exe" : "*.*";
}

void InstallTextConventions(ChannelFile& file) {
  if (file.subtype != FileSubtype::Text) return;
  HostSide host = HostSide::WithNationalSet;
  filk::TextRules rules = TransferTextRules();
  if (file.channel != kTransferChannel) {
    const bool translate = file.flags.Has(OpenFlag::Translate) && !IsSettingOn(SettingId::DoubleByteInUse);
    host = translate ? HostSide::CharacterSet : HostSide::Untranslated;
    rules = {.ctrlZEnds = rules.ctrlZEnds, .writeCtrlZ = rules.writeCtrlZ};
  }
  const bool untranslated = IsSettingOn(SettingId::DisableTranslation);
  if (untranslated && host == HostSide::WithNationalSet) host = HostSide::NationalSetOnly;
  file.file->SetTextRules(rules);
  file.file->SetConversion(TextFileConversion(file.writing ? filk::Direction::ToLocal : filk::Direction::ToHost, host));
  file.file->EnableConversion(!untranslated || host == HostSide::NationalSetOnly);
}

bool OpenForReading(ChannelFile& file) {
  if (file.flags.Has(OpenFlag::AskName) && !ConnectUp().RunOpenFileDialog(file)) return false;
  file.name = filk::CanonicalName(file.name);
  file.file = filk::File::Open(file.name, OpenMode::Read);
  if (!file.file) return FileError(file);
  file.count = file.file->Size();
  file.endOfData = file.count == 0;
  return true;
}

bool HasUsableName(const ChannelFile& file) {
  // A print file may well be a printer port.
  if (file.channel == kPrintFileChannel && filk::IsValidName(file.name)) return true;
  return CheckFileNameUsable(file.name, Reports(file));
}

// Leaves the disposition at Ask when the user has chosen another name, which must be checked in its turn.
bool AskAboutExistingFile(ChannelFile& file) {
  const bool appendable = file.subtype == FileSubtype::Text || file.subtype == FileSubtype::Binary;
  const Buttons buttons = appendable ? Buttons::ReplaceAppendRename : Buttons::ReplaceRename;
  const Answer answer = ShowMessage(IDS_FILE_EXISTS, Question(buttons), {file.name});
  if (answer == Answer::Rename) return ConnectUp().RunSaveFileDialog(file);
  file.disposition = answer == Answer::Append ? FileDisposition::Append : FileDisposition::Replace;
  return answer != Answer::Cancel;
}

bool SettleNameForWriting(ChannelFile& file) {
  while (HasUsableName(file)) {
    const auto existing = filk::ReadAttributes(file.name = filk::CanonicalName(file.name));
    if (!existing) return true;
    if (existing->readOnly || existing->folder) {
      return ReportFileError(Reports(file), IDS_FILE_READ_ONLY, CommandStatus::ReadOnlyFile, file.name);
    }
    const bool hasRecords = file.subtype == FileSubtype::OlderSettings || file.subtype == FileSubtype::EventTrace;
    if (file.disposition == FileDisposition::Replace) return true;
    if (file.disposition == FileDisposition::Append && !hasRecords) return true;
    if (file.disposition != FileDisposition::Ask || !Reports(file)) return FileError(file, filk::FileError::Exists);
    if (!AskAboutExistingFile(file)) return false;
  }
  return false;
}

OpenMode WritingMode(const ChannelFile& file) {
  if (file.disposition != FileDisposition::Append || !filk::Exists(file.name)) {
    return IsDownload(file) ? OpenMode::Replace : OpenMode::Create;
  }
  const bool endsAtCtrlZ = file.subtype == FileSubtype::Text && IsSettingOn(SettingId::ReadCtrlZAsEof);
  return endsAtCtrlZ || file.subtype == FileSubtype::Log ? OpenMode::AppendText : OpenMode::Append;
}

bool OpenForWriting(ChannelFile& file) {
  if (file.flags.Has(OpenFlag::AskName) && !ConnectUp().RunSaveFileDialog(file)) return false;
  if (!SettleNameForWriting(file)) return false;
  file.hadEarlierFile = filk::Exists(file.name);
  file.file = filk::File::Open(file.name, WritingMode(file));
  if (file.file) return true;
  if (filk::Exists(file.name)) return FileError(file);
  KeepFileError(false, file.name);
  return ReportFileError(Reports(file), IDS_FILE_CANNOT_CREATE, CommandStatus::CannotCreate, file.name);
}

}  // namespace

bool OpenChannelFile(ChannelFile& file, const std::string& folder) {
  if (file.name.empty()) {
    file.name = DefaultName(file.channel);
    file.flags.Set(OpenFlag::AskName, file.channel != kOlderSettingsChannel || !file.flags.Has(OpenFlag::Replace));
  }
  file.name = base::JoinPath(folder, file.name);
  if (file.name.size() > kLongestName) return FileError(file, filk::FileError::BadPath);
  file.tabWidth = GetSetting(SettingId::SpacesPerTab);
  file.mask = MaskOf(file.subtype);
  if (!(file.writing ? OpenForWriting(file) : OpenForReading(file))) return false;
  InstallTextConventions(file);
  if (file.channel == kOlderSettingsChannel || file.channel == kEventTraceChannel) lastPaths[file.channel] = file.name;
  if (file.channel == kOlderSettingsChannel) App().settingsFile = file.name;
  return true;
}

size_t ChannelFileRead(ChannelFile& file, std::span<char> buffer) {
  if (file.endOfData) return 0;
  const std::optional<size_t> count = file.file->Read(buffer);
  if (!count) FileError(file);
  file.endOfData = !count || file.file->AtEnd();
  // A short read has met the end of the file, and the count becomes the place where it ended.
  if (count && *count < buffer.size()) file.count = file.file->Position();
  return count.value_or(0);
}

bool ChannelFileWrite(ChannelFile& file, std::string_view bytes) {
  if (!file.file->Write(bytes)) return FileError(file);
  file.count += bytes.size();
  return !IsSettingOn(SettingId::FlushOutput) || ChannelFileCommit(file);
}

// A device has nothing to commit and says so, which is no error.
bool ChannelFileCommit(ChannelFile& file) {
  return file.file->Commit() || filk::LastError() != filk::FileError::DiskFull || FileError(file);
}

bool CloseChannelFile(ChannelFile& file) {
  file.endOfData = true;
  if (!IsDownload(file) || (file.downloadComplete && !file.failed)) return file.file->Close() || FileError(file);
  // A download that did not complete never costs the user the file that was there before. Without one, what has come
  // is kept, unless nothing has.
  if (file.hadEarlierFile) {
    file.file->Discard();
    return !file.failed;
  }
  const bool closed = file.file->Close(false);
  auto written = filk::File::Open(file.name, OpenMode::Read);
  if (written && written->Size() == 0 && written->Close()) filk::Delete(file.name);
  return closed && !file.failed;
}

std::string ReadTextChunk(ChannelFile& file, std::string_view chunk, uint64_t offset) {
  if (const size_t end = chunk.find(filk::kCtrlZ); end != chunk.npos && IsSettingOn(SettingId::ReadCtrlZAsEof)) {
    chunk = chunk.substr(0, end);
    file.endOfData = true;
    file.count = offset + end;
  }
  if (IsSettingOn(SettingId::DisableTranslation)) return std::string{chunk};
  const bool translate = file.flags.Has(OpenFlag::Translate) && !IsSettingOn(SettingId::DoubleByteInUse);
  const HostSide host = translate ? HostSide::CharacterSet : HostSide::Untranslated;
  return filk::ConvertText(TextFileConversion(filk::Direction::ToHost, host), chunk);
}

std::string LastChannelPath(int channel) {
  const auto found = lastPaths.find(channel);
  return found == lastPaths.end() ? std::string{} : found->second;
}

}  // namespace terminal
