#include "xserver/ext/lbx/zlib_stream.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "xserver/core/connection/connection.h"
#include "xserver/core/transport/socket_errors.h"
#include "xserver/core/transport/transport.h"

namespace xserver::lbx {
namespace {

constexpr uint8_t kCompressedBit = 0x80;
constexpr uint8_t kHighLengthBits = 0x0F;
// Room for what zlib makes of one packet's input: the input twice over, which a stored block never reaches.
constexpr size_t kPacketOutput = 2 * kPacketInput;
constexpr char kZlibVersion[] = "1.0.4";
constexpr size_t kDrainChunk = 4096;

int WouldBlock() {
  SetTransLastError(SocketError::WouldBlock);
  return -1;
}

size_t PayloadLength(const uint8_t* header) {
  return static_cast<size_t>(header[0] & kHighLengthBits) << 8 | header[1];
}

// Fixed storage with the buffered bytes kept together; they move back to the start when the space behind runs short.
class LbxBuffer {
 public:
  explicit LbxBuffer(size_t size) : storage_(size) {}

  size_t Count() const { return count_; }
  uint8_t* Data() { return storage_.data() + data_; }
  const uint8_t* Data() const { return storage_.data() + data_; }

  // Reads from the socket once, unless `need` bytes are buffered already: 1 when they are there then, 0 at the end of
  // the stream, -1 on an error or when they are still short (would-block).
  int Fill(int socket, size_t need) {
    if (count_ >= need) return 1;
    if (storage_.size() - data_ < need) Compact();
    const int read = TransRead(socket, std::span(storage_).subspan(data_ + count_));
    if (read <= 0) return read;
    count_ += static_cast<size_t>(read);
    return count_ >= need ? 1 : WouldBlock();
  }

  // Takes what fits; gives the count taken.
  size_t Append(base::ByteSpan bytes) {
    if (Space() < bytes.size()) Compact();
    const size_t taken = std::min(Space(), bytes.size());
    std::copy_n(bytes.begin(), taken, storage_.begin() + static_cast<ptrdiff_t>(data_ + count_));
    count_ += taken;
    return taken;
  }

  void Consume(size_t n) {
    data_ += n;
    count_ -= n;
    if (count_ == 0) data_ = 0;
  }

  // The place of n free bytes behind the buffered ones, or null.
  uint8_t* Reserve(size_t n) {
    if (Space() < n) Compact();
    return Space() < n ? nullptr : storage_.data() + data_ + count_;
  }

  void Commit(size_t n) { count_ += n; }

 private:
  size_t Space() const { return storage_.size() - data_ - count_; }
  void Compact() {
    std::memmove(storage_.data(), Data(), count_);
    data_ = 0;
  }

  std::vector<uint8_t> storage_;
  size_t data_ = 0;
  size_t count_ = 0;
};

// The compressed stream of one proxy connection.
struct ZlibHandle {
  z_stream deflater{};
  z_stream inflater{};
  bool deflaterReady = false;
  bool inflaterReady = false;
  int socket = -1;
  LbxBuffer inBuffer{kInBufferSize};
  LbxBuffer outBuffer{kOutBufferSize};
  bool compressionOff = false;
  size_t packetInput = 0;          // input in the open compressed packet; 0 when none is open
  uint8_t* packetStart = nullptr;  // where its header goes in outBuffer
  // The uncompressed packet in progress: its payload bytes not yet written, and those of its header.
  size_t plainRemaining = 0;
  std::array<uint8_t, kPacketHeader> plainHeader{};
  size_t plainHeaderLeft = 0;
  // The packet being consumed lies at the start of inBuffer, header included: its end and the read position.
  size_t readPos = 0;
  size_t readEnd = 0;
  bool readCompressed = false;
  bool inflatePending = false;  // the inflater filled the caller's buffer and may hold more
  bool corrupt = false;
  base::ByteVector* divert = nullptr;

