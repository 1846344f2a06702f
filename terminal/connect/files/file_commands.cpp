/*
 * Carries out the copy, rename, delete and folder commands by way of the filk file services. Copy
 * and rename take their names by value, fill in empty ones through the hooked dialogs, check them,
 * and then act. Failures of the file services go through KeepFileError or ReportFileError, whose
 * false result is passed straight back to the caller. The path of the last transfer is shared
 * state, held as two strings so that the whole path can be forgotten while the bare name stays.
 */
#include "terminal/connect/files/file_commands.h"

#include <new>

#include "base/path.h"
#include "base/text.h"
#include "terminal/common/script_hooks.h"
#include "terminal/companions/filk6x/file.h"
#include "terminal/companions/filk6x/names.h"
#include "terminal/connect/connect_hooks.h"
#include "terminal/connect/files/file_errors.h"
#include "terminal/resources/channel_files_ids.h"
#include "terminal/resources/common_ids.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

constexpr size_t kCopyBlock = 32768;
constexpr size_t kCopyBlockStep = 1024;  // taken off while that much memory is not to be had
constexpr size_t kRootLength = 3;

std::string transferPath;
std::string transferName;

// A path without a colon in second place gives '\0', so a caller has to test for that before it
// compares two drives.
char DriveOf(const std::string& path) { return path.size() > 1 && path[1] == ':' ? base::ToUpper(path[0]) : '\0'; }

// A name that is already filled in passes without a dialog. When the dialog gives false, `name`
// stays as it was and no status is set here.
bool AskName(const Hook<bool(FileRequest&)>& dialog, std::string& name, UINT titleId, UINT buttonId,
             const std::string& proposal = {}, std::optional<PromptKind> kind = std::nullopt) {
  if (!name.empty()) return true;
  FileRequest request{.name = proposal,
                      .texts = {.title = LoadLangString(titleId), .button = LoadLangString(buttonId), .kind = kind}};
  if (!dialog(request)) return false;
  name = request.name;
  return true;
}

std::string CopyBuffer() {
  std::string block;
  // 32768 is 32 steps of 1024, so the unsigned size lands exactly on 0 and cannot wrap. If all 32
  // sizes are refused the block stays empty, which CopyOneFile reports as out of memory.
  for (size_t size = kCopyBlock; size > 0 && block.empty(); size -= kCopyBlockStep) {
    try {
      block.resize(size);
    } catch (const std::bad_alloc&) {
    }
  }
  return block;
}

bool CopyOneFile(bool report, const std::string& from, const std::string& to) {
  auto source = filk::File::Open(from, filk::OpenMode::Read);
  if (!source) return KeepFileError(report, from);
  // This has to come before the target is opened with Replace, which would otherwise be aimed at
  // the file being read.
  if (filk::IsSameFile(from, to)) return ReportFileError(report, IDS_COPY_ONTO_ITSELF, CommandStatus::ReadOnlyFile, to);
  auto copy = filk::File::Open(to, filk::OpenMode::Replace);
  if (!copy) return ReportFileError(report, IDS_FILE_CANNOT_CREATE, CommandStatus::CannotCreate, to);
  std::string block = CopyBuffer();
  if (block.empty()) return KeepFileError(report, from, filk::FileError::OutOfMemory);
  // A count of 0 is the end and stops the loop. A failed read has no value, which also differs
  // from 0, so it enters the body and is reported there. The pump's result is ignored here: a stop
  // takes effect between files, in CopyMatchingFiles.
  for (std::optional<size_t> count; (count = source->Read(block)) != 0u; Scripts().YclPumpWhileBusy()) {
    if (!count || !copy->Write({block.data(), *count})) return KeepFileError(report, from);
  }
  if (const auto time = source->Time()) copy->SetTime(*time);
  // Closing can still fail after all writes went well, so its result decides whether the copy
  // counts as made.
  return copy->Close() || ReportFileError(report, IDS_FILE_CANNOT_CREATE, CommandStatus::CannotCreate, to);
}

bool CopyMatchingFiles(bool report, const std::string& pattern, const std::string& folder) {
  const std::vector<std::string> names = filk::MatchingFiles(pattern);
  if (names.empty()) App().commandErrorStatus = CommandStatus::NoFilesToCopy;
  // For "c:\in\*.txt" this is 11 characters less the 5 of "*.txt", which leaves "c:\in\" to put
  // before each name found.
  const std::string sourceFolder = pattern.substr(0, pattern.size() - base::FileNameOf(pattern).size());
  for (const std::string& name : names) {
    if (!CopyOneFile(report, sourceFolder + name, folder + name)) return false;
    if (Scripts().YclPumpWhileBusy()) break;
  }
  return true;
}

}  // namespace

