// The packets of a compressed proxy stream, "XC-ZLIB". Each packet has a 2-byte header: bit 7 of the first byte marks
// zlib data, its low 4 bits and the second byte give the payload length. A compressed packet carries what zlib makes of
// at most 270 bytes, ended by a partial flush, so that the peer can decode each packet as it arrives. The compressor
// works in two fixed buffers and reads and writes the socket without blocking: a full output buffer or a packet that
// has not arrived whole answers would-block, and the call may be repeated.
#pragma once

#include <span>

#include "base/bytes.h"

namespace xserver::lbx {

inline constexpr size_t kPacketInput = 270;        // bytes that one compressed packet carries at most
inline constexpr size_t kLargestPayload = 0x0FFF;  // and the longest payload of any packet
inline constexpr size_t kPacketHeader = 2;
inline constexpr size_t kInBufferSize = 8192;
inline constexpr size_t kOutBufferSize = 4096;

// The operations of a stream compressor, which the parser of its option sets. All but freeHandle take the socket of
// the proxy's connection; the compressor keeps its handle in a table by socket number.
struct LbxStreamOps {
  void* (*init)(int socket, int argument) = nullptr;  // the handle, or null
  int argument = 0;
  bool (*stuffInput)(int socket, base::ByteSpan bytes) = nullptr;  // raw bytes already read: whether all fitted
  bool (*inputAvailable)(int socket) = nullptr;                    // whether read has more without the socket
  int (*flush)(int socket) = nullptr;  // writes what is buffered: the bytes still buffered, or -1
  int (*read)(int socket, std::span<uint8_t> buffer) = nullptr;  // as a socket's read
  // The bytes taken, which may be fewer than given, or -1 as a socket's write.
  int (*writeVector)(int socket, std::span<const base::ByteSpan> buffers) = nullptr;
  void (*compressionOn)(int socket) = nullptr;
  void (*compressionOff)(int socket) = nullptr;  // data that are compressed already go as they are
  void (*freeHandle)(void* handle) = nullptr;

  bool Enabled() const { return init != nullptr; }
};

// The operations of "XC-ZLIB", at the level given as their argument.
LbxStreamOps ZlibStreamOps(int level);

// For a stream that ends while its connection goes on: what the socket's handle has not given yet, the decoded bytes
// first and then those that came from the peer behind the last decoded packet, which the peer no longer frames.
base::ByteVector ZlibTakeInput(int socket);
// While a sink is set, what the handle would write to the socket is appended to it, and every write succeeds whole.
// Null sends to the socket again.
void ZlibDivertOutput(int socket, base::ByteVector* sink);

}  // namespace xserver::lbx
