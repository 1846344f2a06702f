#include "base/win/clipboard.h"

#include <algorithm>

#include "base/byte_reader.h"

namespace win {

GlobalMemory CopyToGlobal(base::ByteSpan bytes, UINT flags) {
  GlobalMemory block{GlobalAlloc(flags, bytes.size())};
  if (const LockedMemory<> contents{block}) std::ranges::copy(bytes, contents.Get());
  return block;
}

base::ByteVector CopyFromGlobal(HGLOBAL block) {
  const LockedMemory<> contents{block};
  const auto bytes = contents.Span();
  return {bytes.begin(), bytes.end()};
}

Clipboard::Clipboard(HWND owner) {
  constexpr int kAttempts = 10;
  constexpr DWORD kPauseMs = 10;
  for (int attempt = 0; attempt < kAttempts && !(open_ = OpenClipboard(owner)); ++attempt) Sleep(kPauseMs);
}

Clipboard::~Clipboard() {
  if (open_) CloseClipboard();
}

std::optional<base::ByteVector> Clipboard::Get(UINT format) const {
  const HANDLE block = open_ ? GetClipboardData(format) : nullptr;
  if (!block) return std::nullopt;
  return CopyFromGlobal(block);
}

bool Clipboard::Set(UINT format, base::ByteSpan bytes) const {
  GlobalMemory block = CopyToGlobal(bytes);
  if (!open_ || !block || !SetClipboardData(format, block)) return false;
  block.Release();
  return true;
}

std::optional<std::string> ClipboardText(HWND owner) {
  const auto bytes = Clipboard{owner}.Get(CF_TEXT);
  if (!bytes) return std::nullopt;
  return std::string{base::ByteReader{*bytes}.FixedText(bytes->size())};
}

bool SetClipboardText(HWND owner, const std::string& text) {
  const Clipboard clipboard{owner};
  return clipboard && EmptyClipboard() && clipboard.Set(CF_TEXT, base::AsBytes({text.c_str(), text.size() + 1}));
}

}  // namespace win
