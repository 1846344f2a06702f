// The product locator: an in-process COM object that knows which programs of the suite are installed beside it and
// answers a few questions about the product. Its callers include this header and create it by its class.
#pragma once

#include <windows.h>

#include <objbase.h>

namespace vlocate {

// {B6C2FC61-C799-11D0-BD70-00C04FD9086D}
inline constexpr CLSID kLocatorClass = {0xB6C2FC61, 0xC799, 0x11D0, {0xBD, 0x70, 0x00, 0xC0, 0x4F, 0xD9, 0x08, 0x6D}};

// What ProductText answers for the text it was asked for.
inline constexpr HRESULT kTextGiven = 0x40200;

// The kinds of product text, and which one of a kind.
enum TextKind : long { kDocumentPatterns = 3 };
enum TextWhich : long { kSessionDocuments = 3 };

// The ids by which the suite's programs are known.
enum ProgramId : long { kXServer = 1, kHostSession = 2, kTerminal = 3, kFtpClient = 4 };

}  // namespace vlocate

// {B6C2FC62-C799-11D0-BD70-00C04FD9086D}
struct ILocator : IUnknown {
  STDMETHOD(ProgramCount)(long* count) = 0;
  // Copies a zero-ended text into the buffer, whose size `length` gives; on return `length` is the text's length.
  STDMETHOD(ProductText)(long kind, long which, char* buffer, long* length) = 0;
  // The program at an index below ProgramCount: its id, its name, its file and the extension of its documents.
  STDMETHOD(Program)(long index, long* id, BSTR* name, BSTR* path, BSTR* extension) = 0;
};
__CRT_UUID_DECL(ILocator, 0xB6C2FC62, 0xC799, 0x11D0, 0xBD, 0x70, 0x00, 0xC0, 0x4F, 0xD9, 0x08, 0x6D)

// {B6C2FC63-C799-11D0-BD70-00C04FD9086D}: the second face of the object, with the same operations.
struct ILocator2 : ILocator {};
__CRT_UUID_DECL(ILocator2, 0xB6C2FC63, 0xC799, 0x11D0, 0xBD, 0x70, 0x00, 0xC0, 0x4F, 0xD9, 0x08, 0x6D)
