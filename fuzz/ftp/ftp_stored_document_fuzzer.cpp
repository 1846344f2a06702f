// The contents of saved client documents, of this version and the earlier one.
#include "ftp/client/text/stored_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::ByteSpan bytes{data, size};
  // What is read back is written again byte for byte.
  if (const auto name = ftp::ReadDocumentContents(bytes)) {
    const std::string again = ftp::ArchivedString(*name);
    if (again != base::AsText(bytes)) __builtin_trap();
  }
  if (const auto name = ftp::ReadEarlierDocument(bytes)) {
    if (ftp::EarlierDocument(*name) != base::AsText(bytes)) __builtin_trap();
  }
  return 0;
}
