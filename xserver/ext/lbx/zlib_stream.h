// The packets of a compressed proxy stream, "XC-ZLIB". Each packet has a 2-byte header: bit 7 of the first byte marks
// zlib data, its low 4 bits and the second byte give the payload length. A compressed packet carries what zlib makes of
// at most 270 bytes, ended by a partial flush, so that the peer can decode each packet as it arrives.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "base/bytes.h"

namespace xserver::lbx {

inline constexpr size_t kPacketInput = 270;        // bytes that one compressed packet carries at most
inline constexpr size_t kLargestPayload = 0x0FFF;  // and the longest payload of any packet
inline constexpr size_t kPacketHeader = 2;

class ZlibStream {
 public:
  // Null when zlib cannot start at that level.
  static std::unique_ptr<ZlibStream> Create(int level);
  ~ZlibStream();
  ZlibStream(const ZlibStream&) = delete;
  ZlibStream& operator=(const ZlibStream&) = delete;

  // Compresses the bytes and appends the packets that they complete.
  void Compress(base::ByteSpan bytes, base::ByteVector& out);
  // Appends the open compressed packet, if there is one.
  void EndPacket(base::ByteVector& out);
  // Appends the bytes as uncompressed packets, behind the open compressed one.
  void Plain(base::ByteSpan bytes, base::ByteVector& out);

  // Takes bytes as they came from the peer.
  void Feed(base::ByteSpan bytes);
  // Whether Read has something to give without another Feed.
  bool HasOutput() const;
  // Gives decoded bytes: as many as fit, 0 when no whole packet is there, -1 when the stream is corrupt.
  int Read(std::span<uint8_t> buffer);
  // For a stream that ends here: what has not been read yet, the decoded bytes first and then those that came from
  // the peer behind the last decoded packet, which the peer no longer frames.
  base::ByteVector TakeRest();

 private:
  struct Streams;
  explicit ZlibStream(std::unique_ptr<Streams> streams);
  bool DecodeNextPacket();

  std::unique_ptr<Streams> streams_;
  base::ByteVector open_;  // the compressed output of the open packet
  size_t openInput_ = 0;   // and how much input it holds
  base::ByteVector input_;
  size_t inputStart_ = 0;
  base::ByteVector decoded_;
  size_t decodedStart_ = 0;
  bool corrupt_ = false;
};

// The operations of a stream compressor, which the parser of its option sets. All but freeHandle take the socket of
// the proxy's connection; the compressor keeps its handle in a table by socket number.
struct LbxStreamOps {
  void* (*init)(int socket, int argument) = nullptr;  // the handle, or null
  int argument = 0;
  bool (*stuffInput)(int socket, base::ByteSpan bytes) = nullptr;  // raw bytes already read from the socket
  bool (*inputAvailable)(int socket) = nullptr;                    // whether read has more without the socket
  int (*flush)(int socket) = nullptr;  // writes what is buffered: the bytes still buffered, or -1
  int (*read)(int socket, std::span<uint8_t> buffer) = nullptr;                       // as a socket's read
  int (*writeVector)(int socket, std::span<const base::ByteSpan> buffers) = nullptr;  // the bytes taken, or -1
  void (*compressionOn)(int socket) = nullptr;
  void (*compressionOff)(int socket) = nullptr;  // data that are compressed already go as they are
  void (*freeHandle)(void* handle) = nullptr;

  bool Enabled() const { return init != nullptr; }
};

// The operations of "XC-ZLIB", at the level given as their argument.
LbxStreamOps ZlibStreamOps(int level);
// For a stream that ends while its connection goes on: what the socket's handle has not given yet. The output is
// ended first.
base::ByteVector ZlibTakeInput(int socket);
base::ByteVector ZlibTakeOutput(int socket);

}  // namespace xserver::lbx
