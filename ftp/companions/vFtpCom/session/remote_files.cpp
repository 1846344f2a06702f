/*
 * Turns typed paths and listing entries into RemoteItem values, and creates, renames and deletes
 * what they name. Each change goes through one helper that moves the server into the item's
 * directory, runs the command there and notes the directory for the event at the end of the run.
 * Deleting a folder works depth first, and renaming or removing one also corrects the user's place
 * in the session.
 */
#include "ftp/companions/vFtpCom/session/remote_files.h"

#include "base/text.h"

namespace ftp {
namespace {

Status Change(Session& session, const RemoteItem& item, const std::function<Status(Client&)>& change) {
  if (item.name.empty()) return {Error::InvalidRequest, "A name is missing."};
  Status status = session.Enter(item.directory);
  if (status) status = change(session.Server());
  if (status) session.NoteChange(item.directory);
  return status;
}

Status DeleteTree(Session& session, const RemoteItem& item, int depth) {
  session.Progress().Describe("Deleting " + item.name);
  // A link is deleted like a file even when it is marked as a folder, so the recursion does not
  // walk into what it points to.
  if (!item.folder || item.link) return Change(session, item, [&](Client& server) { return server.Delete(item.name); });
  // The first item has depth 0, so a folder at depth 64 is still emptied and one at 65 ends the
  // deletion.
  if (depth > kDeepestFolder) return TooDeep();
  const auto entries = session.List(item.Path());
  if (!entries) return entries.Outcome();
  for (const ListingEntry& entry : *entries) {
    // A name with a slash could lead out of the folder being deleted, so it ends the work. What
    // went before it stays deleted.
    if (entry.name.find('/') != entry.name.npos)
      return {Error::Protocol, "The server lists the path \"" + entry.name + "\" as a name."};
    if (Status status = DeleteTree(session, ItemIn(item.Path(), entry), depth + 1); !status) return status;
  }
  return RemoveEmptyFolder(session, item);
}

// Most servers let a new name replace the file that has it, which nobody renaming means. VMS keeps
// both, as versions. A directory that cannot be listed leaves the question to the server.
Status RefuseTakenName(Session& session, const RemoteItem& item, const std::string& newName) {
  if (session.profile.Type() == ServerType::Vms) return {};
  const std::string path = JoinRemoteFile(item.directory, newName);
  const RemoteFile target = SplitRemoteFile(path);
  const std::string directory = target.directory.empty() ? item.directory : target.directory;
  const auto same = [&](std::string_view a, std::string_view b) {
    // VMS has returned above, so only a DOS server ignores case here: "readme" is then taken by
    // "README".
    return session.profile.IgnoresCase() ? base::EqualsIgnoringCase(a, b) : a == b;
  };
  // A change of case only.
  if (same(path, JoinRemoteFile(item.directory, item.name))) return {};
  const auto entries = session.List(directory);
  for (const ListingEntry& entry : *entries) {
    if (same(entry.name, target.name))
      return {Error::Refused, "\"" + target.name + "\" exists already; it keeps its name."};
  }
  return {};
}

}  // namespace

Status TooDeep() { return {Error::Protocol, "The folders are nested too deeply."}; }

RemoteItem ResolveRemote(const Session& session, std::string_view path, bool folder) {
  // "/pub/" becomes "/pub", while the root "/" keeps its slash.
  if (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  // A VMS directory is all brackets, and has no file name to split off.
  if (const auto levels = SplitRemotePath(path);
      path.ends_with(']') && levels.size() > 1 && levels[0].path.ends_with(']'))
    return {levels[levels.size() - 2].path, levels.back().name, true};
  RemoteFile file = SplitRemoteFile(path);
  const std::string& current = session.Current();
  return {file.directory.empty() ? current : JoinRemotePath(current, file.directory), std::move(file.name), folder};
}

RemoteItem ItemIn(const std::string& directory, const ListingEntry& entry) {
  using Kind = ListingEntry::Kind;
  RemoteItem item{directory, entry.name, entry.kind == Kind::Directory, entry.kind == Kind::Link};
  // A link's size is that of the link.
  if (entry.kind == Kind::File && entry.sizeInBytes) item.size = entry.size;
  return item;
}

bool LeadsToFolder(Session& session, const std::string& directory, const std::string& name) {
  // Success leaves the server in that folder but not the user: Current() is unchanged, and a later
  // Enter moves the server again if needed.
  return static_cast<bool>(session.Enter(JoinRemotePath(directory, name)));
}

Status MakeRemoteFolder(Session& session, const RemoteItem& folder) {
  return Change(session, folder, [&](Client& server) { return server.MakeDirectory(folder.name); });
}

Status RenameRemote(Session& session, const RemoteItem& item, const std::string& newName) {
  Status status = item.name.empty() ? Status{} : RefuseTakenName(session, item, newName);
  if (status) status = Change(session, item, [&](Client& server) { return server.Rename(item.name, newName); });
  // FolderMoved acts only if the path is the user's own folder or one above it, so a plain file
  // needs no test here.
  if (status) session.FolderMoved(JoinRemotePath(item.directory, item.name), JoinRemotePath(item.directory, newName));
  return status;
}

Status RemoveEmptyFolder(Session& session, const RemoteItem& folder) {
  Status status = Change(session, folder, [&](Client& server) { return server.RemoveDirectory(folder.name); });
  if (status) session.FolderMoved(folder.Path(), std::nullopt);
  return status;
}

Status DeleteRemote(Session& session, const RemoteItem& item) {
  // Change tests this too, but for a folder that would be too late, after its contents had been
  // deleted.
  if (item.name.empty()) return {Error::InvalidRequest, "A name is missing."};
  Status status = DeleteTree(session, item, 0);
  // The nested deletions noted subfolders. If one failed halfway, this makes the top item's
  // directory the one to refresh again.
  if (item.folder) session.NoteChange(item.directory);
  return status;
}

}  // namespace ftp
