// Who the access-control mode alone makes untrusted, for clients that connect without a valid authorization.
#include <gtest/gtest.h>

#include "xserver/ext/security/security.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace testing {
namespace {

using xserver::TrustLevel;

constexpr uint32_t kStranger = 0x0A000003;

TEST(AccessMode, OnlyClientsOfThisHostStayTrustedWithoutAnAuthorization) {
  const struct {
    int mode;
    uint32_t from;
    TrustLevel level;
  } cases[] = {
      {2, xserver::kLoopbackAddress, TrustLevel::Trusted},
      {2, FakeNetwork::kOwnAddress, TrustLevel::Trusted},
      {2, kStranger, TrustLevel::Untrusted},
      {1, xserver::kLoopbackAddress, TrustLevel::Trusted},
      {1, kStranger, TrustLevel::Untrusted},
      {0, kStranger, TrustLevel::Trusted},
  };
  for (const auto& [mode, from, level] : cases) {
    SimulatedServer server{{.numbers = {{Setting::AccessControl, mode}, {Setting::UnauthorizedClientPolicy, 0}},
                            .initExtensions = &xserver::SecurityExtensionInit}};
    SimulatedClient client = server.Open(from);
    ASSERT_TRUE(client.SetUp().Accepted()) << mode << " " << std::hex << from;
    EXPECT_EQ(client.Record().trustLevel, level) << mode << " " << std::hex << from;
    // An untrusted client may not even ask for SECURITY's version.
    const XPacket security = client.QueryExtension("SECURITY");
    const XPacket version = client.Ask(security.U8(9), 0, client.Body().U16(1).U16(0));
    EXPECT_EQ(version.IsReply(), level == TrustLevel::Trusted) << mode << " " << std::hex << from;
  }
}

}  // namespace
}  // namespace testing
