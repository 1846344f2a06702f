#include "ftp/client/text/stored_document.h"

#include "base/byte_writer.h"

namespace ftp {
namespace {

constexpr uint8_t kLongerLength = 0xFF;
constexpr uint16_t kWideMark = 0xFFFE;
constexpr uint16_t kLongestLength = 0xFFFF;

}  // namespace

std::string ArchivedString(std::string_view text) {
  base::ByteWriter out;
  if (text.size() < kLongerLength) {
    out.U8(static_cast<uint8_t>(text.size()));
  } else if (text.size() < kWideMark) {
    out.U8(kLongerLength);
    out.U16(static_cast<uint16_t>(text.size()));
  } else {
    out.U8(kLongerLength);
    out.U16(kLongestLength);
    out.U32(static_cast<uint32_t>(text.size()));
  }
  out.Text(text);
  return std::string{base::AsText(out.View())};
}

std::optional<std::string> ReadArchivedString(base::ByteReader& in) {
  uint64_t length = in.U8();
  if (length == kLongerLength) {
    length = in.U16();
    if (length == kWideMark) return std::nullopt;
    if (length == kLongestLength) length = in.U32();
  }
  const std::string_view text = in.Text(length);
  if (!in) return std::nullopt;
  return std::string{text};
}

std::optional<std::string> ReadDocumentContents(base::ByteSpan contents) {
  base::ByteReader in{contents};
  auto name = ReadArchivedString(in);
  if (!name || !in.AtEnd()) return std::nullopt;
  return name;
}

std::optional<std::string> ReadEarlierDocument(base::ByteSpan file) {
  base::ByteReader in{file};
  const std::string_view name = in.Text(in.U32());
  if (!in || !in.AtEnd()) return std::nullopt;
  return std::string{name};
}

std::string EarlierDocument(std::string_view name) {
  base::ByteWriter out;
  out.U32(static_cast<uint32_t>(name.size()));
  out.Text(name);
  return std::string{base::AsText(out.View())};
}

}  // namespace ftp
