// Windows paths as text. Nothing here touches the disk.
#pragma once

#include <string>
#include <string_view>

namespace base {

// "C:\a\b.txt" has the folder "C:\a", the name "b.txt", the stem "b" and the extension ".txt". Both slashes separate.
std::string_view FolderOf(std::string_view path);
std::string_view FileNameOf(std::string_view path);
std::string_view StemOf(std::string_view path);
std::string_view ExtensionOf(std::string_view path);
// A name without its three-character extension: "b.txt" gives "b", while "b.c", "b.html" and "txt" stay as they are.
std::string_view StripFileExtension(std::string_view name);

std::string JoinPath(std::string_view folder, std::string_view name);

// Whether the path starts with a drive or a slash.
bool IsAbsolutePath(std::string_view path);

// Reduces a file name sent by a peer to one that names a plain file inside the folder it is joined to: no folders,
// drives, streams, devices or wildcards. Never empty.
std::string SafeFileName(std::string_view remoteName);

}  // namespace base
