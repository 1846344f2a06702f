// The portable core of the X server inside the test's own process, under the sanitizers, with a network and a clock
// that the test controls. It runs only when told to, so nothing depends on timing. There can be one at a time.
#pragma once

#include "xserver/core/dispatch/client.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/testing/raw_client.h"
#include "xserver/testing/simulation/fake_network.h"

namespace testing {

using xserver::Setting;
using xserver::StringSetting;

// Reading lets the server run.
struct SimulatedClient : RawClient {
  std::shared_ptr<FakeSocket> socket;

  xserver::ClientRec& Record() const;
  // Both let the server notice.
  void Disconnect() const;
  bool IsClosed() const;
};

struct SimulationOptions {
  std::map<Setting, int32_t> numbers;
  std::map<StringSetting, std::string> strings;
  std::map<std::string, uint32_t> hosts;
  void (*initExtensions)() = nullptr;
};

class SimulatedServer {
 public:
  explicit SimulatedServer(const SimulationOptions& options = {});
  SimulatedServer(const SimulatedServer&) = delete;
  SimulatedServer& operator=(const SimulatedServer&) = delete;
  ~SimulatedServer();

  // Before and after connection set-up.
  SimulatedClient Open(uint32_t from = xserver::kLoopbackAddress, base::ByteOrder order = base::ByteOrder::Little);
  SimulatedClient Connect(base::ByteOrder order = base::ByteOrder::Little);

  // Until there is nothing more to do.
  static void Run();
  // Runs the server at each step of a tenth of a second.
  static void AdvanceClock(uint32_t millis);
  void Reset();

  size_t TimesReported(xserver::Message message) const;

  FakeNetwork network;
  std::vector<xserver::Message> reports;
  xserver::Answer userAnswer = xserver::Answer::No;

 private:
  void InstallHooks();

  SimulationOptions options_;
};

// It starts shortly before it wraps.
inline xserver::Time simulatedTime = 0;

}  // namespace testing
