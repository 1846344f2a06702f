// TCP/IP and loopback on Windows Sockets, and DECnet on it with the node names of dnetw.dll.
#define FD_SETSIZE 65  // the whole socket table and the waker
#include <winsock2.h>

#include <algorithm>

#include "base/enums.h"
#include "base/win/module.h"
#include "base/win/socket.h"
#include "xserver/core/os/loadable_library.h"
#include "xserver/core/settings/settings.h"

namespace xserver {
namespace {

constexpr char kDecnetLibrary[] = "dnetw.dll";
constexpr int kDecnetProtocol = 1;

// The pair that setsockopt needs to find an option. SetOption indexes the table below with the
// number of the SocketOption, so a new option has to go into the same place in both.
struct OptionCode {
  int level;
  int name;
};

// In the order of SocketOption.
constexpr OptionCode kOptionCodes[] = {
    {SOL_SOCKET, SO_REUSEADDR}, {SOL_SOCKET, SO_BROADCAST},  {SOL_SOCKET, SO_RCVBUF},
    {IPPROTO_TCP, TCP_NODELAY}, {SOL_SOCKET, SO_DONTLINGER},
};

// In the order of ShutdownHow.
constexpr int kShutdownCodes[] = {SD_RECEIVE, SD_SEND, SD_BOTH};

const sockaddr* Raw(const SocketAddress& address) { return reinterpret_cast<const sockaddr*>(address.bytes.data()); }

// For a call that fills the address in.
sockaddr* Receiving(SocketAddress& address) {
  // Winsock reads this length as the room in the buffer and overwrites it with the size of the
  // address it stored. It therefore has to be set back to the full buffer before each call; a
  // length left from an earlier address could be too small for the next one.
  address.length = static_cast<int>(address.bytes.size());
  return reinterpret_cast<sockaddr*>(address.bytes.data());
}

char* Raw(std::span<uint8_t> bytes) { return reinterpret_cast<char*>(bytes.data()); }

const char* Raw(std::span<const uint8_t> bytes) { return reinterpret_cast<const char*>(bytes.data()); }

// The fd_set of Winsock is a count and an array of handles, not a bit mask, so a list can be
// copied straight in. The copy has no bound of its own: a list may hold at most FD_SETSIZE
// handles, the waker included.
fd_set SetOf(const std::vector<SocketLibrary::Handle>& handles) {
  fd_set set;
  set.fd_count = static_cast<u_int>(handles.size());
  std::ranges::copy(handles, set.fd_array);
  return set;
}

// A copy of the entry that the library keeps for the calling thread until its next lookup.
std::optional<HostEntry> TransCopyHostEntry(const hostent* host) {
  // The test of the first address comes last because h_addr_list may be read only once the entry
  // is known to exist. An entry without an address counts as not found.
  if (!host || host->h_addrtype != AF_INET || !host->h_addr_list[0]) return std::nullopt;
  HostEntry entry{host->h_name};
  // The list ends with a null pointer. Its addresses are in network order and are kept in host
  // order: the bytes 127, 0, 0, 1 become 0x7F000001.
  for (char** address = host->h_addr_list; *address; ++address)
    entry.addresses.push_back(ntohl(reinterpret_cast<const in_addr*>(*address)->s_addr));
  for (char** alias = host->h_aliases; alias && *alias; ++alias) entry.aliases.emplace_back(*alias);
  return entry;
}

// A datagram socket that sends to itself, so that another thread can end a select that includes it.
win::Socket CreateWaker() {
  win::Socket waker{socket(AF_INET, SOCK_DGRAM, 0)};
  // Port 0 lets the system choose a free port, which getsockname then reads back into the same
  // address. Connecting the socket to that address lets InterruptSelect send without naming a
  // receiver. It must be non-blocking because DrainWaker reads until nothing is left.
  SocketAddress address = SocketAddress::Internet(kLoopbackAddress, 0);
  const bool ready = waker && bind(waker.Get(), Raw(address), address.length) == 0 &&
                     getsockname(waker.Get(), Receiving(address), &address.length) == 0 &&
                     connect(waker.Get(), Raw(address), address.length) == 0 && waker.SetNonBlocking();
  return ready ? std::move(waker) : win::Socket{};
}

// One object serves TCP/IP, loopback and DECnet. Each successful Start adds a user and needs one
// Stop; the first user starts Winsock and the last one shuts it down, so stopping one transport
// leaves the others working.
class Winsock final : public LoadableSocketLibrary {
 public:
  // Looks at the machine without starting or loading anything, so it can run before Start. A DLL
  // found here can still fail to load later, which Start reports.
  std::optional<Message> Probe(Transport transport) const override {
    if (transport == Transport::DECnet && !IsOnSearchPath(kDecnetLibrary)) return Message::DecnetLibraryMissing;
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const WORD processor = system.wProcessorArchitecture;
    const bool intel = processor == PROCESSOR_ARCHITECTURE_INTEL || processor == PROCESSOR_ARCHITECTURE_AMD64;
    if (transport == Transport::Loopback && !intel) return Message::LoopbackNeedsIntel;
    return std::nullopt;
  }

