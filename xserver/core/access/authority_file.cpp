#include "xserver/core/access/authority_file.h"

#include "base/byte_reader.h"

namespace xserver {

std::vector<AuthRecord> ParseAuthorityFile(std::span<const uint8_t> bytes) {
  std::vector<AuthRecord> records;
  base::ByteReader in{bytes, base::ByteOrder::Big};
  while (true) {
    in.U16();           // family
    in.Skip(in.U16());  // address
    in.Skip(in.U16());  // display number
    const std::string_view protocol = in.Text(in.U16());
    const base::ByteSpan data = in.Bytes(in.U16());
    if (!in) return records;
    records.push_back({std::string(protocol), {data.begin(), data.end()}});
  }
}

}  // namespace xserver
