#include "terminal/companions/xfrk6x/support/downloads.h"

#include "base/path.h"
#include "base/win/module.h"
#include "protocols/ftp/file_names.h"
#include "terminal/companions/filk6x/names.h"
#include "terminal/companions/xfrk6x/support/file_rules.h"
#include "terminal/resources/common_ids.h"

namespace terminal::xfer {
namespace {

constexpr size_t kWriteSize = 128 * 1024;

}  // namespace

Downloads::Downloads(Session& session, const std::string& local) : session_(session) {
  const std::string downloadFolder = session.block.Text(SettingId::TransferDownloadDirectory);
  const std::string path = filk::FullName(!local.empty() ? local : downloadFolder.empty() ? "." : downloadFolder);
  const bool isFolder = local.empty() || session.block.hostStarted || win::FolderExists(path);
  folder_ = isFolder ? path : base::FolderOf(path);
  if (!isFolder && !filk::HasWildcards(path)) givenName_ = base::FileNameOf(path);
}

Sink::Answer Downloads::Begin(const FileInfo& info) {
  Abandon();
  const std::string given = std::exchange(givenName_, {});
  const std::optional<std::string> name = given.empty() ? LocalNameFor(session_, info.name) : given;
  if (!name || base::SafeFileName(*name) != *name) return {session_.Fail(Status::UnsafeName, name.value_or(info.name))};
  if (!PassesFilter(session_.block.recordD, *name, info.modified)) return {.skip = true};
  path_ = base::JoinPath(folder_, *name);
  text_ = info.text ? *info.text : IsTextFile(session_, *name);

  filk::OpenMode mode = filk::OpenMode::Replace;
  Answer answer = filk::ReadAttributes(path_) ? SettleExistingFile(info, mode) : Answer{};
  if (answer.status != Status::Ok) session_.Fail(answer.status, path_);
  if (answer.status != Status::Ok || answer.skip) return answer;
  const bool partsWanted =
      session_.protocol == TransferProtocol::Zmodem && !session_.block.IsOn(SettingId::ZmodemDeleteCancelledReceives);
  keepsPart_ = partsWanted && (answer.offset != 0 || !filk::Exists(path_));
  file_ = filk::File::Open(path_, mode);
  if (!file_) return {session_.Fail(Status::CannotCreate, path_)};
  if (text_) ApplyTextRules(session_, *file_, Direction::Receive);
  if (info.modified && (mode == filk::OpenMode::Replace || answer.offset != 0))
    file_->SetTime(ToFileTime(*info.modified));
  afterReturn_ = false;
  session_.BeginFile(path_, info.size.value_or(0));
  session_.progress.done = answer.offset;
  answer.text = text_;
  return answer;
}

Sink::Answer Downloads::SettleExistingFile(const FileInfo& info, filk::OpenMode& mode) {
  Disposition disposition = DispositionOf(session_);
  if (disposition == Disposition::UseRemote) disposition = info.disposition.value_or(Disposition::Skip);
  if (disposition == Disposition::AskUser) {
    disposition = AskAboutExistingFile(session_, IDS_FILE_EXISTS, path_, usek::Buttons::ReplaceAppendRename);
  }
  const auto existing = filk::File::Open(path_, filk::OpenMode::Read);
  switch (disposition) {
    case Disposition::AskUser:
      return {Status::Cancelled};
    case Disposition::Cancel:
      return {Status::LocalFileExists};
    case Disposition::Skip:
      return {.skip = true};
    case Disposition::Rename: {
      const auto taken = [this](const std::string& name) {
        return filk::ReadAttributes(base::JoinPath(folder_, name)).has_value();
      };
      const bool keepShort = session_.block.IsOn(SettingId::TransferReceiveAs8Dot3);
      path_ = base::JoinPath(folder_, ftp::UniqueName(base::FileNameOf(path_), keepShort, taken));
      return {};
    }
    default:
      break;
  }
  if (!existing || filk::ReadAttributes(path_)->readOnly) return {Status::CannotCreate};
  if (disposition == Disposition::Append) mode = text_ ? filk::OpenMode::AppendText : filk::OpenMode::Append;
  if (disposition == Disposition::Update && info.modified &&
      *info.modified <= ToSeconds(existing->Time().value_or(FILETIME{}))) {
    notNewer_ = true;
    return {.skip = true};
  }
  // A text has changed its length on the way, so there is no telling where to go on.
  const bool resumable = session_.protocol == TransferProtocol::Zmodem && !text_ && existing->Size() <= info.size;
  if (disposition != Disposition::Resume || !resumable) return {};
  mode = filk::OpenMode::Append;
  return {.skip = existing->Size() == info.size, .offset = existing->Size()};
}

void Downloads::AddWithLineEnds(std::string_view text) {
  for (const char byte : text) {
    if (byte == '\n' && !afterReturn_) unwritten_ += '\r';
    unwritten_ += byte;
    afterReturn_ = byte == '\r';
  }
}

bool Downloads::Write(std::string_view bytes) {
  session_.progress.done += bytes.size();
  if (text_) AddWithLineEnds(bytes);
  if (!text_) unwritten_ += bytes;
  return unwritten_.size() < kWriteSize || Flush();
}

bool Downloads::Flush() {
  const bool written = file_->Write(unwritten_);
  if (!written) session_.Fail(Status::WriteFailed, win::SystemErrorText());
  keepsPart_ &= written;
  unwritten_.clear();
  return written;
}

bool Downloads::Commit() {
  if (!Flush()) return false;
  stored_ = file_->Close();
  if (!stored_) session_.Fail(Status::WriteFailed, path_);
  file_.reset();
  return stored_;
}

void Downloads::Abandon() {
  if (!file_) return;
  if (!(keepsPart_ && session_.progress.done != 0 && Flush() && file_->Close())) file_->Discard();
  file_.reset();
  unwritten_.clear();
}

}  // namespace terminal::xfer
