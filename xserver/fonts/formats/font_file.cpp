/*
 * Loads a whole font file into memory and, when the name ends in the compressed suffix, passes the
 * bytes through the LZW decoder.
 */
#include "xserver/fonts/formats/font_file.h"

#include <cstdio>
#include <memory>

#include "xserver/fonts/formats/lzw.h"

namespace xserver {
namespace {

// Bounds both the file on disk and, separately, the unpacked data.
constexpr long kMaxFontFileBytes = 128L << 20;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return std::nullopt;
  const long size = std::ftell(file.get());
  if (size < 0 || size > kMaxFontFileBytes) return std::nullopt;
  std::rewind(file.get());
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // A short read trims the buffer to the bytes that arrived. An empty file skips the read and
  // gives an empty vector, not a failure.
  if (!bytes.empty()) bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  return bytes;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadFontFile(const std::string& path) {
  auto bytes = ReadBytes(path);
  if (!bytes || WithoutCompressedSuffix(path) == path) return bytes;
  return DecompressLzw(*bytes, kMaxFontFileBytes);
}

}  // namespace xserver
