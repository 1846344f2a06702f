#include "terminal/services/shell_items.h"

#include <shlobj.h>

#include "base/com/ptr.h"
#include "base/path.h"
#include "base/win/unicode.h"
#include "base/win/window.h"

namespace terminal {
namespace {

constexpr std::string_view kLinkExtension = ".lnk";
constexpr size_t kLongestLinkPath = 256;
constexpr size_t kLongestStatus = 46;
constexpr size_t kStatusHead = 3;
constexpr size_t kStatusTail = 40;

struct Browse {
  const std::string& start;
  const std::string& caption;
};

std::optional<std::string> PathOf(LPCITEMIDLIST item) {
  char path[MAX_PATH];
  return item && SHGetPathFromIDListA(item, path) ? std::optional<std::string>(path) : std::nullopt;
}

int CALLBACK OnBrowseEvent(HWND dialog, UINT event, LPARAM parameter, LPARAM data) {
  const Browse& browse = *win::FromParam<Browse>(data);
  if (event == BFFM_INITIALIZED) {
    if (!browse.caption.empty()) SetWindowTextA(dialog, browse.caption.c_str());
    SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, win::ToParam(browse.start.c_str()));
  }
  if (auto path = event == BFFM_SELCHANGED ? PathOf(win::FromParam<ITEMIDLIST>(parameter)) : std::nullopt) {
    if (path->size() > kLongestStatus) path->replace(kStatusHead, path->size() - kStatusHead - kStatusTail, "...");
    SendMessageA(dialog, BFFM_SETSTATUSTEXTA, 0, win::ToParam(path->c_str()));
  }
  return 0;
}

}  // namespace

bool CreateShellLink(const std::string& target, const std::string& folder, const std::string& description) {
  const size_t used = base::JoinPath(folder, kLinkExtension).size();
  if (used >= kLongestLinkPath) return false;
  const std::string name = description.substr(0, kLongestLinkPath - used);
  com::Ptr<IShellLinkA> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid())))
    return false;
  link->SetPath(target.c_str());
  link->SetDescription(name.c_str());
  const auto file = com::Query<IPersistFile>(link.Get());
  return file && SUCCEEDED(file->Save(win::ToWide(base::JoinPath(folder, name).append(kLinkExtension)).c_str(), TRUE));
}

std::optional<std::string> BrowseForFolder(HWND owner, const std::string& start, const std::string& caption,
                                           const std::string& title) {
  // The chosen item list belongs to the shell's allocator, which must be there before the chooser runs.
  com::Ptr<IMalloc> allocator;
  if (FAILED(SHGetMalloc(allocator.Put()))) return std::nullopt;
  const Browse browse{start, caption};
  char shownName[MAX_PATH];
  BROWSEINFOA request{.hwndOwner = owner,
                      .pszDisplayName = shownName,
                      .lpszTitle = title.empty() ? nullptr : title.c_str(),
                      .ulFlags = BIF_STATUSTEXT | BIF_RETURNONLYFSDIRS,
                      .lpfn = OnBrowseEvent,
                      .lParam = win::ToParam(&browse)};
  const LPITEMIDLIST chosen = SHBrowseForFolderA(&request);
  if (!chosen) return std::nullopt;
  auto path = PathOf(chosen);
  allocator->Free(chosen);
  return path;
}

}  // namespace terminal
