// The FTP client's network on Windows Sockets. While it waits or transfers, it keeps the calling
// thread's windows alive, so that the user can stop it.
#pragma once

#include <functional>

#include "base/win/socket.h"
#include "protocols/ftp/network.h"

namespace ftp {

class WinsockNetwork final : public Network {
 public:
  // `idle` is called about every 20 ms during any wait or transfer, and stops it by returning false.
  // The default is win::PumpMessages.
  explicit WinsockNetwork(std::function<bool()> idle = {});

  // The request to stop holds until Resume, which should precede each operation.
  void Stop() { stopped_ = true; }
  void Resume() { stopped_ = false; }
  // Runs the idle function if it is due. False when the operation is to stop.
  bool Breathe();

  Result<Address> Resolve(const std::string& host, Patience patience) override;
  Result<std::unique_ptr<Connection>> Connect(Endpoint peer, Patience patience) override;
  Result<std::unique_ptr<Listener>> Listen(Address local) override;
  bool Stopped() const override { return stopped_; }

  // Calls `ready`, which may block for a short while, until it returns true.
  Status WaitUntil(Patience patience, const std::function<bool()>& ready);

 private:
  win::Winsock winsock_;
  std::function<bool()> idle_;
  DWORD lastIdle_ = 0;
  bool stopped_ = false;
};

}  // namespace ftp
