#include "ftp/common/item_format/item_record.h"

namespace ftp {

std::optional<ItemRecord> ReadItemRecord(base::ByteReader& in) {
  if (in.U32() != kItemMagic) return std::nullopt;
  ItemRecord record;
  record.name = in.CString();
  record.path = in.CString();
  record.attributes = in.CString();
  record.flags = in.U8();
  if (record.flags & kHasSystemTime) {
    for (uint16_t& field : record.time) field = in.U16();
  } else {
    record.timeText = in.CString();
  }
  if (record.flags & kHasNumericSize) {
    record.size = in.U64();
  } else {
    record.sizeText = in.CString();
  }
  record.kind = ItemKind{in.U32()};
  if (!in) return std::nullopt;
  return record;
}

}  // namespace ftp
