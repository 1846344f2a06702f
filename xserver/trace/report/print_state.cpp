#include "xserver/trace/report/print_state.h"

#include <cstdarg>
#include <cstdio>

namespace xserver::trace {
namespace {

constexpr int kTabColumns = 8;
constexpr int kListColumn = 25;
constexpr int kListWidth = 80;
constexpr int kDumpColumn = 18;
constexpr int kDumpWidth = 78;

std::string VFormat(const char* format, va_list arguments) {
  va_list copy;
  va_copy(copy, arguments);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (size <= 0) return {};
  std::string text(static_cast<size_t>(size), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

uint16_t Swap16(uint16_t value) { return static_cast<uint16_t>(value >> 8 | value << 8); }
uint32_t Swap32(uint32_t value) { return __builtin_bswap32(value); }
uint64_t Swap64(uint64_t value) { return __builtin_bswap64(value); }

}  // namespace

void AtomNameCache::Reset() {
  names_.assign(kInitialSize, {});
  known_.assign(kInitialSize, false);
}

bool AtomNameCache::Store(uint32_t atom, std::string_view name) {
  if (atom >= kLargestAtom) return false;
  if (atom >= names_.size()) {
    size_t size = names_.size();
    while (size <= atom) size *= 2;
    names_.resize(size);
    known_.resize(size);
  }
  if (known_[atom]) return true;
  known_[atom] = true;
  names_[atom] = name;
  return true;
}

std::string AtomNameCache::Lookup(uint32_t atom) const {
  if (atom > 0 && atom < names_.size() && known_[atom]) return names_[atom];
  return serverNames ? serverNames(atom) : std::string();
}

void TracePrinter::ResetForConversion() {
  detailLevel = 0;
  dataMode = TraceDataMode::Full;
  status = ConversionState::Running;
  messageNumber = -1;
  lastOpcode = 0;
  lastRequestTime = 0;
  requestSequence = requestLength = glxSequence = glxLength = 0;
  glxSwapped = 0;
  glxMajorOpcode = 0;
  connectionOpcode.fill(0);
  connectionProperty.fill(0);
  currentConnection = 0;
  connectionRenderMode.fill(kGlRender);
  connectionLeftRenderMode.fill(kGlRender);
  largeRenders.clear();
  atoms.Reset();
  SetIndent(0);
}

void TracePrinter::Write(std::string_view text) {
  if (text.empty()) return;
  if (!out_.Write(text)) status = ConversionState::WriteError;
}

void TracePrinter::Emit(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  Write(VFormat(format, arguments));
  va_end(arguments);
}

void TracePrinter::FieldHead(const char* label) { Emit("%s%20s: ", indent_.c_str(), label); }

void TracePrinter::Field(const char* label, const char* format, ...) {
  FieldHead(label);
  va_list arguments;
  va_start(arguments, format);
  Write(VFormat(format, arguments));
  va_end(arguments);
  Write("\n");
}

void TracePrinter::FieldText(const char* label, std::string_view value) {
  FieldHead(label);
  Write(value);
  Write("\n");
}

void TracePrinter::ListHead(const char* label, long long count) {
  Emit("%s%20s: (%lld)\n", indent_.c_str(), label, count);
}

void TracePrinter::Separator() { Emit("%s---\n", indent_.c_str()); }

void TracePrinter::SetIndent(int level) {
  indentLevel_ = level < 0 ? 0 : level > kMaxIndent ? kMaxIndent : level;
  indent_.assign(static_cast<size_t>(indentLevel_), '\t');
}

void TracePrinter::HexDump(const char* label, MessageView data) {
  if (data.Size() == 0) return;
  Emit("%s%10s Dump : ", indent_.c_str(), label);
  int column = indentLevel_ * kTabColumns + kDumpColumn;
  std::string line;
  for (const uint8_t byte : data.Bytes()) {
    if (2 + column + 1 > kDumpWidth) {
      line += '\n';
      column = 0;
    }
    char text[4];
    std::snprintf(text, sizeof text, "%02x ", byte);
    line += text;
    column += 3;
  }
  Write(line);
  Write("\n");
}

void TracePrinter::ValueList(MessageView data, uint64_t count, const char* label, Element element, bool swap) {
  static constexpr int kWidths[] = {3, 5, 9, 11, 16};
  static constexpr uint64_t kSizes[] = {1, 2, 4, 4, 8};
  const auto kind = static_cast<size_t>(element);
  count = data.Fitting(0, kSizes[kind], count);
  if (count == 0) return;
  FieldHead(label);
  const int start = indentLevel_ * kTabColumns + kListColumn;
  int column = start;
  std::string line;
  for (uint64_t i = 0; i < count; ++i) {
    if (column > kListWidth) {
      if (detailLevel < 3) break;
      Write(line);
      line.clear();
      Emit("\n%s%20s: ", indent_.c_str(), "");
      column = start;
    }
    char text[64];
    const uint64_t at = i * kSizes[kind];
    switch (element) {
      case Element::Byte:
        std::snprintf(text, sizeof text, "%02x ", data.U8(at));
        break;
      case Element::Short: {
        const uint16_t value = data.U16(at);
        std::snprintf(text, sizeof text, "0x%04x ", swap ? Swap16(value) : value);
        break;
      }
      case Element::Word: {
        const uint32_t value = data.U32(at);
        std::snprintf(text, sizeof text, "0x%08x ", swap ? Swap32(value) : value);
        break;
      }
      case Element::Float: {
        const uint32_t value = data.U32(at);
        std::snprintf(text, sizeof text, "%f ", double{std::bit_cast<float>(swap ? Swap32(value) : value)});
        break;
      }
      case Element::Double: {
        const uint64_t value = data.U64(at);
        std::snprintf(text, sizeof text, "%f ", std::bit_cast<double>(swap ? Swap64(value) : value));
        break;
      }
    }
    line += text;
    column += kWidths[kind];
  }
  Write(line);
  Write("\n");
}

void TracePrinter::ByteList(MessageView data, uint64_t count, const char* label) {
  ValueList(data, count, label, Element::Byte, false);
}
void TracePrinter::WordList(MessageView data, uint64_t count, const char* label, bool swap) {
  ValueList(data, count, label, Element::Word, swap);
}
void TracePrinter::ShortList(MessageView data, uint64_t count, const char* label, bool swap) {
  ValueList(data, count, label, Element::Short, swap);
}
void TracePrinter::FloatList(MessageView data, uint64_t count, const char* label, bool swap) {
  ValueList(data, count, label, Element::Float, swap);
}
void TracePrinter::DoubleList(MessageView data, uint64_t count, const char* label, bool swap) {
  ValueList(data, count, label, Element::Double, swap);
}

}  // namespace xserver::trace
