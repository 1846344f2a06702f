/*
 * Carries out the uploads or downloads of one operation, file by file and folder by folder.
 * Download and Upload settle the name, hand over to the folder or file method and pass its status
 * through Note, which decides whether the batch goes on. Folder methods call Download or Upload
 * again for their entries. File methods choose a target and a type, move the bytes, then record
 * the target in written_ and account for it. Answers given for all files, the names on the server
 * and the failures are kept for the whole batch, and Finish is called once at its end.
 */
#include "ftp/companions/vFtpCom/session/transfer_batch.h"

#include "base/path.h"
#include "base/scope_guard.h"
#include "base/text.h"
#include "ftp/companions/vFtpCom/session/prompts.h"
#include "ftp/companions/vFtpCom/session/site_options.h"
#include "protocols/ftp/file_names.h"
#include "protocols/ftp/windows/local_files.h"
#include "protocols/ftp/words.h"

namespace ftp {
namespace {

// The stored numbers of TransferType and SmartMethod agree.
DataType DataTypeOf(int stored) {
  if (stored == static_cast<int>(TransferType::Ascii)) return DataType::Ascii;
  return stored == static_cast<int>(TransferType::Tenex) ? DataType::Tenex : DataType::Binary;
}

}  // namespace

TransferBatch::TransferBatch(Session& session, Attendance attendance, std::optional<IfExists> ifExists)
    : session_(session), ifExists_(ifExists.value_or(session.view.ifExists)) {
  const SmartMethod method = session.settings.smartTypes.defaultMethod;
  // unknownType_ stays empty only when the setting is to ask and a user is there to answer.
  // ChooseType asks in that case alone.
  if (method != SmartMethod::AskUser || attendance == Attendance::Unattended)
    unknownType_ = DataTypeOf(static_cast<int>(method));
}

// Returns whether the batch may go on. A success after the end still gives false, and that is how
// a stop deep in a folder tree reaches the outer loops, whose folder methods return success.
bool TransferBatch::Note(const Status& status) {
  if (status) return !ended_;
  // A refusal or an unusable name concerns one file. Any other error, or a lost connection, ends
  // the batch.
  const bool onlyThisFile = status.Kind() == Error::Refused || status.Kind() == Error::InvalidRequest;
  ended_ = ended_ || !onlyThisFile || !session_.Connected();
  // The first failure is kept for Finish, but the one that ends the batch replaces it, as it
  // explains why the rest was not done.
  if (++failures_ == 1 || ended_) failure_ = status;
  return !ended_;
}

Status TransferBatch::Finish() {
  if (received_) session_.events.Raise(EngineEvent::LocalFilesReceived);
  // A single failure is reported in its own words. From two on the count is added, and a folder
  // that fails as a whole counts once.
  if (failures_ < 2) return failure_;
  return {failure_.Kind(), failure_.Text() + base::Format("\r\n%d items were not transferred.", failures_)};
}

// The path is the key under which written_ holds the target. A target that this batch has already
// written gets a unique name whatever the setting, so that a second source does not replace the
// first.
Result<TransferBatch::Target> TransferBatch::ChooseTarget(const std::string& name, const std::string& path,
                                                          bool keepShort, const Exists& exists) {
  IfExists choice = written_.contains(path) ? IfExists::Unique : ifExists_;
  // Overwrite is tested first, which spares the existence check and, for uploads, the listing
  // behind it.
  if (choice == IfExists::Overwrite || !exists(name)) return Target{name};
  if (choice == IfExists::Cancel) return Status{Error::Stopped, "The transfer was cancelled: \"" + name + "\" exists."};
  if (choice != IfExists::Append && choice != IfExists::Skip && choice != IfExists::Unique) {
    const auto answer = AskIfExists(session_.Owner(), name);
    session_.Progress().Postpone();
    if (!answer) return StoppedByUser();
    choice = answer->choice;
    // From here on the answer replaces the batch's setting, so later files raise no question.
    if (answer->forAll) ifExists_ = choice;
  }
  switch (choice) {
    case IfExists::Append:
      return Target{name, StoreMode::Append};
    case IfExists::Unique:
      return Target{UniqueName(name, keepShort, exists)};
    case IfExists::Skip:
      session_.events.Say(EngineEvent::Progress, "Skipped " + name + '.');
      // An empty name in a successful result means "skipped". The callers return its outcome, so a
      // skip is not counted as a failure.
      return Target{};
    default:
      return Target{name};
  }
}

Result<DataType> TransferBatch::ChooseType(const std::string& name) {
  if (session_.view.transferType != TransferType::Smart)
    return DataTypeOf(static_cast<int>(session_.view.transferType));
  // The order matters for an extension in more than one list: Ascii wins over Binary, and Binary
  // over Tenex.
  for (const SmartMethod method : {SmartMethod::Ascii, SmartMethod::Binary, SmartMethod::Tenex}) {
    if (HasListedExtension(name, session_.settings.smartTypes.ListOf(method)->View()))
      return DataTypeOf(static_cast<int>(method));
  }
  if (unknownType_) return *unknownType_;
  const auto answer = AskForType(session_.Owner(), name);
  session_.Progress().Postpone();
  if (!answer) return StoppedByUser();
  if (answer->forAll) unknownType_ = answer->choice;
  return answer->choice;
}

// AddTransfer must come first, since the message reads the lastTransferTime that it sets.
void TransferBatch::Account(const char* verb, const std::string& name, uint64_t bytes,
                            Statistics::Clock::time_point start) {
  session_.statistics.AddTransfer(bytes, Statistics::Clock::now() - start);
  session_.events.Say(EngineEvent::Progress,
                      base::Format("%s %s: %s bytes in %s.", verb, name.c_str(), std::to_string(bytes).c_str(),
                                   session_.statistics.lastTransferTime.c_str()));
}

bool TransferBatch::Download(const RemoteItem& item, const std::string& localFolder, std::string name) {
  // A stop is noted once. After that ended_ gives false at once, without raising the failure
  // count.
  if (ended_ || session_.Stopped()) return !ended_ && Note(StoppedByUser());
  if (name.empty()) {
    // The entries of a folder always come without a name, so each of them passes through
    // LocalNameFor.
    const auto derived = LocalNameFor(session_.site, item.name);
    if (!derived) return Note(derived.Outcome());
    name = *derived;
  }
  return Note(item.folder ? DownloadFolder(item, base::JoinPath(localFolder, name))
                          : DownloadFile(item, localFolder, name));
}

Status TransferBatch::DownloadFolder(const RemoteItem& item, const std::string& localPath) {
  const base::ScopedValue deeper{depth_, depth_ + 1};
  if (depth_ > kDeepestFolder) return TooDeep();
  const std::string directory = item.Path();
  // The listing comes before the local folder is made, so a directory that cannot be listed leaves
  // no empty folder behind.
  const auto entries = session_.List(directory);
  if (!entries) return entries.Outcome();
  if (!win::CreateFolders(localPath)) return LocalFailure("Cannot create", localPath);
  received_ = true;
  for (const ListingEntry& entry : *entries) {
    const RemoteItem child = ItemIn(directory, entry);
    // A link to a folder may lead in a circle.
    if (child.link && LeadsToFolder(session_, directory, child.name)) {
      session_.events.Say(EngineEvent::Progress, "Skipped the link " + child.name + '.');
    } else if (!Download(child, localPath)) {
      break;
    }
  }
  // The entries have noted their own failures. Returning one here would count it twice.
  return {};
}

Status TransferBatch::DownloadFile(const RemoteItem& item, const std::string& localFolder, const std::string& name) {
  const auto pathOf = [&](const std::string& file) { return base::JoinPath(localFolder, file); };
  const auto exists = [&](const std::string& file) {
    return GetFileAttributesA(pathOf(file).c_str()) != INVALID_FILE_ATTRIBUTES;
  };
  // Windows ignores case in file names, so the key is in upper case: "a.txt" and "A.TXT" are one
  // target.
  const auto target = ChooseTarget(name, base::ToUpper(pathOf(name)), session_.site.create83, exists);
  if (!target || target->name.empty()) return target.Outcome();
  // The remote name decides the type, because the local one may have been shortened or made
  // unique.
  const auto type = ChooseType(item.name);
  if (!type) return type.Outcome();

  FileSink file;
  Status status = session_.Enter(item.directory);
  if (!status) return status;
  // What the server says the file holds, so that a transfer that it ends early is not taken as
  // complete. Asked only where no listing told, for every question costs a round trip.
  std::optional<uint64_t> expectedSize = item.size;
  if (!expectedSize && *type != DataType::Ascii) {
    if (const auto size = session_.Server().Size(item.name)) expectedSize = *size;
  }
  // The local file is opened only after the questions are answered and the directory entered, so a
  // skip or a refusal does not touch it.
  if (Status opened = file.Open(pathOf(target->name), target->mode); !opened) return opened;
  std::optional<ConvertingSink> text;
  if (*type == DataType::Ascii) text.emplace(file, FileConverter(session_.site.translation, Direction::FromServer));

  session_.Progress().Describe("Receiving " + item.name);
  const auto start = Statistics::Clock::now();
  const auto bytes =
      session_.Server().Download(item.name, *type, text ? static_cast<ByteSink&>(*text) : file, expectedSize);
  status = bytes.Outcome();
  // The converter writes into the file, so it must finish before the file is committed. A failed
  // transfer returns without the commit.
  if (status && text) status = text->Finish();
  if (status) status = file.Commit();
  if (!status) return status;
  received_ = true;
  // The key uses the name chosen by ChooseTarget, which may differ from the one asked for.
  written_.insert(base::ToUpper(pathOf(target->name)));
  Account("Received", target->name, *bytes, start);
  return {};
}

bool TransferBatch::Upload(const std::string& localPath, const std::string& directory, std::string name) {
  if (ended_ || session_.Stopped()) return !ended_ && Note(StoppedByUser());
  const bool folder = win::FolderExists(localPath);
  if (name.empty()) {
    // Both kinds of slash are accepted, and a folder's path may end in one: "C:/data/a.txt" gives
    // "a.txt".
    CFtpString own{FtpFindFileNamePart(base::ReplaceAll(localPath, "/", "\\").c_str())};
    own.RemoveTrailingBackslash();
    name = RemoteNameFor(session_.site, own.String(), folder);
  }
  const bool goOn =
      Note(folder ? UploadFolder(localPath, {directory, name, true}) : UploadFile(localPath, directory, name));
  // The change is noted after a failure too, as part of a folder may have arrived.
  session_.NoteChange(directory);
  return goOn;
}

Status TransferBatch::UploadFolder(const std::string& localPath, const RemoteItem& folder) {
  const base::ScopedValue deeper{depth_, depth_ + 1};
  if (depth_ > kDeepestFolder) return TooDeep();
  if (const Status made = MakeRemoteFolder(session_, folder)) {
    // A folder just made is empty, so an empty set of names spares its listing. One that was there
    // already gets no entry and is listed at the first check.
    serverNames_[folder.Path()].emplace();
  } else if (made.Kind() != Error::Refused || !session_.Enter(folder.Path())) {
    return made;
  }
  for (const WIN32_FIND_DATAA& entry : win::FindFiles(base::JoinPath(localPath, "*"))) {
    if (!Upload(base::JoinPath(localPath, entry.cFileName), folder.Path())) break;
  }
  return {};
}

// Names are compared by this key on both sides. Where the server ignores case, "readme.txt" and
// "README.TXT" give the same key.
std::string TransferBatch::ServerKey(std::string_view name) const {
  return session_.profile.IgnoresCase() ? base::ToUpper(WithoutVersion(name)) : std::string{name};
}

// The names alone, for a directory whose listing none of the parsers can read. Nothing where the
// server refuses them.
std::optional<std::set<std::string>> TransferBatch::BareNames(const std::string& directory) {
  if (!session_.Enter(directory)) return std::nullopt;
  const auto listing = session_.Server().ListNames("");
  if (!listing) return std::nullopt;
  std::set<std::string> names;
  for (const std::string_view line : SplitLines(*listing)) {
    // Some servers send whole paths: "/pub/a.txt" and "DISK:[PUB]A.TXT" are cut to the file name.
    // Without a separator npos + 1 is 0 and the line stays whole.
    const std::string_view name = base::Trim(line.substr(line.find_last_of("/]") + 1));
    if (!name.empty()) names.insert(ServerKey(name));
  }
  return names;
}

// One listing answers for a whole directory. Where it cannot be had or read, the bare names are
// asked, and without them the file's size: a file that goes unseen is overwritten.
bool TransferBatch::ExistsOnServer(const std::string& directory, const std::string& name) {
  // The entry is made on the first question about a directory, so its names are fetched at most
  // once in a batch.
  const auto [known, isNew] = serverNames_.try_emplace(directory);
  auto& names = known->second;
  if (isNew) {
    const auto entries = session_.List(directory);
    if (!entries->empty()) names.emplace();
    for (const ListingEntry& entry : *entries) names->insert(ServerKey(entry.name));
    if (!names && session_.Connected()) names = BareNames(directory);
  }
  // The stored names date from the first question, so files sent since then are looked up in
  // written_.
  if (names) return names->contains(ServerKey(name)) || written_.contains(JoinRemoteFile(directory, ServerKey(name)));
  return session_.Enter(directory) && session_.Server().Size(name);
}

Status TransferBatch::UploadFile(const std::string& localPath, const std::string& directory, const std::string& name) {
  FileSource file;
  // Opening the local file first lets an unreadable one fail before the server or the user is
  // asked anything.
  if (Status status = file.Open(localPath); !status) return status;
  const auto exists = [&](const std::string& candidate) { return ExistsOnServer(directory, candidate); };
  const auto target = ChooseTarget(name, JoinRemoteFile(directory, ServerKey(name)), false, exists);
  if (!target || target->name.empty()) return target.Outcome();
  const auto type = ChooseType(FtpFindFileNamePart(localPath.c_str()));
  if (!type) return type.Outcome();
  // The upload names only the file, so the directory must be current. The existence check may have
  // left another one.
  if (Status status = session_.Enter(directory); !status) return status;
  std::optional<ConvertingSource> text;
  if (*type == DataType::Ascii) text.emplace(file, FileConverter(session_.site.translation, Direction::ToServer));

  session_.Progress().Describe("Sending " + target->name, file.Size());
  const auto start = Statistics::Clock::now();
  const auto bytes =
      session_.Server().Upload(target->name, *type, target->mode, text ? static_cast<ByteSource&>(*text) : file);
  if (!bytes) return bytes.Outcome();
  written_.insert(JoinRemoteFile(directory, ServerKey(target->name)));
  Account("Sent", target->name, *bytes, start);
  return {};
}

}  // namespace ftp
