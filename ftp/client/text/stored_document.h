// The bytes of a saved client document. Its "Contents" stream holds one archived string, the name of
// the site that was connected when it was saved. Files of earlier versions hold no storage: only the
// name, after its length in 32 bits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/byte_reader.h"

namespace ftp {

// A length below 255 takes one byte; a longer one follows 255 in 16 bits, and one of 65535 bytes or
// more follows 255 and 65535 in 32 bits, all low byte first. 255 followed by 65534 marks a text of
// wide characters, which the client never writes.
std::string ArchivedString(std::string_view text);
std::optional<std::string> ReadArchivedString(base::ByteReader& in);

// The "Contents" stream: one archived string and nothing after it.
std::optional<std::string> ReadDocumentContents(base::ByteSpan contents);
// A whole file of the earlier kind: the name's length in 32 bits, then exactly that many bytes.
std::optional<std::string> ReadEarlierDocument(base::ByteSpan file);
std::string EarlierDocument(std::string_view name);

}  // namespace ftp
