#include "xserver/ext/lbx/zlib_stream.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "xserver/core/connection/connection.h"
#include "xserver/core/transport/socket_errors.h"
#include "xserver/core/transport/transport.h"

namespace xserver::lbx {
namespace {

constexpr uint8_t kCompressedBit = 0x80;
constexpr uint8_t kHighLengthBits = 0x0F;
constexpr size_t kInflateChunk = 4096;
constexpr char kZlibVersion[] = "1.0.4";

void PutHeader(base::ByteVector& out, bool compressed, size_t length) {
  out.push_back(static_cast<uint8_t>((compressed ? kCompressedBit : 0) | length >> 8));
  out.push_back(static_cast<uint8_t>(length & 0xFF));
}

}  // namespace

struct ZlibStream::Streams {
  z_stream deflater{};
  z_stream inflater{};
  bool deflating = false;
  bool inflating = false;

  ~Streams() {
    if (deflating) deflateEnd(&deflater);
    if (inflating) inflateEnd(&inflater);
  }
};

std::unique_ptr<ZlibStream> ZlibStream::Create(int level) {
  auto streams = std::make_unique<Streams>();
  // The version that the stream's form was fixed with; zlib takes any 1.x text, with the size of its own stream.
  streams->deflating = deflateInit_(&streams->deflater, level, kZlibVersion, sizeof(z_stream)) == Z_OK;
  streams->inflating = inflateInit_(&streams->inflater, kZlibVersion, sizeof(z_stream)) == Z_OK;
  if (!streams->deflating || !streams->inflating) return nullptr;
  return std::unique_ptr<ZlibStream>(new ZlibStream(std::move(streams)));
}

ZlibStream::ZlibStream(std::unique_ptr<Streams> streams) : streams_(std::move(streams)) {}

ZlibStream::~ZlibStream() = default;

void ZlibStream::Compress(base::ByteSpan bytes, base::ByteVector& out) {
  z_stream& deflater = streams_->deflater;
  while (!bytes.empty()) {
    const size_t taken = std::min(kPacketInput - openInput_, bytes.size());
    deflater.next_in = const_cast<Bytef*>(bytes.data());
    deflater.avail_in = static_cast<uInt>(taken);
    // Without a flush zlib takes all the input into its window and writes little; room grows as it asks.
    while (deflater.avail_in > 0) {
      const size_t used = open_.size();
      open_.resize(used + kPacketInput);
      deflater.next_out = open_.data() + used;
      deflater.avail_out = static_cast<uInt>(kPacketInput);
      deflate(&deflater, Z_NO_FLUSH);
      open_.resize(open_.size() - deflater.avail_out);
    }
    openInput_ += taken;
    bytes = bytes.subspan(taken);
    if (openInput_ == kPacketInput) EndPacket(out);
  }
}

void ZlibStream::EndPacket(base::ByteVector& out) {
  if (openInput_ == 0) return;
  z_stream& deflater = streams_->deflater;
  deflater.avail_in = 0;
  do {
    const size_t used = open_.size();
    open_.resize(used + kPacketInput);
    deflater.next_out = open_.data() + used;
    deflater.avail_out = static_cast<uInt>(kPacketInput);
    deflate(&deflater, Z_PARTIAL_FLUSH);
    open_.resize(open_.size() - deflater.avail_out);
  } while (deflater.avail_out == 0);
  // 270 bytes never grow past the payload limit; a stored block costs only a few bytes more.
  PutHeader(out, true, open_.size());
  out.insert(out.end(), open_.begin(), open_.end());
  open_.clear();
  openInput_ = 0;
}

void ZlibStream::Plain(base::ByteSpan bytes, base::ByteVector& out) {
  EndPacket(out);
  while (!bytes.empty()) {
    const size_t length = std::min(bytes.size(), kLargestPayload);
    PutHeader(out, false, length);
    out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length));
    bytes = bytes.subspan(length);
  }
}

void ZlibStream::Feed(base::ByteSpan bytes) {
  input_.erase(input_.begin(), input_.begin() + static_cast<ptrdiff_t>(inputStart_));
  inputStart_ = 0;
  input_.insert(input_.end(), bytes.begin(), bytes.end());
}

bool ZlibStream::HasOutput() const {
  if (decodedStart_ < decoded_.size() || corrupt_) return true;
  const size_t buffered = input_.size() - inputStart_;
  if (buffered < kPacketHeader) return false;
  const size_t length = (input_[inputStart_] & kHighLengthBits) << 8 | input_[inputStart_ + 1];
  return buffered >= kPacketHeader + length;
}

bool ZlibStream::DecodeNextPacket() {
  const size_t buffered = input_.size() - inputStart_;
  if (buffered < kPacketHeader) return false;
  const uint8_t first = input_[inputStart_];
  // Bits 4-6 are not looked at.
  const size_t length = (first & kHighLengthBits) << 8 | input_[inputStart_ + 1];
  if (buffered < kPacketHeader + length) return false;
  const uint8_t* payload = input_.data() + inputStart_ + kPacketHeader;
  inputStart_ += kPacketHeader + length;
  decoded_.erase(decoded_.begin(), decoded_.begin() + static_cast<ptrdiff_t>(decodedStart_));
  decodedStart_ = 0;
  if (!(first & kCompressedBit)) {
    decoded_.insert(decoded_.end(), payload, payload + length);
    return true;
  }
  z_stream& inflater = streams_->inflater;
  inflater.next_in = const_cast<Bytef*>(payload);
  inflater.avail_in = static_cast<uInt>(length);
  do {
    const size_t used = decoded_.size();
    decoded_.resize(used + kInflateChunk);
    inflater.next_out = decoded_.data() + used;
    inflater.avail_out = static_cast<uInt>(kInflateChunk);
    const int result = inflate(&inflater, Z_PARTIAL_FLUSH);
    decoded_.resize(decoded_.size() - inflater.avail_out);
    // The stream never ends while the proxy lives, so an end is as wrong as bad data.
    if (result != Z_OK && result != Z_BUF_ERROR) {
      corrupt_ = true;
      return false;
    }
    if (result == Z_BUF_ERROR && inflater.avail_out != 0) break;
  } while (inflater.avail_in > 0 || inflater.avail_out == 0);
  return true;
}

