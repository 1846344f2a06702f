// Who the access-control mode alone makes untrusted, for clients that connect without a valid authorization.
#include <gtest/gtest.h>
#include <xcb/xproto.h>

#include "xserver/ext/security/security.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace testing {
namespace {

using xserver::TrustLevel;

// An address that is neither the loopback one nor the simulated host's own.
constexpr uint32_t kStranger = 0x0A000003;

// Each case starts a fresh server, since the mode is one of its settings. Modes 1 and 2 leave
// local clients trusted and make the stranger untrusted, while mode 0 trusts even the stranger.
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
    // Byte 9 of a QueryExtension reply is the major opcode, and minor opcode 0 is SECURITY's
    // QueryVersion. The body asks for version 1.0.
    const XPacket version = client.Ask(security.U8(9), 0, client.Body().U16(1).U16(0));
    EXPECT_EQ(version.IsReply(), level == TrustLevel::Trusted) << mode << " " << std::hex << from;
  }
}

// The box of a server report runs a message loop of its own, whose lookups are no client's.
TEST(AccessMode, AnUntrustedClientsLookupsPassWhileAServerReportIsShown) {
  SimulatedServer server{{.numbers = {{Setting::AccessControl, 2}, {Setting::UnauthorizedClientPolicy, 0}},
                          .initExtensions = &xserver::SecurityExtensionInit}};
  SimulatedClient trusted = server.Open(xserver::kLoopbackAddress);
  ASSERT_TRUE(trusted.SetUp().Accepted());
  SimulatedClient untrusted = server.Open(kStranger);
  ASSERT_TRUE(untrusted.SetUp().Accepted());
  const uint32_t pixmap = trusted.NewId();
  trusted.Send(XCB_CREATE_PIXMAP, 1, trusted.Body().U32(pixmap).U32(trusted.Root()).U16(4).U16(4));
  // Waits until the server has made the pixmap; otherwise the other client's read could fail
  // merely because it came first.
  ASSERT_TRUE(trusted.RoundTrip());
  // Asks for one pixel of the trusted client's pixmap. The same request runs twice, so only the
  // report count can explain the different results.
  const auto read = [&] {
    return untrusted.Ask(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP,
                         untrusted.Body().U32(pixmap).I16(0).I16(0).U16(1).U16(1).U32(~0u));
  };
  EXPECT_EQ(read().ErrorCode(), XCB_DRAWABLE);
  // Stands for one report box on the screen, without opening any.
  xserver::reportBoxCount = 1;
  EXPECT_TRUE(read().IsReply());
  // The count is a global that outlives this server, so it is put back for later tests.
  xserver::reportBoxCount = 0;
}

}  // namespace
}  // namespace testing
