// The client as an OLE document server: its class, which an embedding container creates, and the
// embedded item, which carries the connected site's name in its storage.
#pragma once

#include <windows.h>

#include <ole2.h>

#include "base/com/object.h"

namespace ftp {

inline constexpr CLSID kDocumentClassId = {
    0x7899B5A0, 0x601A, 0x11D0, {0xB8, 0x39, 0x00, 0xC0, 0x4F, 0xD9, 0x08, 0x44}};
inline constexpr char kDocumentProgId[] = "VFtpC.Document";

// Registers the document class, its file type ".VFC" and its ProgID for the user.
bool RegisterDocumentServer();
// Removes what RegisterDocumentServer wrote; the file type only while it still names the ProgID.
bool UnregisterDocumentServer();

// Makes the class known to containers while the program runs.
class DocumentClassFactory {
 public:
  DocumentClassFactory() = default;
  DocumentClassFactory(const DocumentClassFactory&) = delete;
  DocumentClassFactory& operator=(const DocumentClassFactory&) = delete;
  ~DocumentClassFactory() { Revoke(); }

  bool Register();
  void Revoke();

 private:
  DWORD cookie_ = 0;
};

}  // namespace ftp
