// Echo (RFC 862), discard (RFC 863) and the character generator (RFC 864).
#include <string>

#include "inetd/companions/vqsimple/connection.h"

namespace inetd::simple {
namespace {

// One full turn of the pattern: each line starts one printable character later than the last.
std::string CharacterPattern() {
  constexpr int kPrintable = 95;
  constexpr int kLineLength = 72;
  std::string pattern;
  for (int line = 0; line < kPrintable; ++line) {
    for (int column = 0; column < kLineLength; ++column)
      pattern += static_cast<char>(' ' + (line + column) % kPrintable);
    pattern += "\r\n";
  }
  return pattern;
}

// Keeps the socket until the server stops, so that no datagram waits for the daemon to take the socket back.
void ServeDatagrams(void* block, bool echo) {
  constexpr size_t kLargestDatagram = 65535;
  const Connection connection{block};
  std::string datagram(kLargestDatagram, '\0');
  while (connection.WaitUntilReady(Connection::Direction::Read)) {
    sockaddr sender;
    int senderSize = sizeof sender;
    const int size = recvfrom(connection.Socket(), datagram.data(), kLargestDatagram, 0, &sender, &senderSize);
    if (size >= 0 && echo) sendto(connection.Socket(), datagram.data(), size, 0, &sender, senderSize);
  }
}

}  // namespace

// These servers never stop by themselves, and so have no use for the callback.
extern "C" void GetProgEntryPt(StoppedCallback*) {}

extern "C" CRITICAL_SECTION* GetCriticalSection() { return &LibraryLock(); }

extern "C" unsigned __stdcall TCPecho(void* block) {
  Connection connection{block};
  for (std::string_view bytes; !(bytes = connection.Receive()).empty() && connection.Send(bytes);) continue;
  return 0;
}

extern "C" unsigned __stdcall TCPDiscard(void* block) {
  Connection connection{block};
  while (!connection.Receive().empty()) continue;
  return 0;
}

extern "C" unsigned __stdcall TCPCharGen(void* block) {
  const Connection connection{block};
  const std::string pattern = CharacterPattern();
  while (connection.Send(pattern)) continue;
  return 0;
}

extern "C" unsigned __stdcall UDPEcho(void* block) {
  ServeDatagrams(block, /*echo=*/true);
  return 0;
}

extern "C" unsigned __stdcall UDPDiscard(void* block) {
  ServeDatagrams(block, /*echo=*/false);
  return 0;
}

}  // namespace inetd::simple
