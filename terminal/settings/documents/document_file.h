// The file around a document's bytes: a compound file with the one stream "Contents", or for reading a plain file.
#pragma once

#include <windows.h>

#include <string>

#include "terminal/settings/format/sections.h"

namespace terminal {

// The class of a session document, which is also that of the document object.
inline constexpr CLSID kDocumentClass = {0xF29799A0, 0x4B0C, 0x101B, {0xAC, 0x7B, 0x04, 0x02, 0x1C, 0x00, 0x70, 0x02}};

// `systemError`, when given, gets the system's error of an open, read or write that failed.
DocumentError ReadDocumentBytes(const std::string& path, base::ByteVector& bytes, DWORD* systemError = nullptr);
// An earlier file stays as it is unless the new one is complete.
DocumentError WriteDocumentBytes(const std::string& path, base::ByteSpan bytes, DWORD* systemError = nullptr);

// The text that tells of an error; it takes the file's name.
UINT SettingsFileErrorMessage(DocumentError error);

}  // namespace terminal
