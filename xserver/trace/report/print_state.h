// The state of one conversion and the line forms that every formatter uses: the field line "%s%20s: " and a value, the
// indentation in tabs, hex dumps and the wrapped lists of bytes, words, floats and doubles.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "xserver/trace/report/message_view.h"
#include "xserver/trace/report/report_output.h"
#include "xserver/trace/report/trace_format.h"

namespace xserver::trace {

class TraceFilter;

enum class ConversionState : int { Running = 0, EndOfInput = 1, BadData = 2, WriteError = 3, Cancelled = 4 };

inline constexpr int kMaxIndent = 10;
inline constexpr uint8_t kInitialMinKeycode = 9;
inline constexpr uint32_t kGlRender = 0x1C00;

// The names of atoms as the traced server had them. Bounded, so that a file cannot make it grow without end.
class AtomNameCache {
 public:
  static constexpr uint32_t kInitialSize = 200;
  static constexpr uint32_t kLargestAtom = 1 << 20;

  void Reset();
  // False when the atom lies beyond what is kept; the first name of an atom stays.
  bool Store(uint32_t atom, std::string_view name);
  // The stored name, else the one that `serverNames` gives, else empty.
  std::string Lookup(uint32_t atom) const;

  // The atom table of the running server, asked for atoms that the file does not name.
  std::function<std::string(uint32_t atom)> serverNames;

 private:
  std::vector<std::string> names_ = std::vector<std::string>(kInitialSize);
  std::vector<bool> known_ = std::vector<bool>(kInitialSize);
};

struct LargeRender {
  int client;
  uint32_t opcode;
  uint32_t length;
};

class TracePrinter {
 public:
  TracePrinter(ReportOutput& out, const TraceFilter& filter) : out_(out), filter_(filter) {}

  const TraceFilter& Filter() const { return filter_; }
  // Everything that lives for one conversion; minKeycode stays.
  void ResetForConversion();

  // Output. A failed write sets the status to WriteError; printing goes on.
  void Write(std::string_view text);
  [[gnu::format(printf, 2, 3)]] void Emit(const char* format, ...);
  // The field line: indent, label in 20 columns, ": ", the value, a new line.
  [[gnu::format(printf, 3, 4)]] void Field(const char* label, const char* format, ...);
  void FieldText(const char* label, std::string_view value);
  void FieldHead(const char* label);
  void ListHead(const char* label, long long count);
  void Separator();

  void SetIndent(int level);
  void Indent(int delta) { SetIndent(indentLevel_ + delta); }
  const std::string& IndentText() const { return indent_; }

  void HexDump(const char* label, MessageView data);
  void ByteList(MessageView data, uint64_t count, const char* label);
  void WordList(MessageView data, uint64_t count, const char* label, bool swap = false);
  void ShortList(MessageView data, uint64_t count, const char* label, bool swap = false);
  void FloatList(MessageView data, uint64_t count, const char* label, bool swap = false);
  void DoubleList(MessageView data, uint64_t count, const char* label, bool swap = false);

  // What the records set.
  int detailLevel = 0;
  TraceDataMode dataMode = TraceDataMode::Full;
  ConversionState status = ConversionState::Running;
  long messageNumber = 0;
  uint8_t lastOpcode = 0;
  uint32_t lastRequestTime = 0;
  uint16_t requestSequence = 0;
  uint16_t requestLength = 0;
  uint16_t glxSequence = 0;
  uint16_t glxLength = 0;
  uint32_t glxSwapped = 0;
  uint8_t minKeycode = kInitialMinKeycode;
  uint8_t glxMajorOpcode = 0;  // 0 until a GLX request record names it

  // Replies are framed by the last request of any client, but decoded by the last one of their own connection.
  std::array<uint8_t, 256> connectionOpcode{};
  std::array<uint32_t, 256> connectionProperty{};
  uint8_t currentConnection = 0;
  uint8_t ReplyOpcode() const { return connectionOpcode[currentConnection]; }
  uint32_t& LastGetPropertyAtom() { return connectionProperty[currentConnection]; }

  // GL render modes by connection: the one that the last printed RenderMode request named, and the one it left,
  // which decides how its reply's data read.
  std::array<uint32_t, 256> connectionRenderMode{};
  std::array<uint32_t, 256> connectionLeftRenderMode{};
  uint32_t& RenderMode() { return connectionRenderMode[currentConnection]; }
  uint32_t& LeftRenderMode() { return connectionLeftRenderMode[currentConnection]; }
  std::list<LargeRender> largeRenders;
  AtomNameCache atoms;

 private:
  enum class Element { Byte, Short, Word, Float, Double };
  void ValueList(MessageView data, uint64_t count, const char* label, Element element, bool swap);

  ReportOutput& out_;
  const TraceFilter& filter_;
  int indentLevel_ = 0;
  std::string indent_;
};

}  // namespace xserver::trace