int ZlibStream::Read(std::span<uint8_t> buffer) {
  while (decodedStart_ == decoded_.size() && !corrupt_ && DecodeNextPacket()) {
  }
  if (corrupt_) return -1;
  const size_t count = std::min(buffer.size(), decoded_.size() - decodedStart_);
  std::copy_n(decoded_.begin() + static_cast<ptrdiff_t>(decodedStart_), count, buffer.begin());
  decodedStart_ += count;
  return static_cast<int>(count);
}

namespace {

constexpr size_t kRawReadSize = 8192;

// The compressed stream of one proxy connection, with the packets that the socket has not taken yet.
struct ZlibHandle {
  int socket = -1;
  std::unique_ptr<ZlibStream> stream;
  base::ByteVector output;
  size_t outputSent = 0;
  bool compressionOff = false;
};

std::array<ZlibHandle*, kMaxSockets> handles{};

ZlibHandle* HandleOf(int socket) {
  ZlibHandle* handle = socket >= 0 && socket < kMaxSockets ? handles[static_cast<size_t>(socket)] : nullptr;
  if (!handle) SetTransLastError(SocketError::BadSocket);
  return handle;
}

void* ZlibInit(int socket, int level) {
  if (socket < 0 || socket >= kMaxSockets) return nullptr;
  std::unique_ptr<ZlibStream> stream = ZlibStream::Create(level);
  if (!stream) return nullptr;
  auto* handle = new (std::nothrow) ZlibHandle{.socket = socket, .stream = std::move(stream)};
  if (handle) handles[static_cast<size_t>(socket)] = handle;
  return handle;
}

bool ZlibStuffInput(int socket, base::ByteSpan bytes) {
  ZlibHandle* handle = HandleOf(socket);
  if (!handle) return false;
  handle->stream->Feed(bytes);
  return true;
}

bool ZlibInputAvailable(int socket) {
  const ZlibHandle* handle = HandleOf(socket);
  return handle && handle->stream->HasOutput();
}

int ZlibRead(int socket, std::span<uint8_t> buffer) {
  ZlibHandle* handle = HandleOf(socket);
  if (!handle) return -1;
  if (!handle->stream->HasOutput()) {
    std::array<uint8_t, kRawReadSize> raw;
    const int count = TransRead(socket, raw);
    if (count <= 0) return count;
    handle->stream->Feed(std::span(raw).first(static_cast<size_t>(count)));
  }
  const int count = handle->stream->Read(buffer);
  if (count < 0) return 0;  // a corrupt stream ends as the connection does
  if (count > 0) return count;
  SetTransLastError(SocketError::WouldBlock);
  return -1;
}

int ZlibWriteVector(int socket, std::span<const base::ByteSpan> buffers) {
  ZlibHandle* handle = HandleOf(socket);
  if (!handle) return -1;
  size_t taken = 0;
  for (const base::ByteSpan buffer : buffers) {
    if (handle->compressionOff)
      handle->stream->Plain(buffer, handle->output);
    else
      handle->stream->Compress(buffer, handle->output);
    taken += buffer.size();
  }
  return static_cast<int>(taken);
}

int ZlibFlush(int socket) {
  ZlibHandle* handle = HandleOf(socket);
  if (!handle) return -1;
  handle->stream->EndPacket(handle->output);
  const std::span<const uint8_t> unsent = std::span(handle->output).subspan(handle->outputSent);
  if (unsent.empty()) return 0;
  const std::span<const uint8_t> buffers[] = {unsent};
  const int written = WriteVectorToSocket(socket, buffers);
  if (written < 0) return -1;
  handle->outputSent += static_cast<size_t>(written);
  if (handle->outputSent == handle->output.size()) {
    handle->output.clear();
    handle->outputSent = 0;
  }
  return static_cast<int>(handle->output.size() - handle->outputSent);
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
  return handle ? handle->stream->TakeRest() : base::ByteVector{};
}

base::ByteVector ZlibTakeOutput(int socket) {
  ZlibHandle* handle = HandleOf(socket);
  if (!handle) return {};
  handle->stream->EndPacket(handle->output);
  base::ByteVector unsent(handle->output.begin() + static_cast<ptrdiff_t>(handle->outputSent), handle->output.end());
  handle->output.clear();
  handle->outputSent = 0;
  return unsent;
}

base::ByteVector ZlibStream::TakeRest() {
  base::ByteVector rest(decoded_.begin() + static_cast<ptrdiff_t>(decodedStart_), decoded_.end());
  rest.insert(rest.end(), input_.begin() + static_cast<ptrdiff_t>(inputStart_), input_.end());
  decoded_.clear();
  decodedStart_ = 0;
  input_.clear();
  inputStart_ = 0;
  return rest;
}

}  // namespace xserver::lbx
