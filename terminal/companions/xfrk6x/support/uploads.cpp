#include "terminal/companions/xfrk6x/support/uploads.h"

#include "base/path.h"
#include "terminal/companions/filk6x/names.h"
#include "terminal/companions/xfrk6x/support/file_rules.h"

namespace terminal::xfer {
namespace {

constexpr size_t kBlockSize = 32768;

std::optional<int64_t> ModifiedTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return ToSeconds(data.ftLastWriteTime);
}

}  // namespace

Status QueueFiles(Session& session, const std::string& local, const std::string& remote) {
  const std::string path = filk::FullName(local);
  const bool several = filk::HasWildcards(path);
  if (!several && !filk::Exists(path)) return session.Fail(Status::LocalFileMissing, local);
  const size_t before = session.queue.size();
  for (const std::string& name :
       several ? filk::MatchingFiles(path) : std::vector{std::string{base::FileNameOf(path)}}) {
    const std::string file = base::JoinPath(base::FolderOf(path), name);
    if (!PassesFilter(session.block.recordD, name, ModifiedTime(file))) continue;
    const bool intoFolder = remote.ends_with('/') || remote.ends_with(']');
    const bool named = !remote.empty() && !intoFolder && !several && !filk::HasWildcards(remote);
    session.queue.push_back({file, named ? remote : (intoFolder ? remote : "") + HostNameFor(session, name)});
  }
  return session.queue.size() > before ? Status::Ok : session.Fail(Status::NoMatchingFiles, local);
}

Status Uploads::OpenNext(FileInfo& info) {
  const FilePair& pair = files_[next_++];
  file_ = filk::File::Open(pair.local, filk::OpenMode::Read);
  if (!file_) return session_.Fail(Status::CannotOpen, pair.local);
  text_ = IsTextFile(session_, pair.local, pair.local);
  if (text_) ApplyTextRules(session_, *file_, Direction::Send);
  unread_ = {};
  info = {pair.remote, file_->Size(), ModifiedTime(pair.local), text_, DispositionOf(session_)};
  session_.BeginFile(pair.local, *info.size);
  return Status::Ok;
}

std::optional<size_t> Uploads::Read(std::span<char> buffer) {
  size_t filled = 0;
  while (filled < buffer.size() && !(unread_.empty() && file_->AtEnd())) {
    if (unread_.empty()) {
      block_.resize(kBlockSize);
      const std::optional<size_t> count = file_->Read(block_);
      if (!count) return std::nullopt;
      unread_ = {block_.data(), *count};
    }
    const size_t count = unread_.copy(&buffer[filled], buffer.size() - filled);
    unread_.remove_prefix(count);
    filled += count;
  }
  session_.progress.done = std::min(session_.progress.done + filled, session_.progress.total);
  return filled;
}

// The offsets of a text count its converted bytes, so the way to one leads through all before it.
bool Uploads::Seek(uint64_t offset) {
  unread_ = {};
  session_.progress.done = text_ ? 0 : offset;
  if (!file_->Seek(session_.progress.done)) return false;
  std::string skipped;
  for (uint64_t left = text_ ? offset : 0; left > 0; left -= skipped.size()) {
    skipped.resize(static_cast<size_t>(std::min<uint64_t>(left, kBlockSize)));
    if (Read(skipped) != skipped.size()) return false;
  }
  return true;
}

void Uploads::Close(bool accepted) {
  file_.reset();
  if (!accepted) declined_ = files_[next_ - 1].remote;
}

Status Uploads::Outcome(Status status) const {
  if (status != Status::Ok || declined_.empty() || DispositionOf(session_) == Disposition::Skip) return status;
  return session_.Fail(DispositionOf(session_) == Disposition::Update ? Status::NotNewer : Status::HostRefusedFile,
                       declined_);
}

}  // namespace terminal::xfer
