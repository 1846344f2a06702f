// DECnet on the PATHWORKS socket library of Windows 95 and 98. Its calls mirror those of Windows Sockets, with one
// more argument that receives the error, and with sets of sockets as bit masks.
#include <winsock2.h>

#include <algorithm>

#include "base/enums.h"
#include "base/win/module.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/os/loadable_library.h"

namespace xserver {
namespace {

constexpr char kSocketLibrary[] = "pwsock32.dll";
constexpr char kManagementLibrary[] = "nmapi32.dll";
// Lifts the library's error numbers into the Windows Sockets range, which LastError then casts to
// SocketError. An error of 35 becomes 10035, the Windows Sockets number for a call that would
// block.
constexpr int kErrorBase = 10000;
constexpr int kFamily = base::ToNumber(AddressFamily::DECnet);
constexpr int kProtocol = 1;
constexpr int kNodeAddressLength = 2;

using SocketMask = uint64_t;

// In the order of ShutdownHow.
constexpr int kShutdownCodes[] = {SD_RECEIVE, SD_SEND, SD_BOTH};

// An export of the library.
template <class Result, class... Parameters>
struct Entry {
  const char* name;
  // Null until Bind finds the export. The error pointer is added to the signature here, so the
  // parameter lists of the entries leave it out.
  Result(WINAPI* function)(Parameters..., int* error) = nullptr;

  bool Bind(HMODULE library) {
    function = win::FindExport<std::remove_pointer_t<decltype(function)>>(library, name);
    return function != nullptr;
  }
};

// One value for each thread, so that a call on one thread cannot overwrite the error that another
// is about to read.
thread_local int lastError = 0;

// The entry alone decides the parameter types; type_identity_t keeps the arguments out of the
// deduction, so a plain nullptr or an array converts as in an ordinary call. The entry must have
// been bound.
template <class Result, class... Parameters>
Result Call(const Entry<Result, Parameters...>& entry, std::type_identity_t<Parameters>... arguments) {
  int error = 0;
  const Result result = entry.function(arguments..., &error);
  // A success stores 0 over an earlier error, so LastError has to be read before the same thread
  // makes its next call.
  lastError = error == 0 ? 0 : kErrorBase + error;
  return result;
}

int Number(SocketLibrary::Handle socket) { return static_cast<int>(socket); }

// Only a negative number means failure; 0 is a valid socket.
std::optional<SocketLibrary::Handle> HandleOf(int number) {
  if (number < 0) return std::nullopt;
  return number;
}

// Gives -1 as a failed call does: the int methods return it as it is, and the bool methods compare
// it with 0 and so give false.
int Unsupported() {
  lastError = base::ToNumber(SocketError::NotSupported);
  return -1;
}

// One object serves whichever transport is started on it. The entries point into the loaded
// module, so socket calls and lookups belong between a successful Start and the Stop.
class Pathworks final : public LoadableSocketLibrary {
 public:
  // Looks for the two files without loading them, so Start can still fail after a probe that found
  // nothing wrong.
  std::optional<Message> Probe(Transport) const override {
    if (!IsOnSearchPath(kSocketLibrary)) return Message::PathworksSocketsMissing;
    if (!IsOnSearchPath(kManagementLibrary)) return Message::PathworksManagementMissing;
    return std::nullopt;
  }

  bool Start(Transport transport) override {
    // The error mode belongs to the whole process, so the old one is put back right after the
    // load.
    const UINT errorMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    library_.Reset(LoadLibraryA(kSocketLibrary));
    SetErrorMode(errorMode);
    const auto bindAll = [&](auto&... entries) { return (entries.Bind(library_) && ...); };
    // The fold stops at the first export that is not found. The install check is itself an export,
    // so it is called only after the binding has succeeded.
    const bool ready =
        bindAll(installCheck_, socket_, accept_, close_, bind_, listen_, connect_, ioctl_, setOption_, peerName_,
                socketName_, receive_, read_, send_, write_, select_, nodeName_, nodeByName_, nodeByAddress_) &&
        Call(installCheck_, kFamily) != -1;
    // Bound apart from the others, because a missing shutdown export must not fail the start;
    // Shutdown tests the pointer instead.
    if (ready) shutdown_.Bind(library_);
    if (!ready) Stop(transport);
    return ready;
  }

  void Stop(Transport) override { library_.Reset(); }

  SocketError LastError() const override { return SocketError{lastError}; }

  SocketError ErrorWhenTableIsFull() const override { return SocketError::ConnectionRefused; }

