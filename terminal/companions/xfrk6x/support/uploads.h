// The local files of a send.
#pragma once

#include "terminal/companions/filk6x/file.h"
#include "terminal/companions/xfrk6x/support/session.h"

namespace terminal::xfer {

// Adds to the session's queue the file, or all that match it, as far as they pass the block's filter.
Status QueueFiles(Session& session, const std::string& local, const std::string& remote);

// Takes over the session's queue.
class Uploads final : public Source {
 public:
  explicit Uploads(Session& session) : session_(session), files_(std::exchange(session.queue, {})) {}

  size_t Count() const { return files_.size(); }
  bool HasNext() const override { return next_ < files_.size(); }
  Status OpenNext(FileInfo& info) override;
  std::optional<size_t> Read(std::span<char> buffer) override;
  bool Seek(uint64_t offset) override;
  void Close(bool accepted) override;

  // The outcome of the whole send, given that of the protocol: a file that the host declined has not been sent.
  Status Outcome(Status status) const;

 private:
  Session& session_;
  const std::vector<FilePair> files_;
  size_t next_ = 0;
  std::optional<filk::File> file_;
  bool text_ = false;
  std::string block_;
  std::string_view unread_;  // of block_
  std::string declined_;
};

}  // namespace terminal::xfer