  ~ZlibHandle() {
    if (deflaterReady) deflateEnd(&deflater);
    if (inflaterReady) inflateEnd(&inflater);
  }
};

std::array<ZlibHandle*, kMaxSockets> handles{};

ZlibHandle* HandleOf(int socket) {
  ZlibHandle* handle = socket >= 0 && socket < kMaxSockets ? handles[static_cast<size_t>(socket)] : nullptr;
  if (!handle) SetTransLastError(SocketError::BadSocket);
  return handle;
}

int Send(ZlibHandle& handle, std::span<const std::span<const uint8_t>> buffers) {
  if (!handle.divert) return WriteVectorToSocket(handle.socket, buffers);
  size_t count = 0;
  for (const std::span<const uint8_t> buffer : buffers) {
    handle.divert->insert(handle.divert->end(), buffer.begin(), buffer.end());
    count += buffer.size();
  }
  return static_cast<int>(count);
}

// Closes the open compressed packet and writes the output buffer once: the bytes still buffered, or -1.
int Flush(ZlibHandle& handle) {
  if (handle.packetInput > 0) {
    z_stream& deflater = handle.deflater;
    deflater.next_in = nullptr;
    deflater.avail_in = 0;
    deflate(&deflater, Z_PARTIAL_FLUSH);
    const size_t length = kPacketOutput - deflater.avail_out;
    handle.packetStart[0] = static_cast<uint8_t>(kCompressedBit | length >> 8);
    handle.packetStart[1] = static_cast<uint8_t>(length & 0xFF);
    handle.outBuffer.Commit(kPacketHeader + length);
    handle.packetInput = 0;
  }
  LbxBuffer& out = handle.outBuffer;
  if (out.Count() == 0) return 0;
  const std::span<const uint8_t> buffers[] = {std::span<const uint8_t>(out.Data(), out.Count())};
  const int written = Send(handle, buffers);
  if (written < 0) return -1;
  if (written == 0) return WouldBlock();
  out.Consume(static_cast<size_t>(written));
  return static_cast<int>(out.Count());
}

// Uncompressed packets never overtake compressed ones, and each continues where the socket stopped taking it.
int PlainWrite(ZlibHandle& handle, base::ByteSpan bytes) {
  if (const int held = Flush(handle); held != 0) return held < 0 ? held : WouldBlock();
  size_t taken = 0;
  while (taken < bytes.size()) {
    if (handle.plainRemaining == 0) {
      const size_t length = std::min(bytes.size() - taken, kLargestPayload);
      handle.plainHeader = {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)};
      handle.plainHeaderLeft = kPacketHeader;
      handle.plainRemaining = length;
    }
    const std::span<const uint8_t> buffers[] = {std::span(handle.plainHeader).last(handle.plainHeaderLeft),
                                                bytes.subspan(taken, handle.plainRemaining)};
    const int written = Send(handle, buffers);
    if (written < 0) break;
    const size_t header = std::min(static_cast<size_t>(written), handle.plainHeaderLeft);
    handle.plainHeaderLeft -= header;
    handle.plainRemaining -= static_cast<size_t>(written) - header;
    taken += static_cast<size_t>(written) - header;
    if (handle.plainRemaining > 0) break;
  }
  // What the socket would not take is taken on the next call; a header alone takes none of the caller's bytes.
  if (taken > 0) return static_cast<int>(taken);
  return IsWouldBlock(TransLastError()) || handle.plainRemaining > 0 ? WouldBlock() : -1;
}

int ZlibWrite(ZlibHandle& handle, base::ByteSpan bytes) {
  if (handle.compressionOff) return PlainWrite(handle, bytes);
  z_stream& deflater = handle.deflater;
  size_t taken = 0;
  while (taken < bytes.size()) {
    if (handle.packetInput == 0) {
      uint8_t* area = handle.outBuffer.Reserve(kPacketHeader + kPacketOutput);
      if (!area) return taken > 0 ? static_cast<int>(taken) : WouldBlock();
      handle.packetStart = area;
      deflater.next_out = area + kPacketHeader;
      deflater.avail_out = static_cast<uInt>(kPacketOutput);
    }
    const size_t count = std::min(kPacketInput - handle.packetInput, bytes.size() - taken);
    deflater.next_in = const_cast<Bytef*>(bytes.data() + taken);
    deflater.avail_in = static_cast<uInt>(count);
    deflate(&deflater, Z_NO_FLUSH);
    handle.packetInput += count;
    taken += count;
    if (handle.packetInput == kPacketInput && Flush(handle) < 0) return static_cast<int>(taken);
  }
  return static_cast<int>(taken);
}

// Inflates from the current packet into the buffer: the bytes produced.
size_t Inflate(ZlibHandle& handle, std::span<uint8_t> buffer) {
  z_stream& inflater = handle.inflater;
  inflater.next_in = handle.inBuffer.Data() + handle.readPos;
  inflater.avail_in = static_cast<uInt>(handle.readEnd - handle.readPos);
  inflater.next_out = buffer.data();
  inflater.avail_out = static_cast<uInt>(buffer.size());
  const int result = inflate(&inflater, Z_PARTIAL_FLUSH);
  const size_t consumed = handle.readEnd - handle.readPos - inflater.avail_in;
  const size_t produced = buffer.size() - inflater.avail_out;
  handle.readPos += consumed;
  handle.inflatePending = inflater.avail_out == 0;
  // The stream never ends while the proxy lives, so an end is as wrong as bad data; so is input that goes nowhere.
  if ((result != Z_OK && result != Z_BUF_ERROR) ||
      (produced == 0 && consumed == 0 && !handle.inflatePending && handle.readPos < handle.readEnd)) {
    handle.corrupt = true;
  }
  return produced;
}

// Drops the finished packet and makes the next one current: 1, or what the socket answered.
int NextPacket(ZlibHandle& handle) {
  LbxBuffer& in = handle.inBuffer;
  in.Consume(handle.readEnd);
  handle.readPos = handle.readEnd = 0;
  if (const int result = in.Fill(handle.socket, kPacketHeader); result <= 0) return result;
  // Bits 4-6 are not looked at.
  const size_t length = PayloadLength(in.Data());
  if (const int result = in.Fill(handle.socket, kPacketHeader + length); result <= 0) return result;
  handle.readCompressed = (in.Data()[0] & kCompressedBit) != 0;
  handle.readPos = kPacketHeader;
  handle.readEnd = kPacketHeader + length;
  return 1;
}

void* ZlibInit(int socket, int level) {
  if (socket < 0 || socket >= kMaxSockets) return nullptr;
  // The handle's buffers are made with it; without room for them there is no stream.
  std::unique_ptr<ZlibHandle> handle;
  try {
    handle = std::make_unique<ZlibHandle>();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  handle->socket = socket;
  // The version that the stream's form was fixed with; zlib takes any 1.x text, with the size of its own stream.
  handle->deflaterReady = deflateInit_(&handle->deflater, level, kZlibVersion, sizeof(z_stream)) == Z_OK;
  handle->inflaterReady = inflateInit_(&handle->inflater, kZlibVersion, sizeof(z_stream)) == Z_OK;
  if (!handle->deflaterReady || !handle->inflaterReady) return nullptr;
  handles[static_cast<size_t>(socket)] = handle.get();
  return handle.release();
}

bool ZlibStuffInput(int socket, base::ByteSpan bytes) {
  ZlibHandle* handle = HandleOf(socket);
  return handle && handle->inBuffer.Append(bytes) == bytes.size();
}

bool ZlibInputAvailable(int socket) {
  const ZlibHandle* handle = HandleOf(socket);
  if (!handle) return false;
  if (handle->inflatePending || handle->readPos < handle->readEnd || handle->corrupt) return true;
  const size_t buffered = handle->inBuffer.Count() - handle->readEnd;
  const uint8_t* next = handle->inBuffer.Data() + handle->readEnd;
  return buffered >= kPacketHeader && buffered >= kPacketHeader + PayloadLength(next);
}

int ZlibRead(int socket, std::span<uint8_t> buffer) {
  ZlibHandle* handle = HandleOf(socket);
  if (!handle) return -1;
  size_t produced = 0;
  int failure = 0;
  while (produced < buffer.size() && !handle->corrupt) {
    if (!handle->inflatePending && handle->readPos == handle->readEnd) {
      failure = NextPacket(*handle);
      if (failure <= 0) break;
    }
    const std::span<uint8_t> rest = buffer.subspan(produced);
    if (handle->readCompressed) {
      produced += Inflate(*handle, rest);
    } else {
      const size_t count = std::min(rest.size(), handle->readEnd - handle->readPos);
      std::copy_n(handle->inBuffer.Data() + handle->readPos, count, rest.begin());
      handle->readPos += count;
      produced += count;
    }
  }
  if (produced > 0) return static_cast<int>(produced);
  return handle->corrupt ? 0 : failure;  // a corrupt stream ends as the connection does
}

int ZlibWriteVector(int socket, std::span<const base::ByteSpan> buffers) {
  ZlibHandle* handle = HandleOf(socket);
  if (!handle) return -1;
  size_t taken = 0;
  for (const base::ByteSpan buffer : buffers) {
    const int written = ZlibWrite(*handle, buffer);
    if (written < 0) return taken > 0 ? static_cast<int>(taken) : written;
    taken += static_cast<size_t>(written);
    if (static_cast<size_t>(written) < buffer.size()) break;
  }
  return static_cast<int>(taken);
}

int ZlibFlush(int socket) {
  ZlibHandle* handle = HandleOf(socket);
  return handle ? Flush(*handle) : -1;
}

void ZlibCompressionOn(int socket) {
  if (ZlibHandle* handle = HandleOf(socket)) handle->compressionOff = false;
}

void ZlibCompressionOff(int socket) {
  if (ZlibHandle* handle = HandleOf(socket)) handle->compressionOff = true;
}

void ZlibFreeHandle(void* opaque) {
  auto* handle = static_cast<ZlibHandle*>(opaque);
  if (!handle) return;
  if (handles[static_cast<size_t>(handle->socket)] == handle) handles[static_cast<size_t>(handle->socket)] = nullptr;
  delete handle;
}

}  // namespace

LbxStreamOps ZlibStreamOps(int level) {
  return {.init = &ZlibInit,
          .argument = level,
          .stuffInput = &ZlibStuffInput,
          .inputAvailable = &ZlibInputAvailable,
          .flush = &ZlibFlush,
          .read = &ZlibRead,
          .writeVector = &ZlibWriteVector,
          .compressionOn = &ZlibCompressionOn,
          .compressionOff = &ZlibCompressionOff,
          .freeHandle = &ZlibFreeHandle};
}

base::ByteVector ZlibTakeInput(int socket) {
  ZlibHandle* handle = HandleOf(socket);
  if (!handle) return {};
  base::ByteVector rest;
  if (handle->readCompressed) {
    while (!handle->corrupt && (handle->inflatePending || handle->readPos < handle->readEnd)) {
      const size_t used = rest.size();
      rest.resize(used + kDrainChunk);
      rest.resize(used + Inflate(*handle, std::span(rest).subspan(used)));
    }
  } else {
    rest.insert(rest.end(), handle->inBuffer.Data() + handle->readPos, handle->inBuffer.Data() + handle->readEnd);
  }
  LbxBuffer& in = handle->inBuffer;
  rest.insert(rest.end(), in.Data() + handle->readEnd, in.Data() + in.Count());
  in.Consume(in.Count());
  handle->readPos = handle->readEnd = 0;
  handle->inflatePending = false;
  return rest;
}

void ZlibDivertOutput(int socket, base::ByteVector* sink) {
  if (ZlibHandle* handle = HandleOf(socket)) handle->divert = sink;
}

}  // namespace xserver::lbx
