// Where the product's and the user's files are.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace terminal {

// LOCATE.INI beside the program may name a folder for each kind in its section [Locations].
enum class ProductFolder { Fonts = 1, Help = 2, Settings = 3, UserFiles = 4, TextFiles = 6, Scripts = 11 };

// The folder that the maker's INI file names for this program, else "User" in the program's folder. It exists.
std::string GetUserDirectory();
void SetUserDirectory(const std::string& folder);
std::string LocateProductDir(ProductFolder kind);
// The full path of a file that exists. A name without a folder is looked for in the folders of its kind, and also with
// the kind's usual extension.
std::optional<std::string> LocateProductFile(ProductFolder kind, const std::string& name);

// The INI file whose name is that text of the language library: the user's copy, else the program's.
std::string ProductProfilePath(UINT fileNameId);
std::string GetProductProfileString(UINT fileNameId, const std::string& section, const std::string& key,
                                    const std::string& fallback = {});
std::vector<std::string> GetProductProfileKeys(UINT fileNameId, const std::string& section);

// A folder such as CSIDL_DESKTOPDIRECTORY; empty when the system has none.
std::string ShellFolder(int csidl);
// True when the desktop's conventions are followed and its shell hides file-name extensions.
bool ExplorerHidesExtensions();

}  // namespace terminal
