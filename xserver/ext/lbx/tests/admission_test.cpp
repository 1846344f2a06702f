// Which clients a proxy may carry: the policy for clients without authorization, this host's own address, and the
// trust level of the proxy.
#include <gtest/gtest.h>

#include "testing/temp_folder.h"
#include "xserver/core/access/hosts.h"
#include "xserver/core/connection/client_io.h"
#include "xserver/core/connection/setup.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/hooks/trace_hooks.h"
#include "xserver/core/transport/transport.h"
#include "xserver/ext/lbx/lbx.h"
#include "xserver/ext/lbx/lbx_protocol.h"
#include "xserver/ext/tests/lbx_wire_proxy.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace testing {
namespace {

using xserver::Message;

constexpr uint32_t kLoopback = 0x7F000001;
constexpr uint32_t kStranger = 0x0A000003;
constexpr int kHostsOrAuthorization = 1;
constexpr int kAskTheUser = 1;
constexpr int kRefuse = 2;
const std::string kCookieName = "MIT-MAGIC-COOKIE-1";

std::string AuthorityRecord(const std::string& cookie) {
  base::ByteWriter out{base::ByteOrder::Big};
  out.U16(256).U16(2).Text("pc").U16(1).Text("5");
  out.U16(static_cast<uint16_t>(kCookieName.size())).Text(kCookieName);
  out.U16(static_cast<uint16_t>(cookie.size())).Text(cookie);
  return std::string(base::AsText(out.View()));
}

base::ByteVector PlainOptions() {
  base::ByteWriter list;
  list.U8(3);
  list.U8(0).U8(8).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);
  list.U8(1).U8(8).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);
  list.U8(5).U8(3).U8(0);
  return list.Take();
}

class LbxAdmission : public Test {
 protected:
  // A proxy from that address, admitted while the policy lets anyone in; then the policy is the one given.
  WireProxy& ProxyFrom(uint32_t address, int policy) {
    xserver::StoreSetting(Setting::UnauthorizedClientPolicy, 0);
    wire_.emplace(server_.Open(address));
    EXPECT_TRUE(wire_->SetUp().Accepted());
    proxy_.emplace(*wire_);
    EXPECT_EQ(proxy_->Start(PlainOptions(), false)[0], 1);
    xserver::StoreSetting(Setting::UnauthorizedClientPolicy, policy);
    return *proxy_;
  }

  // The reason of a refusal, or nothing for a client that was let in.
  static std::optional<std::string> Refusal(const ProxyMessage& answer) {
    if (answer.U8(0) == 1) return std::nullopt;
    return answer.bytes.substr(8, answer.U8(1));
  }

  TempFolder folder_;
  SimulatedServer server_{{.numbers = {{Setting::AccessControl, kHostsOrAuthorization}},
                           .strings = {{StringSetting::UserDirectory, folder_.Path() + "/"},
                                       {StringSetting::HostAccessFile, folder_.Path("hosts")}},
                           .hosts = {{"stranger", kStranger}},
                           .initExtensions = &xserver::LbxExtensionInit}};
  std::optional<SimulatedClient> wire_;
  std::optional<WireProxy> proxy_;
};

TEST_F(LbxAdmission, AClientWithoutAuthorizationIsLetInOnlyBehindAProxyOnThisHost) {
  EXPECT_EQ(Refusal(ProxyFrom(kStranger, kRefuse).AddClient(1)), xserver::FormatMessageString(Message::ClientRefused));

  EXPECT_EQ(Refusal(ProxyFrom(kLoopback, kRefuse).AddClient(1)), std::nullopt);

  // The host's own address, as the settings give it, though the host list does not name it.
  xserver::StoreSetting(StringSetting::HostTcpAddress, "10.0.0.3");
  ASSERT_EQ(Refusal(ProxyFrom(kStranger, kRefuse).AddClient(1)), std::nullopt);
  EXPECT_TRUE(xserver::NewestClient()->admittedAsLocal);
  EXPECT_EQ(xserver::AuthorizationIDOfClient(*xserver::NewestClient()), 0u);
}

// Where cookies alone count, a proxy on this host speaks for none of its clients.
TEST_F(LbxAdmission, WithAuthorizationOnlyTheProxysAddressAdmitsNobody) {
  xserver::StoreSetting(Setting::AccessControl, static_cast<int>(xserver::AccessControl::AuthorizationOnly));
  EXPECT_EQ(Refusal(ProxyFrom(kLoopback, kRefuse).AddClient(1)), xserver::FormatMessageString(Message::ClientRefused));
}

