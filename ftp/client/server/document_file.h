// The client's document in a storage: a compound file that names the document's class and holds
// the "Contents" stream, as saved to a ".vfc" file and into a container's storage. Files of earlier
// versions, which hold the stream's text alone, are still read.
#pragma once

#include <windows.h>

#include <ole2.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace ftp {

HRESULT SaveDocumentContents(IStorage& storage, std::string_view siteName);
// The site's name; nothing when the stream is missing or holds neither an archived string nor the
// earlier form.
std::optional<std::string> LoadDocumentContents(IStorage& storage);

// The bytes of a whole ".vfc" file.
std::optional<base::ByteVector> DocumentFile(std::string_view siteName);
std::optional<std::string> ReadDocumentFile(base::ByteSpan file);

}  // namespace ftp
