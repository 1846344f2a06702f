#include "terminal/connect/channels/channels.h"

#include <array>
#include <memory>
#include <new>

#include "terminal/common/charsets/glyph_codes.h"
#include "terminal/common/settings/settings.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/host_text.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

enum ChannelError {
  kWriteWhileClosed = 50,
  kReadWhileClosed = 52,
  kReadWithoutFile = 53,
  kWriteToInput = 54,
  kReadFromOutput = 56,
};

constexpr size_t kHostBuffer = 256;
constexpr size_t kHostInputBuffer = 1;
constexpr size_t kFileBuffer = 512;
constexpr size_t kUnflushedBuffer = 2048;
constexpr size_t kFilePiece = 256;
constexpr size_t kRoomForCharacter = 11;  // a shift sequence and a pair
constexpr size_t kRoomForShift = 8;

struct Channel {
  ChannelKind kind = ChannelKind::Null;
  ChannelMode mode = ChannelMode::Closed;
  bool good = true;
  std::string buffer;
  size_t capacity = 0;
  std::unique_ptr<ChannelFile> file;

  size_t Room() const { return capacity - std::min(capacity, buffer.size()); }
};

std::array<Channel, kChannelCount> channels;
std::optional<filk::Converter> hostConverter;

bool IsChannelNumber(int number) { return number >= 0 && number < kChannelCount; }

size_t BufferSize(ChannelKind kind, ChannelMode mode) {
  if (kind == ChannelKind::Null) return 0;
  if (kind == ChannelKind::Host) return mode == ChannelMode::Input ? kHostInputBuffer : kHostBuffer;
  return kind == ChannelKind::InternalUnflushed ? kUnflushedBuffer : kFileBuffer;
}

FileDisposition DispositionOf(OpenFlags flags) {
  if (flags.Has(OpenFlag::Replace)) return FileDisposition::Replace;
  if (flags.Has(OpenFlag::Append)) return FileDisposition::Append;
  return flags.Has(OpenFlag::AskBeforeReplacing) ? FileDisposition::Ask : FileDisposition::MustNotExist;
}

// Null, after an error message, unless the channel is open in that mode.
Channel* OpenIn(int number, ChannelMode mode, ChannelError whenClosed, ChannelError whenOpposite) {
  if (IsChannelOpen(number) && channels[number].mode == mode) return &channels[number];
  ReportError(IsChannelOpen(number) ? whenOpposite : whenClosed);
  return nullptr;
}

bool WriteFile(Channel& channel, std::string_view bytes) {
  const bool written = bytes.empty() || ChannelFileWrite(*channel.file, bytes);
  channel.good &= written;
  return written;
}

// A file takes whole pieces, unless `everything` is to go.
bool Flush(Channel& channel, bool everything = false) {
  std::string& buffer = channel.buffer;
  if (channel.kind == ChannelKind::Host && !buffer.empty() && !IsSettingOn(SettingId::TransmitStopped)) {
    TransmitToHost(std::exchange(buffer, {}));
  } else if (channel.file && channel.good) {
    const size_t count = everything ? buffer.size() : buffer.size() / kFilePiece * kFilePiece;
    // An error message runs the idle step, which must not find these bytes again.
    const std::string piece = buffer.substr(0, count);
    buffer.erase(0, count);
    WriteFile(channel, piece);
  }
  return buffer.empty();
}

bool MakeRoom(Channel& channel, size_t room) {
  if (channel.Room() < room) Flush(channel);
  return channel.Room() >= room && channel.good;
}

bool Enqueue(Channel& channel, std::string_view bytes) {
  while (!bytes.empty()) {
    if (!MakeRoom(channel, 1)) return false;
    const std::string_view piece = bytes.substr(0, channel.Room());
    channel.buffer += piece;
    bytes.remove_prefix(piece.size());
  }
  return true;
}

bool Converts(Convert convert) { return convert == Convert::Yes && IsSettingOn(SettingId::DoubleByteInUse); }
bool HostIsShifted() { return hostConverter && hostConverter->Shifted(); }

bool EnqueueForHost(Channel& channel, std::string_view bytes, Convert convert) {
  if (!IsSettingOn(SettingId::Online) || bytes.empty()) return true;
  if (!Converts(convert)) {
    if (HostIsShifted() && !MakeRoom(channel, kRoomForShift)) return false;
    if (HostIsShifted()) hostConverter->ShiftBack(channel.buffer);
    return Enqueue(channel, bytes);
  }
  if (!hostConverter) {
    hostConverter.emplace(HostConversion(filk::Direction::ToHost));
    hostConverter->SetGlyphCodes(&DownloadedGlyphCodes());
  }
  for (const char byte : bytes) {
    if (!MakeRoom(channel, kRoomForCharacter)) return false;
    hostConverter->Convert({&byte, 1}, channel.buffer);
  }
  return true;
}

size_t ReadBuffered(Channel& channel, std::span<char> wanted) {
  size_t delivered = 0;
  while (delivered < wanted.size()) {
    if (channel.buffer.empty()) {
      channel.buffer.resize(channel.capacity);
      channel.buffer.resize(ChannelFileRead(*channel.file, channel.buffer));
      if (channel.buffer.empty()) break;
    }
    const size_t count = channel.buffer.copy(&wanted[delivered], wanted.size() - delivered);
    channel.buffer.erase(0, count);
    delivered += count;
  }
  return delivered;
}

}  // namespace

