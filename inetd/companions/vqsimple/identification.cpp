// The identification protocol (RFC 1413): tells a host whose connection to it is.
#include <winsock2.h>

#include <iphlpapi.h>

#include <algorithm>

#include "base/text.h"
#include "inetd/companions/vqsimple/connection.h"

namespace inetd::simple {
namespace {

// Only the host at the other end of a connection may ask about it.
bool IsConnectedTo(SOCKET asker, uint16_t localPort, uint16_t remotePort) {
  sockaddr_in peer{};
  int peerSize = sizeof peer;
  getpeername(asker, reinterpret_cast<sockaddr*>(&peer), &peerSize);

  DWORD size = sizeof(MIB_TCPTABLE);
  std::vector<char> storage;
  DWORD result;
  do {
    storage.resize(size);
    result = GetTcpTable(reinterpret_cast<MIB_TCPTABLE*>(storage.data()), &size, FALSE);
  } while (result == ERROR_INSUFFICIENT_BUFFER);
  if (result != NO_ERROR) return false;

  const auto* table = reinterpret_cast<const MIB_TCPTABLE*>(storage.data());
  return std::ranges::any_of(std::span{table->table, table->dwNumEntries}, [&](const MIB_TCPROW& row) {
    return row.dwState == MIB_TCP_STATE_ESTAB && row.dwRemoteAddr == peer.sin_addr.s_addr &&
           LOWORD(row.dwLocalPort) == htons(localPort) && LOWORD(row.dwRemotePort) == htons(remotePort);
  });
}

std::string Answer(SOCKET asker, std::string_view query) {
  const auto fields = base::Split(query, ',');
  const uint16_t local = base::ParseNumber<uint16_t>(base::Trim(fields.front())).value_or(0);
  const uint16_t remote = base::ParseNumber<uint16_t>(base::Trim(fields.back())).value_or(0);
  const std::string ports = base::Format("%u , %u : ", local, remote);
  if (fields.size() != 2 || local == 0 || remote == 0) return ports + "ERROR : INVALID-PORT\r\n";

  char user[257];
  DWORD userSize = sizeof user;
  if (!IsConnectedTo(asker, local, remote) || !GetUserNameA(user, &userSize)) return ports + "ERROR : NO-USER\r\n";
  return ports + "USERID : WIN32 : " + user + "\r\n";
}

}  // namespace

extern "C" unsigned __stdcall Identification(void* block) {
  constexpr size_t kLongestQuery = 1000;
  Connection connection{block};
  std::string query;
  for (std::string_view bytes; !(bytes = connection.Receive()).empty();) {
    for (const char c : bytes) {
      query += c;
      if (query.size() > kLongestQuery) return 0;
      if (c != '\n') continue;
      if (!connection.Send(Answer(connection.Socket(), query))) return 0;
      query.clear();
    }
  }
  return 0;
}

}  // namespace inetd::simple