  // A failed StartSockets returns before the user is counted, so no Stop may follow it. When only
  // the node names fail, the Stop here takes the count back and also shuts Winsock down if no
  // other transport uses it.
  bool Start(Transport transport) override {
    if (users_ == 0 && !StartSockets()) return false;
    ++users_;
    if (transport != Transport::DECnet || LoadNodeNames()) return true;
    Stop(transport);
    return false;
  }

  // The waker is closed before WSACleanup because closing a socket needs a started library. A Stop
  // without its Start would take the count below zero, and the next Start would then skip
  // StartSockets.
  void Stop(Transport) override {
    if (--users_ > 0) return;
    waker_.Reset();
    WSACleanup();
    nodeNames_.Reset();
  }

  SocketError LastError() const override { return SocketError{WSAGetLastError()}; }

  // The numbers of AddressFamily and SocketKind go to Winsock unchanged, so those enumerations
  // must keep the values that Winsock uses. Protocol 0 lets it choose the usual one for the kind
  // of socket.
  std::optional<Handle> Socket(SocketKind kind, Transport transport) override {
    const bool decnet = transport == Transport::DECnet;
    const int family = base::ToNumber(decnet ? AddressFamily::DECnet : AddressFamily::Internet);
    return Private(socket(family, base::ToNumber(kind), decnet ? kDecnetProtocol : 0));
  }

  std::optional<Handle> Accept(Handle socket, SocketAddress& peer) override {
    return Private(accept(socket, Receiving(peer), &peer.length));
  }

  bool Close(Handle socket) override { return closesocket(socket) == 0; }

  bool Bind(Handle socket, const SocketAddress& address) override {
    return bind(socket, Raw(address), address.length) == 0;
  }

  bool Listen(Handle socket, int backlog) override { return listen(socket, backlog) == 0; }

  // On a non-blocking socket this is also false while the connection is still being made;
  // LastError then gives WSAEWOULDBLOCK.
  bool Connect(Handle socket, const SocketAddress& address) override {
    return connect(socket, Raw(address), address.length) == 0;
  }

  bool SetNonBlocking(Handle socket) override {
    u_long on = 1;
    return ioctlsocket(socket, FIONBIO, &on) == 0;
  }

  bool Shutdown(Handle socket, ShutdownHow how) override {
    return shutdown(socket, kShutdownCodes[base::ToNumber(how)]) == 0;
  }

  bool SetOption(Handle socket, SocketOption option, int value) override {
    if (option == SocketOption::DontLinger) value = 0;
    const auto [level, name] = kOptionCodes[base::ToNumber(option)];
    return setsockopt(socket, level, name, reinterpret_cast<const char*>(&value), sizeof value) == 0;
  }

