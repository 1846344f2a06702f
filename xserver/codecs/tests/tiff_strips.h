// TIFF files of one strip, for checking coded streams against tiffcp: a file around a strip, and
// the strip of a file that tiffcp has recoded.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/bytes.h"
#include "testing/host_process.h"

namespace xserver::codecs {

enum TiffTag : uint16_t {
  ImageWidth = 256,
  ImageLength = 257,
  Compression = 259,
  Photometric = 262,
  StripOffsets = 273,
  RowsPerStrip = 278,
  StripByteCounts = 279,
  T4Options = 292
};

// Black is 1.
inline std::string Tiff(base::ByteSpan strip, uint32_t compression, uint32_t options, uint32_t width, uint32_t height) {
  std::vector<std::pair<uint16_t, uint32_t>> fields{
      {ImageWidth, width}, {ImageLength, height},  {Compression, compression},     {Photometric, 0},
      {StripOffsets, 8},   {RowsPerStrip, height}, {StripByteCounts, strip.size()}};
  if (options) fields.emplace_back(T4Options, options);
  base::ByteWriter out;
  out.Text("II").U16(42).U32(0).Bytes(strip).Align(2).PatchU32(4, 8 + (strip.size() + 1) / 2 * 2);
  out.U16(fields.size());
  for (const auto& [tag, value] : fields) out.U16(tag).U16(4).U32(1).U32(value);
  return std::string{base::AsText(out.U32(0).View())};
}

// The one strip of the file after tiffcp has recoded it.
inline base::ByteVector Recode(const std::string& tiff, const std::string& compression) {
  const testing::TempFolder folder;
  folder.Write("in", tiff);
  const auto result =
      testing::RunCommand("cd " + folder.Path() + " && tiffcp -L -r 9999 -c " + compression + " in out");
  EXPECT_EQ(result.output, "");
  const std::string file = folder.Read("out").value();
  base::ByteReader in{base::AsBytes(file)};
  in.Skip(4);
  in.Seek(in.U32());
  std::map<uint16_t, uint32_t> fields;
  for (int count = in.U16(); count > 0; --count) {
    const uint16_t tag = in.U16();
    in.Skip(6);
    fields[tag] = in.U32();
  }
  in.Seek(fields[StripOffsets]);
  const base::ByteSpan strip = in.Bytes(fields[StripByteCounts]);
  return {strip.begin(), strip.end()};
}

}  // namespace xserver::codecs
