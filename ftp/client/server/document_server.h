// The client as an OLE document server: its class, which an embedding container creates, and the
// embedded item, which carries the connected site's name in its storage.
#pragma once

#include <windows.h>

#include <ole2.h>

#include "base/com/object.h"

namespace ftp {

class DocumentTemplate;

inline constexpr CLSID kDocumentClassId = {
    0x7899B5A0, 0x601A, 0x11D0, {0xB8, 0x39, 0x00, 0xC0, 0x4F, 0xD9, 0x08, 0x44}};
// The type library in the program's resources, which describes the dispatch interfaces.
inline constexpr GUID kTypeLibraryId = {0x484F11CF, 0xA7E4, 0x45FE, {0x9A, 0x3A, 0x49, 0xCF, 0xA7, 0xC3, 0x5E, 0xD4}};
inline constexpr WORD kTypeLibraryMajor = 1;
inline constexpr WORD kTypeLibraryMinor = 0;

// Registers the template's file type and its ProgID for the user, with the shell's open, print and
// print-to commands.
bool RegisterShellFileTypes(const DocumentTemplate& documents);
// Registers the document class, under which containers create documents, and the type library.
bool RegisterDocumentServer(const DocumentTemplate& documents);
// Removes what both wrote; the file type only while it still names the ProgID.
bool UnregisterDocumentServer(const DocumentTemplate& documents);

// Every item that a container edits in place puts its menus and tools away; the items stay in place.
void DeactivateServerInPlaceUi();
// Whether another program edits the document in place.
bool IsServerInPlaceActive();

// Makes the class known to containers while the program runs. Each container's request starts a
// copy of the program of its own, whose document is made for the request.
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