  // The kind and the transport are ignored: the result is a DECnet stream socket.
  std::optional<Handle> Socket(SocketKind, Transport) override {
    return HandleOf(Call(socket_, kFamily, SOCK_STREAM, kProtocol));
  }

  std::optional<Handle> Accept(Handle socket, SocketAddress& peer) override {
    // The library gets a pointer to the length, so the room in the buffer must be set before the
    // call.
    peer.length = SocketAddress::kDecnetLength;
    return HandleOf(Call(accept_, Number(socket), peer.bytes.data(), &peer.length));
  }

  bool Close(Handle socket) override { return Call(close_, Number(socket)) == 0; }

  bool Bind(Handle socket, const SocketAddress& address) override {
    return Call(bind_, Number(socket), address.bytes.data(), address.length) == 0;
  }

  bool Listen(Handle socket, int backlog) override { return Call(listen_, Number(socket), backlog) == 0; }

  // Not every release of the library can shut a socket down; a close ends its connection all the same.
  bool Shutdown(Handle socket, ShutdownHow how) override {
    if (!shutdown_.function) return Unsupported() == 0;
    return Call(shutdown_, Number(socket), kShutdownCodes[base::ToNumber(how)]) == 0;
  }

  bool Connect(Handle socket, const SocketAddress& address) override {
    return Call(connect_, Number(socket), address.bytes.data(), address.length) == 0;
  }

  bool SetNonBlocking(Handle socket) override {
    u_long on = 1;
    return Call(ioctl_, Number(socket), FIONBIO, &on) == 0;
  }

  // Only the size of the receive buffer can be set; another option fails with NotSupported without
  // reaching the library.
  bool SetOption(Handle socket, SocketOption option, int value) override {
    if (option != SocketOption::ReceiveBuffer) return Unsupported() == 0;
    return Call(setOption_, Number(socket), SOL_SOCKET, SO_RCVBUF, &value, sizeof value) == 0;
  }

  std::optional<SocketAddress> PeerName(Handle socket) override { return NameOf(socket, peerName_); }

  std::optional<SocketAddress> SocketName(Handle socket) override { return NameOf(socket, socketName_); }

  int Read(Handle socket, std::span<uint8_t> buffer) override {
    return Call(read_, Number(socket), buffer.data(), static_cast<int>(buffer.size()));
  }

  int Write(Handle socket, std::span<const uint8_t> data) override {
    return Call(write_, Number(socket), data.data(), static_cast<int>(data.size()));
  }

  int ReceiveFrom(Handle, std::span<uint8_t>, SocketAddress&) override { return Unsupported(); }

  int SendTo(Handle, std::span<const uint8_t>, const SocketAddress&) override { return Unsupported(); }

  // The library overwrites the three masks with the ready sockets, and each set is then cut down
  // to what its mask still holds. When the call fails, the sets stay as they were.
  bool Select(HandleSets& sets, std::optional<uint32_t> timeoutMillis, bool) override {
    SocketMask read = MaskOf(sets.read);
    SocketMask write = MaskOf(sets.write);
    SocketMask except = MaskOf(sets.except);
    const auto millis = static_cast<long>(timeoutMillis.value_or(0));
    // Splits the time into seconds and microseconds: 2500 ms gives 2 s and 500 * 1000 = 500000 us.
    timeval timeout{millis / 1000, millis % 1000 * 1000};
    // The highest socket number plus one, as select counts: sockets 0 and 5 give the mask 33,
    // whose bit width is 6.
    const auto count = static_cast<int>(std::bit_width(read | write | except));
    // Without a timeout a null pointer is passed, which waits until a socket is ready; a timeout
    // of 0 only polls. The two must not be mixed up, though value_or gives 0 for both.
    if (Call(select_, count, &read, &write, &except, timeoutMillis ? &timeout : nullptr) < 0) return false;
    KeepReady(sets.read, read);
    KeepReady(sets.write, write);
    KeepReady(sets.except, except);
    return true;
  }

  std::optional<HostEntry> HostByName(const std::string& name, Transport) override {
    return HostEntryOf(Call(nodeByName_, name.c_str()));
  }

  std::optional<HostEntry> HostByAddress(uint32_t address, Transport) override {
    // Only the first two bytes of the number are handed over. On a little-endian machine they are
    // its low half, in the order in which HostEntryOf puts them together: 1025 is passed as the
    // bytes 1 and 4.
    return HostEntryOf(Call(nodeByAddress_, &address, kNodeAddressLength, kFamily));
  }