  std::optional<SocketAddress> PeerName(Handle socket) override { return NameOf(socket, getpeername); }

  std::optional<SocketAddress> SocketName(Handle socket) override { return NameOf(socket, getsockname); }

  // Zero means that the peer has closed its side in order; SOCKET_ERROR covers real failures as
  // well as a non-blocking socket with nothing to read, which LastError tells apart.
  int Read(Handle socket, std::span<uint8_t> buffer) override {
    return recv(socket, Raw(buffer), static_cast<int>(buffer.size()), 0);
  }

  // A non-blocking socket may take fewer bytes than offered, so the caller has to keep the rest
  // and send it later.
  int Write(Handle socket, std::span<const uint8_t> data) override {
    return send(socket, Raw(data), static_cast<int>(data.size()), 0);
  }

  int ReceiveFrom(Handle socket, std::span<uint8_t> buffer, SocketAddress& sender) override {
    return recvfrom(socket, Raw(buffer), static_cast<int>(buffer.size()), 0, Receiving(sender), &sender.length);
  }

  int SendTo(Handle socket, std::span<const uint8_t> data, const SocketAddress& receiver) override {
    return sendto(socket, Raw(data), static_cast<int>(data.size()), 0, Raw(receiver), receiver.length);
  }

  // On success each list is replaced by those of its handles that are ready. On failure the lists
  // still hold the handles asked for, with the waker added to the read list. Pass `interruptible`
  // only when CanInterruptSelect is true.
  bool Select(HandleSets& sets, std::optional<uint32_t> timeoutMillis, bool interruptible) override {
    if (interruptible) sets.read.push_back(waker_.Get());
    fd_set read = SetOf(sets.read);
    fd_set write = SetOf(sets.write);
    fd_set except = SetOf(sets.except);
    const auto millis = static_cast<long>(timeoutMillis.value_or(0));
    // Splits the time into seconds and microseconds: 2500 ms become 2 s and 500000 µs. Without a
    // timeout the null pointer below makes select wait until a handle is ready.
    timeval timeout{millis / 1000, millis % 1000 * 1000};
    if (select(0, &read, &write, &except, timeoutMillis ? &timeout : nullptr) == SOCKET_ERROR) return false;
    sets.read.assign(read.fd_array, read.fd_array + read.fd_count);
    sets.write.assign(write.fd_array, write.fd_array + write.fd_count);
    sets.except.assign(except.fd_array, except.fd_array + except.fd_count);
    // Taking the waker out leaves the caller with its own handles only. Its datagrams have to be
    // read as well, or the next interruptible select would return at once.
    if (std::erase(sets.read, waker_.Get()) != 0) DrainWaker();
    return true;
  }

  // What the byte holds does not matter, since its arrival alone makes the waker readable. Sent
  // while no select is waiting, it stays queued and ends the next interruptible one, so a wake-up
  // is not lost between two calls.
  void InterruptSelect() override { send(waker_.Get(), "", 1, 0); }

  bool CanInterruptSelect() const override { return static_cast<bool>(waker_); }

  // Version 2 selects only among the sockets of one provider.
  bool SelectsApart(Transport transport) const override { return transport == Transport::DECnet && hasProviders_; }

  // For DECnet this calls into the loaded DLL, so it may be used only between a successful Start
  // for DECnet and the last Stop. The same holds for HostName.
  std::optional<HostEntry> HostByName(const std::string& name, Transport transport) override {
    if (transport == Transport::DECnet) return HostEntryOf(getNodeByName_(name.c_str()));
    return TransCopyHostEntry(gethostbyname(name.c_str()));
  }

  std::optional<HostEntry> HostByAddress(uint32_t, Transport) override { return std::nullopt; }

