// unxpeer2 [-8 | -x]: sends or receives one file for the terminal emulator, which starts it and names the file.
//   -8  the line carries all eight bits, so packets need no escapes
//   -x  prompt with XON, for a terminal whose host trigger character is XON

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/scope_guard.h"
#include "base/text.h"
#include "terminal/companions/peer_protocol/payload.h"
#include "terminal/companions/unxpeer2/packet_link.h"

namespace terminal::peer {
namespace {

constexpr std::string_view kProgramVersion = "2.00";
constexpr uint16_t kStatusFailed = 1;
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kNewFileMode = 0666;

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

struct Request {
  uint16_t recordSize = 0;
  uint32_t size = 0;
  bool upload = false;
  std::string name;
  PayloadFormat format;
  size_t frameSize = kDefaultFrame;
};

Packet StatusPacket(PacketType type, uint16_t status, const char* message, uint16_t recordSize = 0, uint32_t size = 0) {
  base::ByteWriter body{base::ByteOrder::Big};
  body.U16(status).FixedText(message, kMessageField);
  if (type == PacketType::HeaderReply) body.U16(recordSize).U32(size);
  return Packet::Of(type, std::string{base::AsText(body.View())});
}

bool Report(PacketLink& link, PacketType type, const char* message = std::strerror(errno)) {
  link.Send(StatusPacket(type, kStatusFailed, message));
  return false;
}

std::optional<Request> ReadRequest(PacketLink& link) {
  Request request;
  std::optional<Packet> packet;
  while ((packet = link.Receive()) && packet->packetClass == PacketClass::Init) {
    request.frameSize = std::clamp(packet->typeField - kFrameOverhead, kSmallestFrame, kLargestFrame);
  }
  if (!packet) return std::nullopt;
  base::ByteReader in{base::AsBytes(packet->body), base::ByteOrder::Big};
  request.recordSize = in.U16();
  request.size = in.U32();
  request.format = {.ascii = in.U8() == kAsciiMethod, .eightBitText = true, .compression = true};
  request.upload = in.U8() != 0;
  request.name = in.FixedText(kHostNameField);
  if (in && packet->Is(PacketType::FileHeader)) return request;
  Report(link, PacketType::HostError, "A file header was expected");
  return std::nullopt;
}

bool SendFile(PacketLink& link, const Request& request) {
  const File file{std::fopen(request.name.c_str(), "rb"), std::fclose};
  struct stat status;
  if (!file || fstat(fileno(file.get()), &status) != 0) return Report(link, PacketType::HeaderReply);
  if (!link.Send(StatusPacket(PacketType::HeaderReply, kStatusGood, "", request.recordSize, status.st_size)))
    return false;

  PayloadEncoder encoder{request.format};
  std::string unsent;
  for (bool more = true; more || !unsent.empty();) {
    if (more && unsent.size() < request.frameSize) {
      char block[kLargestFrame];
      const std::string_view bytes{block, std::fread(block, 1, sizeof block, file.get())};
      if (std::ferror(file.get())) return Report(link, PacketType::HostError);
      encoder.Encode(request.format.ascii ? base::ReplaceAll(bytes, "\n", "\r\n") : bytes, unsent);
      more = !bytes.empty();
      if (!more) encoder.Flush(unsent);
    } else {
      if (!link.Send(Packet::OfData(unsent.substr(0, request.frameSize)))) return false;
      unsent.erase(0, request.frameSize);
    }
  }
  return link.Send(Packet::Of(PacketType::EndOfFile));
}

// True when the end of the file has come.
bool ReceiveData(PacketLink& link, const Request& request, FILE* file) {
  PayloadDecoder decoder{request.format};
  while (const std::optional<Packet> packet = link.Receive()) {
    if (packet->Is(PacketType::EndOfFile)) return true;
    const auto payload = packet->Payload();
    if (!packet->Is(PacketType::Data) || !payload) return Report(link, PacketType::HostError, "Data was expected");
    std::string bytes;
    decoder.Decode(*payload, bytes);
    if (request.format.ascii) bytes = base::ReplaceAll(bytes, "\r\n", "\n");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
  }
  return false;
}

mode_t ModeForNewFile() {
  const mode_t mask = umask(0);
  umask(mask);
  return kNewFileMode & ~mask;
}

// The data goes into a temporary file, so that a file of that name outlives a transfer that fails.
bool ReceiveFile(PacketLink& link, const Request& request) {
  struct stat existing;
  const bool exists = stat(request.name.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) return Report(link, PacketType::HeaderReply, "Not a plain file");
  if (exists && access(request.name.c_str(), W_OK) != 0) return Report(link, PacketType::HeaderReply);
  std::string temporary = request.name + ".XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) return Report(link, PacketType::HeaderReply);
  const base::ScopeExit removal{[&] { unlink(temporary.c_str()); }};
  const File file{fdopen(descriptor, "wb"), std::fclose};
  fchmod(descriptor, exists ? existing.st_mode & kPermissionBits : ModeForNewFile());

  const uint16_t status = exists ? kStatusFileExists : kStatusGood;
  if (!link.Send(StatusPacket(PacketType::HeaderReply, status, "", request.recordSize))) return false;
  if (!ReceiveData(link, request, file.get())) return false;
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) return Report(link, PacketType::FinalStatus);
  if (!request.format.ascii && static_cast<uint32_t>(ftello(file.get())) != request.size) {
    return Report(link, PacketType::FinalStatus, "The file arrived with the wrong size");
  }
  if (std::rename(temporary.c_str(), request.name.c_str()) != 0) return Report(link, PacketType::FinalStatus);
  return link.Send(StatusPacket(PacketType::FinalStatus, kStatusGood, ""));
}

bool Serve(PacketLink& link) {
  const std::string version = std::string{kProtocolVersion} + ' ' + std::string{kProgramVersion};
  if (!link.Send(Packet::Of(PacketType::Version, version + kEightBitTextOption + kCompressionOption))) return false;
  const std::optional<Request> request = ReadRequest(link);
  return request && (request->upload ? ReceiveFile(link, *request) : SendFile(link, *request));
}

}  // namespace
}  // namespace terminal::peer

int main(int argc, char** argv) {
  using namespace terminal::peer;
  const std::string_view option = argc > 1 ? argv[1] : "";
  if (argc > 2 || (!option.empty() && option != "-8" && option != "-x")) {
    std::fputs("usage: unxpeer2 [-8 | -x]\n", stderr);
    return 2;
  }
  PacketLink link{option == "-8" ? kEightBitStart : kSevenBitStart, option.empty() ? '\0' : kXon};
  const bool transferred = Serve(link);
  link.AwaitEnd();
  return transferred ? 0 : 1;
}
