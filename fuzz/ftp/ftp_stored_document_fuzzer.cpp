// The contents of saved client documents, of this version and the earlier one.
#include "ftp/client/text/stored_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::ByteSpan bytes{data, size};
  // A length may come in a longer form than needed; what is read is read again after writing.
  if (const auto name = ftp::ReadDocumentContents(bytes)) {
    if (name->size() >= size) __builtin_trap();
    const std::string again = ftp::ArchivedString(*name);
    if (ftp::ReadDocumentContents(base::AsBytes(again)) != name) __builtin_trap();
  }
  if (const auto name = ftp::ReadEarlierDocument(bytes)) {
    if (ftp::EarlierDocument(*name) != base::AsText(bytes)) __builtin_trap();
  }
  return 0;
}
