/*
 * Cuts the trace file into records. Next reads a header, checks the type and has ReadBody work out
 * the body's length from the type and from earlier records: the file header sets version and data
 * mode, and the last request opcodes decide how replies are framed. Records must therefore be read
 * in order from the start. All bodies share one buffer, so the body of a record is valid until the
 * next call of Next.
 */
#include "xserver/trace/report/trace_records.h"

#include <new>

#include "xserver/trace/report/message_view.h"

namespace xserver::trace {
namespace {

constexpr uint64_t kFirstRecordCapacity = 512;

}  // namespace

// From the current capacity, or 512, doubled until the body fits; false keeps the buffer as it was.
bool TraceRecordStream::Grow(uint64_t needed) {
  // With an empty buffer, a need of 3000 bytes goes through 512, 1024 and 2048 to 4096.
  uint64_t capacity = body_.empty() ? kFirstRecordCapacity : body_.size();
  while (capacity < needed) capacity *= 2;
  if (capacity > body_.max_size()) return false;
  try {
    body_.resize(static_cast<size_t>(capacity));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool TraceRecordStream::Append(uint64_t count) {
  // Tested before the buffer grows, so a damaged length field cannot ask for more memory than the
  // rest of the file calls for.
  if (count > input_.Remaining()) return false;
  if (size_ + count > body_.size() && !Grow(size_ + count)) return false;
  if (count > 0 && !input_.Read(body_.data() + size_, static_cast<size_t>(count))) return false;
  size_ += static_cast<size_t>(count);
  input_.PartRead();
  return true;
}

bool TraceRecordStream::Fetch(uint64_t count) {
  size_ = 0;
  return Append(count);
}

bool TraceRecordStream::ReadHeader(TraceRecord& record) {
  // Versions before 4 have no tick count, so their headers are 2 bytes long and the time is given
  // as 0.
  const size_t size = version_ < kFirstTimedVersion ? kShortRecordHeader : kRecordHeader;
  uint8_t header[kRecordHeader] = {};
  if (size > input_.Remaining() || !input_.Read(header, size)) return false;
  input_.PartRead();
  record.connection = header[0];
  record.type = header[1];
  record.time = size == kRecordHeader ? MessageView{header}.U32(2) : 0;
  return true;
}

bool TraceRecordStream::ReadBody(TraceRecord& record) {
  // Looks at the filled part alone, because the buffer is usually larger and still holds bytes of
  // earlier records.
  const auto u16 = [this](size_t at) { return MessageView{std::span(body_).first(size_)}.U16(at); };
  switch (TraceRecordType{record.type}) {
    case TraceRecordType::Reply:
    case TraceRecordType::EventOrError:
    case TraceRecordType::GlxReply: {
      if (!Fetch(kXMessage)) return false;
      const uint32_t length = MessageView{std::span(body_).first(size_)}.U32(4);
      const bool glx = record.type == static_cast<uint8_t>(TraceRecordType::GlxReply);
      // In full mode a length of 2 adds 8 bytes, 40 in all. In partial mode the opcode decides: a
      // QueryFont reply adds 28. Core and GLX opcodes are kept apart, as their numbers overlap.
      return Append(ExtraReplyLength(dataMode_, glx ? lastGlxOpcode_ : lastRequestOpcode_, body_[0], length));
    }
    case TraceRecordType::Request:
    case TraceRecordType::GlxRequest: {
      const size_t prefix = record.type == static_cast<uint8_t>(TraceRecordType::GlxRequest) ? 8 : 4;
      // The length is read after the prefix has been fetched, and does not count the prefix: 3
      // means 12 more bytes.
      if (!Fetch(prefix) || !Append(uint64_t{u16(2)} * 4)) return false;
      const bool glx = record.type == static_cast<uint8_t>(TraceRecordType::GlxRequest);
      const size_t opcodeAt = glx ? prefix + 1 : prefix;
      (glx ? lastGlxOpcode_ : lastRequestOpcode_) = size_ > opcodeAt ? body_[opcodeAt] : 0;
      return true;
    }
    case TraceRecordType::ConnSetupRefused:
    case TraceRecordType::ConnSetup: {
      if (!Fetch(8)) return false;
      // A first byte of 0 means that the connection was refused, and byte 1 is the length of the
      // reason. Otherwise the length at 6 counts units of 4 bytes.
      const uint64_t data = body_[0] != 0 ? uint64_t{u16(6)} * 4 : body_[1];
      TraceRecord second;
      // The setup is stored as two records. The second header is read and dropped, and its data
      // joins the first 8 bytes as one body.
      return ReadHeader(second) && Append(data);
    }
    case TraceRecordType::IllegalRequest:
      return Fetch(4);
    case TraceRecordType::FileHeader:
      if (!Fetch(kFileHeaderBody)) return false;
      version_ = body_[1];
      dataMode_ = TraceDataMode{body_[0]};
      headerSeen_ = true;
      return true;
    case TraceRecordType::ConnectionOpen:
      // The length includes the 4 bytes already fetched, so 3 leaves 8 to read. A length of 0 is
      // refused, since the subtraction would wrap to a huge count.
      return Fetch(4) && u16(2) != 0 && Append(uint64_t{u16(2)} * 4 - 4);
    case TraceRecordType::ClientGone:
    case TraceRecordType::EndRequest:
    case TraceRecordType::EndGlxRequest:
      return Fetch(0);
    case TraceRecordType::DisplayFact:
      return Fetch(4) && u16(2) <= kLongestFactText && Append(u16(2));
    case TraceRecordType::Atom: {
      if (!Fetch(8)) return false;
      return Append(MessageView{std::span(body_).first(size_)}.U32(4));
    }
    case TraceRecordType::Setting:
      return Fetch(8) && u16(6) <= kLongestSettingText && Append(u16(6));
  }
  return false;
}

RecordStatus TraceRecordStream::Next(TraceRecord& record) {
  record = {};
  // Version 0 wrote the replies to ListFonts without record headers of their own.
  if (version_ == 0 && headerSeen_ && lastRequestOpcode_ == kListFonts) {
    // No header is read on this path, so the end of the file has to be tested here.
    if (input_.Remaining() == 0) return RecordStatus::EndOfInput;
    record.connection = lastConnection_;
    record.type = static_cast<uint8_t>(TraceRecordType::Reply);
  } else if (!ReadHeader(record)) {
    return RecordStatus::EndOfInput;
  }
  // The length of an undefined type is unknown, so reading stops before the body. The type is
  // already in the record for the caller to print.
  if (!IsDefinedRecordType(record.type)) return RecordStatus::UndefinedType;
  lastConnection_ = record.connection;
  if (!ReadBody(record)) return RecordStatus::Cut;
  record.body = std::span(body_).first(size_);
  if (record.type == static_cast<uint8_t>(TraceRecordType::FileHeader) && version_ > kTraceFormatVersion)
    return RecordStatus::Unsupported;
  return RecordStatus::Record;
}

}  // namespace xserver::trace
