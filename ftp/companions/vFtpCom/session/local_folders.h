// Changes to this computer's folders, which the callers hear of through events.
#pragma once

#include "ftp/companions/vFtpCom/session/session.h"

namespace ftp {

// The local directory is the process's current one.
Status ChangeLocalDirectory(Session& session, const std::string& path);
Status MakeLocalDirectory(Session& session, const std::string& path);
Status RenameLocal(Session& session, const std::string& from, const std::string& to);
// Takes full paths only. The shell asks and reports by itself.
Status DeleteLocal(Session& session, const std::vector<std::string>& paths, bool permanently);
Status CopyLocal(HWND owner, const std::vector<std::string>& paths, const std::string& folder);

// A new folder for files on their way, which goes with all that it holds.
class StagingFolder {
 public:
  StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  ~StagingFolder();

  const std::string& Path() const { return path_; }
  // The paths of what lies directly in it.
  std::vector<std::string> Contents() const;

 private:
  std::string path_;
};

}  // namespace ftp