  std::optional<std::string> HostName(Transport transport) override {
    char buffer[256] = "";
    const char* name = transport == Transport::DECnet ? getNodeName_() : buffer;
    // Comparing with the buffer tells the two sources apart: gethostname runs only when the name
    // is to come from Winsock, while a DECnet name is already complete or null.
    if (!name || (name == buffer && gethostname(buffer, sizeof buffer) != 0)) return std::nullopt;
    return name;
  }

 private:
  using GetNodeName = char* WINAPI();
  using GetNodeByName = NodeEntry* WINAPI(const char* name);

  // A program that the server starts must not keep its connections open.
  static std::optional<Handle> Private(SOCKET socket) {
    // Nothing else is called after a failure, so LastError still gives the reason.
    if (socket == INVALID_SOCKET) return std::nullopt;
    SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    return socket;
  }

  static std::optional<SocketAddress> NameOf(Handle socket, decltype(getsockname)* query) {
    SocketAddress address;
    if (query(socket, Receiving(address), &address.length) != 0) return std::nullopt;
    return address;
  }

  bool StartSockets() {
    WSADATA data;
    if (WSAStartup(StoredSetting(Setting::UseWinsock11) ? MAKEWORD(1, 1) : MAKEWORD(2, 2), &data) != 0) return false;
    // wHighVersion is the highest version the DLL supports, not the one agreed on, so this holds
    // on a Winsock 2 system even when version 1.1 was requested.
    hasProviders_ = LOBYTE(data.wHighVersion) >= 2;
    transportStatus.socketsDescription = data.szDescription;
    transportStatus.maxSockets = data.iMaxSockets;
    // A waker that cannot be made does not fail the start; CanInterruptSelect then returns false.
    waker_ = CreateWaker();
    return true;
  }

  bool LoadNodeNames() {
    // The error mode belongs to the whole process, so the old one is put back right after the
    // load.
    const UINT errorMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    nodeNames_.Reset(LoadLibraryA(kDecnetLibrary));
    SetErrorMode(errorMode);
    getNodeName_ = win::FindExport<GetNodeName>(nodeNames_, "getnodename");
    getNodeByName_ = win::FindExport<GetNodeByName>(nodeNames_, "getnodebyname");
    return getNodeName_ && getNodeByName_;
  }

  void DrainWaker() {
    char byte;
    // Ends when recv fails because the queue is empty; on a blocking socket it would hang here.
    // Three interrupts before one select leave three datagrams, and all are taken in this one
    // pass.
    while (recv(waker_.Get(), &byte, 1, 0) > 0) {
    }
  }

  int users_ = 0;
  bool hasProviders_ = false;
  win::Socket waker_;
  // The two function pointers below lead into this DLL and are good only while it stays loaded.
  win::Library nodeNames_;
  GetNodeName* getNodeName_ = nullptr;
  GetNodeByName* getNodeByName_ = nullptr;
};

}  // namespace

// Built at the first call and shared from then on, which is what lets `users_` count across
// transports.
LoadableSocketLibrary& WinsockLibrary() {
  static Winsock library;
  return library;
}

// Probing also installs: a transport that can be used gets its row of the transport table filled
// here, and one that cannot leaves its row untouched. Nothing is started yet.
std::optional<Message> ProbeWinsockTransport(Transport transport) {
  using Ws = TableOperations<WinsockLibrary>;
  if (transport == Transport::None) return std::nullopt;
  if (const std::optional<Message> reason = WinsockLibrary().Probe(transport)) return reason;
  transportTable.Row(transport) = {
      // InitWinsock, WsCloseTransport, WsSocket, WsGetHostByName, WsGetHostName, and no lookup by address.
      .operations = {Ws::Initialise, Ws::Close, Ws::Socket, Ws::HostByName, Ws::HostName, TransReturnZero},
      .displayName = "NT Winsock",
      .kind = LibraryKind::WindowsSockets,
      .name = Message::WindowsSockets,
  };
  return std::nullopt;
}

}  // namespace xserver
