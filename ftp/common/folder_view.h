// The private contract between the folders of the FTP namespace and the shell extension's view.
#pragma once

#include <windows.h>

#include <shlobj.h>

namespace ftp {

struct ColumnDetails {
  LPCITEMIDLIST item;  // in: null asks for the column's header
  int format;          // LVCFMT_...
  int width;           // in characters
  int column;
  STRRET text;
};

inline constexpr UINT kAskColumnDetails = 1;

struct IFtpViewCallback : IUnknown {
  // E_NOTIMPL for another message, and beyond the last column.
  STDMETHOD(GetDetails)(UINT message, UINT column, ColumnDetails* details) = 0;
};

// Asking the namespace's class for this interface makes a view.
struct IFtpViewInit : IUnknown {
  STDMETHOD(Initialize)(IShellFolder* folder, IFtpViewCallback* callback) = 0;
};

// A QueryContextMenu flag: the items are for a browser's File menu.
inline constexpr UINT kForFileMenu = 0x10000;

}  // namespace ftp

__CRT_UUID_DECL(ftp::IFtpViewCallback, 0x56AFBD80, 0xD6DD, 0x11D0, 0xBB, 0x6B, 0x00, 0xA0, 0xC9, 0x25, 0x26, 0xF5)
__CRT_UUID_DECL(ftp::IFtpViewInit, 0xF5F250B8, 0xD6DF, 0x11D0, 0xBB, 0x6B, 0x00, 0xA0, 0xC9, 0x25, 0x26, 0xF5)

// The toolchain gives this interface of the shell no id of its own.
__CRT_UUID_DECL(IExtractIconA, 0x000214EB, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)
