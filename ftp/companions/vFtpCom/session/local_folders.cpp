/*
 * Changes local files and folders: single steps call Windows directly, while deleting and copying
 * lists of paths share one helper around the shell's file operation. Functions that take a Session
 * raise an event when they have changed something; CopyLocal has no session and raises none.
 * StagingFolder makes its own folder under the temporary one and clears the whole tree when it is
 * destroyed.
 */
#include "ftp/companions/vFtpCom/session/local_folders.h"

#include <shellapi.h>

#include "base/com/registration.h"
#include "base/path.h"
#include "protocols/ftp/file_names.h"
#include "protocols/ftp/windows/local_files.h"

namespace ftp {
namespace {

Status RunShellOperation(HWND owner, UINT operation, const std::vector<std::string>& paths, std::string target,
                         FILEOP_FLAGS flags) {
  // The shell reads names that each end in a zero, with one more zero after the last. Paths a and
  // b become a, 0, b, 0, and c_str() supplies the final 0.
  std::string sources;
  for (const std::string& path : paths) sources.append(path).push_back('\0');
  target.push_back('\0');
  SHFILEOPSTRUCTA request{owner, operation, sources.c_str(), operation == FO_DELETE ? nullptr : target.c_str(), flags};
  const int error = SHFileOperationA(&request);
  // The shell can return 0 although the user cancelled part of the work, so the flag is looked at
  // too.
  if (request.fAnyOperationsAborted || error == ERROR_CANCELLED) return StoppedByUser();
  if (error == 0) return {};
  return {Error::LocalFile, operation == FO_DELETE ? "Not all items were deleted." : "Not all items were copied."};
}

void RemoveTree(const std::string& folder) {
  for (const WIN32_FIND_DATAA& entry : win::FindFiles(base::JoinPath(folder, "*"))) {
    const std::string path = base::JoinPath(folder, entry.cFileName);
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      RemoveTree(path);
    } else {
      DeleteFileA(path.c_str());
    }
  }
  // Windows removes only empty folders, so this comes last; a file that cannot be deleted keeps
  // its folders as well.
  RemoveDirectoryA(folder.c_str());
}

}  // namespace

Status ChangeLocalDirectory(Session& session, const std::string& path) {
  if (!SetCurrentDirectoryA(path.c_str())) return LocalFailure("Cannot change to", path);
  session.events.Raise(EngineEvent::LocalDirectorySet, win::CurrentFolder());
  return {};
}

Status MakeLocalDirectory(Session& session, const std::string& path) {
  if (!CreateDirectoryA(path.c_str(), nullptr)) return LocalFailure("Cannot create", path);
  session.events.Raise(EngineEvent::LocalContents);
  return {};
}

Status RenameLocal(Session& session, const std::string& from, const std::string& to) {
  if (!MoveFileA(from.c_str(), to.c_str())) return LocalFailure("Cannot rename", from);
  session.events.Raise(EngineEvent::LocalContents);
  return {};
}

Status DeleteLocal(Session& session, const std::vector<std::string>& paths, bool permanently) {
  // Every path is checked before the shell gets the list, so one bad path means that nothing is
  // deleted.
  for (const std::string& path : paths) {
    if (!base::IsAbsolutePath(path) || HasWildcards(path))
      return {Error::InvalidRequest, '"' + path + "\" is not the path of a file."};
  }
  if (paths.empty()) return {};
  const auto flags = (permanently ? 0 : FOF_ALLOWUNDO) | (session.view.confirmDelete ? 0 : FOF_NOCONFIRMATION);
  Status status = RunShellOperation(session.Owner(), FO_DELETE, paths, "", static_cast<FILEOP_FLAGS>(flags));
  // Raised after a failure or a cancel as well, as some items may be gone by then.
  session.events.Raise(EngineEvent::LocalContents);
  return status;
}

Status CopyLocal(HWND owner, const std::vector<std::string>& paths, const std::string& folder) {
  return RunShellOperation(owner, FO_COPY, paths, folder, FOF_NOCONFIRMMKDIR);
}

StagingFolder::StagingFolder() {
  GUID unique;
  CoCreateGuid(&unique);
  // The GUID keeps two staging folders apart; if they shared one, the first destructor would
  // delete the other's files.
  path_ = base::JoinPath(win::TempFolder(), "ftp" + com::GuidText(unique));
  CreateDirectoryA(path_.c_str(), nullptr);
}

StagingFolder::~StagingFolder() { RemoveTree(path_); }

std::vector<std::string> StagingFolder::Contents() const {
  std::vector<std::string> paths;
  for (const WIN32_FIND_DATAA& entry : win::FindFiles(base::JoinPath(path_, "*")))
    paths.push_back(base::JoinPath(path_, entry.cFileName));
  return paths;
}

}  // namespace ftp
