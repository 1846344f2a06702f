// The uploads or downloads of one operation, with the user's answers that hold for all of them.
// A file that the server refuses does not end the batch; Finish reports it.
#pragma once

#include <set>

#include "ftp/companions/vFtpCom/session/remote_files.h"

namespace ftp {

class TransferBatch {
 public:
  // Unattended, a file of unknown type goes as binary without a question.
  enum class Attendance { Attended, Unattended };

  TransferBatch(Session& session, Attendance attendance, std::optional<IfExists> ifExists = std::nullopt);

  // Without a name, the site's rules make one from the source's. False when the batch cannot go on.
  bool Download(const RemoteItem& item, const std::string& localFolder, std::string name = {});
  bool Upload(const std::string& localPath, const std::string& directory, std::string name = {});
  // The first failure, if any. Tells the callers what has changed.
  Status Finish();

 private:
  // Where a file goes; no name when it is skipped.
  struct Target {
    std::string name;
    StoreMode mode = StoreMode::Replace;
  };
  using Exists = std::function<bool(const std::string& name)>;

  bool Note(const Status& status);
  Result<Target> ChooseTarget(const std::string& name, const std::string& path, bool keepShort, const Exists& exists);
  Result<DataType> ChooseType(const std::string& name);
  void Account(const char* verb, const std::string& name, uint64_t bytes, Statistics::Clock::time_point start);

  Status DownloadFolder(const RemoteItem& item, const std::string& localPath);
  Status DownloadFile(const RemoteItem& item, const std::string& localFolder, const std::string& name);
  Status UploadFolder(const std::string& localPath, const RemoteItem& folder);
  Status UploadFile(const std::string& localPath, const std::string& directory, const std::string& name);
  std::optional<std::set<std::string>> BareNames(const std::string& directory);
  bool ExistsOnServer(const std::string& directory, const std::string& name);
  std::string ServerKey(std::string_view name) const;

  Session& session_;
  IfExists ifExists_;
  std::optional<DataType> unknownType_;
  int depth_ = 0;
  Status failure_;
  int failures_ = 0;
  bool ended_ = false;
  bool received_ = false;
  // Two sources whose names differ may still ask for the same target. The second gets a unique name.
  std::set<std::string> written_;
  // By directory; nothing for one that cannot be listed.
  std::map<std::string, std::optional<std::set<std::string>>> serverNames_;
};

}  // namespace ftp
