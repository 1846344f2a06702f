// The record inside an item ID.
#include "ftp/common/item_format/item_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  base::ByteReader in{{data, size}};
  const auto record = ftp::ReadItemRecord(in);
  // An accepted record must be larger than its three strings together, so an empty input must give
  // none.
  if (record && record->name.size() + record->path.size() + record->attributes.size() >= size) __builtin_trap();
  return 0;
}