FileDialogTexts& PendingDialogTexts() {
  static FileDialogTexts texts;
  return texts;
}

bool OpenChannel(int number, ChannelKind kind, ChannelMode mode, OpenFlags flags, const std::string& name,
                 const std::string& folder) {
  FileDialogTexts texts = std::exchange(PendingDialogTexts(), {});
  if (!IsChannelNumber(number)) return false;
  CloseChannel(number);
  Channel channel{.kind = kind, .mode = mode, .capacity = flags.Has(OpenFlag::Buffered) ? BufferSize(kind, mode) : 0};
  // The older settings loader's buffer is a fixed block of the session, which no other size can replace.
  if (number == kOlderSettingsChannel && channel.capacity != 0 && channel.capacity != kFileBuffer) return false;
  // Out of memory for the ring or the file record fails this open only.
  try {
    channel.buffer.reserve(channel.capacity);
    if (kind >= ChannelKind::TextFile) {
      const FileSubtype subtype{base::ToNumber(kind) - base::ToNumber(ChannelKind::TextFile)};
      channel.file = std::make_unique<ChannelFile>(ChannelFile{
          {name, subtype, DispositionOf(flags), {}, std::move(texts)}, number, flags, mode != ChannelMode::Input});
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (channel.file) {
    if (!OpenChannelFile(*channel.file, folder)) return false;
    channel.file->endOfFile = channel.file->count == 0;
  }
  channels[number] = std::move(channel);
  return true;
}

bool CloseChannel(int number) {
  if (!IsChannelOpen(number)) return true;
  FlushChannel(number, true);
  const Channel channel = std::exchange(channels[number], {});
  if (channel.kind == ChannelKind::Host) DestroySessionConnection();
  return (!channel.file || CloseChannelFile(*channel.file)) && channel.good;
}

bool ChannelWrite(int number, std::string_view bytes, Convert convert) {
  Channel* channel = OpenIn(number, ChannelMode::Output, kWriteWhileClosed, kWriteToInput);
  if (!channel) return false;
  if (channel->kind == ChannelKind::Null) return channel->good;
  if (channel->kind == ChannelKind::Host) return EnqueueForHost(*channel, bytes, convert);
  const bool direct = channel->file && (channel->capacity == 0 || IsSettingOn(SettingId::FlushOutput));
  return direct ? Flush(*channel, true) && WriteFile(*channel, bytes) : Enqueue(*channel, bytes);
}

bool ChannelWriteFlush(int number, std::string_view bytes, Convert convert) {
  Channel* channel = OpenIn(number, ChannelMode::Output, kWriteWhileClosed, kWriteToInput);
  if (!channel) return false;
  const bool toHost = channel->kind == ChannelKind::Host;
  if (toHost && IsSettingOn(SettingId::TransmitStopped)) {
    ChannelWrite(number, bytes, convert);
    return channel->buffer.empty();
  }
  if (!Flush(*channel, true)) return false;
  if (channel->file) return WriteFile(*channel, bytes);
  if (!toHost) return ChannelWrite(number, bytes);
  if (Converts(convert) || HostIsShifted()) return ChannelWrite(number, bytes, convert) && Flush(*channel);
  TransmitToHost(bytes);
  return true;
}

size_t ChannelRead(int number, std::span<char> buffer) {
  Channel* channel = OpenIn(number, ChannelMode::Input, kReadWhileClosed, kReadFromOutput);
  if (!channel || channel->kind == ChannelKind::Null) return 0;
  if (!channel->file) {
    channel->good = false;
    ReportError(kReadWithoutFile);
    return 0;
  }
  const size_t count = channel->capacity ? ReadBuffered(*channel, buffer) : ChannelFileRead(*channel->file, buffer);
  channel->good &= count == buffer.size();
  channel->file->endOfFile = channel->file->endOfData && channel->buffer.empty();
  return count;
}

bool FlushChannel(int number, bool final) {
  if (!IsChannelNumber(number) || channels[number].mode != ChannelMode::Output) return true;
  Channel& channel = channels[number];
  if (!channel.buffer.empty() && !(final && channel.kind == ChannelKind::Host)) Flush(channel, final);
  if (final) channel.buffer.clear();
  return channel.buffer.empty();
}

void FlushAllChannels() {
  for (int number = 0; number < kChannelCount; ++number) FlushChannel(number);
}

bool IsChannelOpen(int number) { return IsChannelNumber(number) && channels[number].mode != ChannelMode::Closed; }

ChannelFile* ChannelFileRecord(int number) { return IsChannelOpen(number) ? channels[number].file.get() : nullptr; }

void EnableChannelTranslation(bool on) {
  for (Channel& channel : channels) {
    const ChannelFile* file = channel.file.get();
    if (!file || !file->flags.Has(OpenFlag::Translate) || file->subtype != FileSubtype::Text) continue;
    if (file->writing) Flush(channel, true);
    channel.file->file->EnableConversion(on);
  }
}

void HostChannelSendConverted(char byte) {
  if (IsSettingOn(SettingId::Online)) ChannelWriteFlush(kHostChannel, {&byte, 1}, Convert::Yes);
}

void InitDbcsShiftSequences() { hostConverter.reset(); }

}  // namespace terminal
