// The local files of a receive. A file that exists is untouched until its successor is complete.
#pragma once

#include "terminal/companions/filk6x/file.h"
#include "terminal/companions/xfrk6x/support/session.h"

namespace terminal::xfer {

class Downloads final : public Sink {
 public:
  // `local` names the first file, or the folder for all; when it is empty they go to the download folder.
  Downloads(Session& session, const std::string& local);
  ~Downloads() override { Abandon(); }

  Answer Begin(const FileInfo& info) override;
  bool Write(std::string_view bytes) override;
  bool Commit() override;

  // The outcome of the whole receive, given that of the protocol.
  Status Outcome(Status status) const {
    return status == Status::Ok && notNewer_ && !stored_ ? Status::NotNewer : status;
  }

 private:
  Answer SettleExistingFile(const FileInfo& info, filk::OpenMode& mode);
  void AddWithLineEnds(std::string_view text);
  bool Flush();
  void Abandon();

  Session& session_;
  std::string folder_;
  std::string givenName_;
  std::string path_;
  std::optional<filk::File> file_;
  std::string unwritten_;
  bool text_ = false;
  bool afterReturn_ = false;
  bool keepsPart_ = false;
  bool notNewer_ = false;
  bool stored_ = false;
};

}  // namespace terminal::xfer
