#include "terminal/automation/dde/dde_blocks.h"

#include <cstring>

#include "base/byte_reader.h"
#include "base/win/guards.h"

namespace terminal::automation {
namespace {

constexpr size_t kHeaderBytes = 4;  // flags and format
constexpr size_t kMostAtomText = 256;

std::string TextUpToZero(base::ByteSpan bytes) {
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return text.substr(0, text.find('\0'));
}

HGLOBAL MakeBlock(size_t size, auto fill) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, size);
  if (!block) return nullptr;
  const win::LockedMemory<std::uint8_t> locked(block);
  if (!locked) {
    GlobalFree(block);
    return nullptr;
  }
  fill(locked.Get());
  return block;
}

}  // namespace

std::optional<DdeBlock> ReadDdeBlock(HGLOBAL block, bool withValue) {
  const win::LockedMemory<std::uint8_t> locked(block);
  if (!locked) return std::nullopt;
  base::ByteReader in(base::ByteSpan(locked.Span()));
  DdeBlock result;
  result.flags = in.U16();
  result.format = static_cast<short>(in.U16());
  if (!in) return std::nullopt;
  if (withValue) result.value = TextUpToZero(base::ByteSpan(locked.Span()).subspan(kHeaderBytes));
  return result;
}

std::optional<std::string> ReadDdeText(HGLOBAL block) {
  const win::LockedMemory<std::uint8_t> locked(block);
  if (!locked) return std::nullopt;
  return TextUpToZero(base::ByteSpan(locked.Span()));
}

HGLOBAL MakeDdeData(WORD flags, std::string_view text) {
  return MakeBlock(kHeaderBytes + text.size() + 1, [&](std::uint8_t* bytes) {
    const WORD format = CF_TEXT;
    std::memcpy(bytes, &flags, sizeof flags);
    std::memcpy(bytes + 2, &format, sizeof format);
    std::memcpy(bytes + kHeaderBytes, text.data(), text.size());
  });
}

HGLOBAL MakeDdeAdvise(WORD flags) {
  return MakeBlock(kHeaderBytes, [&](std::uint8_t* bytes) {
    const WORD format = CF_TEXT;
    std::memcpy(bytes, &flags, sizeof flags);
    std::memcpy(bytes + 2, &format, sizeof format);
  });
}

HGLOBAL MakeDdeText(std::string_view text) {
  return MakeBlock(text.size() + 1, [&](std::uint8_t* bytes) { std::memcpy(bytes, text.data(), text.size()); });
}

std::string AtomText(ATOM atom) {
  char text[kMostAtomText] = "";
  const UINT length = atom ? GlobalGetAtomNameA(atom, text, sizeof text) : 0;
  return std::string(text, length);
}

}  // namespace terminal::automation