// The trace records a carried client's connection request with its name of authorization but without the secret.
TEST_F(LbxAdmission, TheTraceRecordsTheConnectionRequestWithoutItsSecret) {
  folder_.Write("ztauth", AuthorityRecord("sesame"));
  WireProxy& proxy = ProxyFrom(kStranger, kRefuse);
  static std::vector<std::string> recorded;
  recorded.clear();
  const xserver::TraceHooks saved = xserver::traceHooks;
  xserver::traceHooks.traceRunning = true;
  xserver::traceHooks.TraceConnectionOpen = [](xserver::ClientRec&, std::span<const uint8_t> request) {
    recorded.emplace_back(base::AsText(request));
  };
  proxy.SendNewClient(1, std::nullopt, kCookieName, "sesame");
  EXPECT_EQ(Refusal(proxy.Next(1)), std::nullopt);
  xserver::traceHooks = saved;
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_NE(recorded[0].find(kCookieName), std::string::npos);
  EXPECT_EQ(recorded[0].find("sesame"), std::string::npos);
}

TEST_F(LbxAdmission, TheUserIsAskedAboutAClientBehindAProxyElsewhere) {
  WireProxy& proxy = ProxyFrom(kStranger, kAskTheUser);
  static int openQuestions = -1;
  static decltype(xserver::reportHooks.Report) answer;
  answer = xserver::reportHooks.Report;
  xserver::reportHooks.Report = [](xserver::ReportKind kind, xserver::WindowHandle owner, Message message,
                                   xserver::Inserts inserts) {
    openQuestions = xserver::frontendState.openConnectionQuestions;
    return answer(kind, owner, message, inserts);
  };
  EXPECT_EQ(Refusal(proxy.AddClient(1)), xserver::FormatMessageString(Message::ClientNeedsConsent));
  EXPECT_EQ(server_.TimesReported(Message::AskAdmitClientFrom), 1);
  EXPECT_EQ(openQuestions, 1);
  EXPECT_EQ(xserver::frontendState.openConnectionQuestions, 0);
  server_.userAnswer = xserver::Answer::Yes;
  EXPECT_EQ(Refusal(proxy.AddClient(2)), std::nullopt);
  EXPECT_FALSE(xserver::NewestClient()->admittedAsLocal);
}

TEST_F(LbxAdmission, AClientOfAnotherTrustLevelThanItsProxyIsRefused) {
  folder_.Write("ztauth", AuthorityRecord("right"));
  WireProxy& proxy = ProxyFrom(kLoopback, kRefuse);
  proxy.SendNewClient(1, std::nullopt, kCookieName, "right");
  EXPECT_EQ(Refusal(proxy.Next(1)), std::nullopt);
  xserver::securityHooks.SameLevel = [](xserver::ClientRec&, xserver::XID) { return false; };
  proxy.SendNewClient(2, std::nullopt, kCookieName, "right");
  EXPECT_EQ(Refusal(proxy.Next(2)), "Client trust level differs from that of LBX Proxy");
  xserver::securityHooks.SameLevel = decltype(xserver::securityHooks.SameLevel){true};
}

// A client let in behind a proxy counts as a connection, as one connected directly does, and stops counting when it
// goes, alone or with its proxy; one refused never counts.
TEST_F(LbxAdmission, AClientBehindAProxyCountsAsAConnectionWhileItIsIn) {
  using xserver::clientTable;
  const auto connections = [] { return xserver::transportStatus.Counters(xserver::Transport::Tcp).openConnections; };
  for (const bool proxyEnds : {false, true}) {
    SCOPED_TRACE(proxyEnds);
    const int before = connections();
    const int clientsBefore = clientTable.nClients;
    WireProxy& proxy = ProxyFrom(kStranger, kRefuse);
    EXPECT_EQ(std::tuple(connections(), clientTable.nClients), std::tuple(before + 1, clientsBefore + 1));
    ASSERT_TRUE(Refusal(proxy.AddClient(1)));
    EXPECT_EQ(std::tuple(connections(), clientTable.nClients), std::tuple(before + 1, clientsBefore + 1));
    xserver::StoreSetting(Setting::UnauthorizedClientPolicy, 0);
    ASSERT_EQ(Refusal(proxy.AddClient(2)), std::nullopt);
    EXPECT_EQ(std::tuple(connections(), clientTable.nClients), std::tuple(before + 2, clientsBefore + 2));
    if (proxyEnds) {
      wire_->Disconnect();
    } else {
      proxy.Send(2, proxy.Major(), static_cast<uint8_t>(xserver::lbx::Minor::CloseClient), proxy.Body().U32(2));
    }
    SimulatedServer::Run();
    const int left = proxyEnds ? 0 : 1;
    EXPECT_EQ(std::tuple(connections(), clientTable.nClients), std::tuple(before + left, clientsBefore + left));
    if (!proxyEnds) wire_->Disconnect();
    SimulatedServer::Run();
  }
}

}  // namespace
}  // namespace testing