  std::optional<std::string> HostName(Transport) override {
    const char* name = Call(nodeName_);
    // A string must not be built from a null pointer, so a failed call is turned into an empty
    // result first.
    if (!name) return std::nullopt;
    return name;
  }

 private:
  using NameEntry = Entry<int, int, void*, int*>;

  // A number from kMaxSockets on gets no bit, which keeps the shift in bounds. MaskOf then adds
  // nothing for it, and KeepReady removes it from the set.
  static SocketMask BitOf(Handle socket) { return socket < kMaxSockets ? SocketMask{1} << socket : 0; }

  static SocketMask MaskOf(const std::vector<Handle>& sockets) {
    SocketMask mask = 0;
    for (const Handle socket : sockets) mask |= BitOf(socket);
    return mask;
  }

  static void KeepReady(std::vector<Handle>& sockets, SocketMask ready) {
    std::erase_if(sockets, [ready](Handle socket) { return (ready & BitOf(socket)) == 0; });
  }

  // PeerName and SocketName differ only in the export they pass in. The length starts as the room
  // in the buffer, and the library may change it.
  static std::optional<SocketAddress> NameOf(Handle socket, const NameEntry& query) {
    SocketAddress address{.length = SocketAddress::kDecnetLength};
    if (Call(query, Number(socket), address.bytes.data(), &address.length) != 0) return std::nullopt;
    return address;
  }

  win::Library library_;
  // Each string is the name that Bind looks up, and the template arguments are the result and the
  // parameters before the error pointer. Nothing checks them against the library, so a wrong type
  // here would corrupt the call.
  Entry<int, int> installCheck_{"SktInstallCheck"};
  Entry<int, int, int, int> socket_{"SktSocket"};
  NameEntry accept_{"SktAccept"};
  Entry<int, int> close_{"SktSClose"};
  Entry<int, int, const void*, int> bind_{"SktBind"};
  Entry<int, int, int> listen_{"SktListen"};
  Entry<int, int, const void*, int> connect_{"SktConnect"};
  Entry<int, int, u_long, u_long*> ioctl_{"SktSIOCtl"};
  Entry<int, int, int, int, const void*, int> setOption_{"SktSetSockOpt"};
  NameEntry peerName_{"SktGetPeerName"};
  NameEntry socketName_{"SktGetSockName"};
  // The server reads and writes through SRead and SWrite; a library without Recv and Send is not the one it knows.
  Entry<int, int, void*, int, int> receive_{"SktRecv"};
  Entry<int, int, void*, int> read_{"SktSRead"};
  Entry<int, int, const void*, int, int> send_{"SktSend"};
  Entry<int, int, const void*, int> write_{"SktSWrite"};
  Entry<int, int, SocketMask*, SocketMask*, SocketMask*, timeval*> select_{"SktSelect"};
  Entry<const char*> nodeName_{"SktGetNodeName"};
  Entry<NodeEntry*, const char*> nodeByName_{"SktGetNodeByName"};
  Entry<NodeEntry*, const void*, int, int> nodeByAddress_{"SktGetNodeByAddr"};
  Entry<int, int, int> shutdown_{"SktShutdown"};
};

}  // namespace

// Built at the first call; the module itself is loaded only by Start. TableOperations takes this
// function as its template argument, so the table's operations reach the same object.
LoadableSocketLibrary& PathworksLibrary() {
  static Pathworks library;
  return library;
}

std::optional<Message> ProbePathworksTransport(Transport transport) {
  using Pw = TableOperations<PathworksLibrary>;
  // The platform is tested before the files are looked for, so on another system the answer names
  // the platform and not a missing file.
  if (frontendHooks.GetWindowsPlatform() != WindowsPlatform::Windows95) return Message::NeedsWindows95;
  // With no transport there is no row to fill, so the platform is the only thing asked about.
  if (transport == Transport::None) return std::nullopt;
  if (const std::optional<Message> reason = PathworksLibrary().Probe(transport)) return reason;
  // Replaces the whole row, so fields not named here go back to their defaults.
  // TransportUnavailable therefore stores the availability after the probe.
  transportTable.Row(transport) = {
      // InitPathworksSockets, PwCloseTransport, PwSocket, PwGetHostByName, PwGetHostName, PwGetHostByAddr.
      .operations = {Pw::Initialise, Pw::Close, Pw::Socket, Pw::HostByName, Pw::HostName, Pw::HostByAddress},
      .displayName = "DNS32 Direct",
      .kind = LibraryKind::Pathworks,
      .name = Message::PathworksSockets,
  };
  return std::nullopt;
}

}  // namespace xserver
