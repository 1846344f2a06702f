// The X server's request loop, lookups and idling.
#include <deque>
#include <random>

#include "bench/ratio.h"
#include "xserver/testing/x_server.h"

namespace {

using namespace testing;

constexpr int kFew = 1'000;
constexpr int kMany = 100'000;

// In turns, so that a change in the machine's load meets both alike.
void RoundTrips(const XServer& server) {
  constexpr int kTurns = 20;
  constexpr int kTripsPerTurn = 500;
  constexpr double kTimedOut = 0.9;
  const int port = FreePort();
  server.TheDesktop().Start("bare_echo.exe", std::to_string(port));
  TcpConnection bare = TcpConnection::Connect(port);
  RawClient client = server.ConnectRaw();

  int prompt = 0;
  const auto turn = [&](TcpConnection& line) {
    double seconds = 0;
    for (int trip = 0; trip < kTripsPerTurn; ++trip) {
      const double one = bench::Seconds([&] {
        line.Send({"\x2B\0\1\0", 4});
        line.Receive(32);
      });
      prompt += &line != &bare && one < kTimedOut;
      seconds += one;
    }
    return seconds;
  };
  double ours = 0;
  double baseline = 0;
  for (int count = 0; count < kTurns; ++count) {
    ours += turn(client.Connection());
    baseline += turn(bare);
  }
  constexpr double kTrips = kTurns * kTripsPerTurn;
  bench::PrintRatio("x.roundtrip", kTrips / ours, kTrips / baseline);
  bench::PrintRatio("x.roundtrip.without-time-out", prompt, kTrips);
}

// `add` makes item n, and `use` has the server look it up.
template <class Add, class Use>
void Lookups(const char* name, const XClient& client, Add add, Use use) {
  constexpr int kBatch = 20'000;
  std::minstd_rand random;
  int made = 0;
  const auto rateAmong = [&](int count) {
    while (made < count) add(made++);
    client.Sync();
    return bench::Rate(kBatch, [&] {
      for (int done = 0; done < kBatch; ++done) use(random() % count);
      client.Sync();
    });
  };
  const double amongFew = rateAmong(kFew);
  bench::PrintRatio(name, rateAmong(kMany), amongFew);
}

void Resources(const XServer& server) {
  const XClient client = server.Connect();
  std::vector<xcb_gcontext_t> gcs;
  const auto add = [&](int) { xcb_create_gc(client, gcs.emplace_back(client.NewId()), client.Root(), 0, nullptr); };
  Lookups("x.resources", client, add, [&](size_t n) { xcb_change_gc(client, gcs[n], 0, nullptr); });
}

// The replies are taken in order, a window of them behind the requests. Discarding them instead would leave the
// client looking through its own list of pending replies for each request, at a cost that grows with the list.
void Atoms(const XServer& server) {
  constexpr size_t kRepliesInFlight = 1'000;
  const XClient client = server.Connect();
  std::deque<xcb_intern_atom_cookie_t> pending;
  const auto intern = [&](size_t n) {
    const std::string name = "BENCH_ATOM_" + std::to_string(n);
    pending.push_back(xcb_intern_atom(client, false, name.size(), name.data()));
    for (; pending.size() > kRepliesInFlight; pending.pop_front()) {
      const XcbPtr<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(client, pending.front(), nullptr)};
    }
  };
  Lookups("x.atoms", client, intern, intern);
}

// The share of a core that is left over, against all of it.
void Idle(const XServer& server) {
  constexpr Duration kWatched{5000};
  const XClient client = server.Connect();
  client.Sync();
  const Duration before = server.Process().CurrentUsage().processorTime;
  std::this_thread::sleep_for(kWatched);
  const Duration used = server.Process().CurrentUsage().processorTime - before;
  bench::PrintRatio("x.idle", static_cast<double>((kWatched - used).count()), kWatched.count());
}

}  // namespace

int main() {
  const XServer server;
  Idle(server);
  RoundTrips(server);
  Resources(server);
  Atoms(server);
}