void SetTransferDirectories(const std::string& path) {
  transferPath = path;
  // Without a separator find_last_of gives npos, and npos + 1 is 0, so a bare name is kept whole.
  transferName = path.substr(path.find_last_of("\\:") + 1);
}

std::string GetTransferDirectory(bool whole) { return whole ? transferPath : transferName; }

void ForgetWholeTransferPath() { transferPath.clear(); }

std::string GetCurrentDirectoryLower() {
  std::string folder = filk::CurrentFolder();
  CharLowerA(folder.data());
  return folder;
}

std::string GetCurrentDirectoryPath() {
  std::string folder = GetCurrentDirectoryLower();
  if (folder.size() > kRootLength && folder.ends_with('\\')) folder.pop_back();
  return folder;
}

// Changes first and compares afterwards, so that the drive is read from the folder really reached,
// even for a relative path. Another drive letter is undone by going back; if either folder has no
// letter, the move stands.
bool SetCurrentDirectoryPath(const std::string& path) {
  const std::string before = filk::CurrentFolder();
  if (!filk::ChangeFolder(path)) return false;
  const char drive = DriveOf(filk::CurrentFolder());
  if (!drive || !DriveOf(before) || drive == DriveOf(before)) return true;
  filk::ChangeFolder(before);
  return false;
}

bool ChangeDrive(const std::string& drive) { return filk::ChangeFolder(drive); }

unsigned DriveType(const std::string& root) { return GetDriveTypeA(root.c_str()); }

bool FileNameExists(const std::string& name) { return filk::Exists(filk::CanonicalName(name)); }

bool DeleteFilePath(bool report, const std::string& name) {
  // The default error argument is evaluated at this call, after Delete has failed. Nothing that
  // could alter the last error may come between the two.
  return filk::Delete(filk::CanonicalName(name)) || KeepFileError(report, name);
}

bool RenameFilePath(bool report, std::string from, std::string to) {
  if (!AskName(ConnectUp().RunOpenFileDialog, from, IDS_RENAME_FROM_TITLE, IDS_SELECT_BUTTON, {},
               PromptKind::RenameFrom))
    return false;
  if (!AskName(ConnectUp().RunSaveFileDialog, to, IDS_RENAME_TO_TITLE, IDS_OK_BUTTON, {}, PromptKind::RenameTo))
    return false;
  // Both checks name their error, because a mere test for existence is not a failed operation
  // whose error could be fetched.
  if (!FileNameExists(from)) return KeepFileError(report, from, filk::FileError::NotFound);
  if (FileNameExists(to)) return KeepFileError(report, to, filk::FileError::Exists);
  return filk::Rename(filk::CanonicalName(from), filk::CanonicalName(to)) || KeepFileError(report, from);
}

bool CopyFiles(bool report, std::string from, std::string to) {
  if (filk::HasWildcards(to)) return ReportFileError(report, IDS_FILE_READ_ONLY, CommandStatus::CannotCreate, to);
  if (!AskName(ConnectUp().RunOpenFileDialog, from, IDS_COPY_FROM_TITLE, IDS_SELECT_BUTTON)) return false;
  from = filk::CanonicalName(from);
  const bool wildcards = filk::HasWildcards(from);
  if (!to.empty() || wildcards) {
    if (base::FileNameOf(from).empty()) return KeepFileError(report, from, filk::FileError::NotFound);
    // Only a trailing separator makes `to` a folder; a name without one is the file to write, which a set of
    // files cannot be, and an empty one names neither.
    if (!to.empty()) to = filk::CanonicalName(to);
    if (!to.empty() && base::FileNameOf(to).empty()) {
      // "d:\out\" with "c:\in\a.txt" gives "d:\out\a.txt". With "c:\in\*.txt" it gives
      // "d:\out\*.txt", whose name part is cut off again before CopyMatchingFiles gets the folder.
      to += base::FileNameOf(from);
    } else if (wildcards) {
      App().commandErrorStatus = CommandStatus::CopyNeedsFolder;
      return false;
    }
  }
  if (wildcards) return CopyMatchingFiles(report, from, to.substr(0, to.size() - base::FileNameOf(to).size()));
  return AskName(ConnectUp().RunSaveFileDialog, to, IDS_COPY_TO_TITLE, IDS_OK_BUTTON, from) &&
         CopyOneFile(report, from, to);
}

}  // namespace terminal
