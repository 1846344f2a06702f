// Files and folders on the server, and changing them. All of this runs inside Session::Run.
#pragma once

#include "ftp/companions/vFtpCom/session/session.h"
#include "protocols/ftp/remote_path.h"

namespace ftp {

// A server that lists folders within folders without end is lying.
inline constexpr int kDeepestFolder = 64;

struct RemoteItem {
  std::string directory;
  std::string name;
  bool folder = false;
  bool link = false;                  // is deleted itself, never what it leads to
  std::optional<std::uint64_t> size;  // of a file, where a listing gave it in bytes

  std::string Path() const { return folder ? JoinRemotePath(directory, name) : JoinRemoteFile(directory, name); }
};

// The item that a typed path names, seen from where the user stands.
RemoteItem ResolveRemote(const Session& session, std::string_view path, bool folder);
RemoteItem ItemIn(const std::string& directory, const ListingEntry& entry);
// Whether a listed link leads to a folder; only trying tells.
bool LeadsToFolder(Session& session, const std::string& directory, const std::string& name);

Status MakeRemoteFolder(Session& session, const RemoteItem& folder);
// `newName` may be a path.
Status RenameRemote(Session& session, const RemoteItem& item, const std::string& newName);
Status RemoveEmptyFolder(Session& session, const RemoteItem& folder);
// A folder goes with all that it holds.
Status DeleteRemote(Session& session, const RemoteItem& item);

Status TooDeep();

}  // namespace ftp
