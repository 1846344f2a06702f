// SECURITY: authorizations, trust levels and what untrusted clients may do.
#include "testing/temp_folder.h"
#include "xserver/ext/tests/extension_client.h"

namespace testing {
namespace {

// Sent by position as the minor opcode: 0, 1 and 2.
enum Minor : uint8_t { kVersion, kGenerate, kRevoke };
// Mask bits that say which values follow a kGenerate request. The values come in the order of the
// bits from the lowest, one word each; 16 is the first bit that the server refuses.
enum Values : uint32_t { kTimeout = 1, kTrustLevel = 2, kGroup = 4, kEventMask = 8 };
// The level is sent as 0 or 1; 2 is refused with that number as the error value.
enum TrustLevel : uint32_t { kTrusted, kUntrusted };

constexpr char kCookieProtocol[] = "MIT-MAGIC-COOKIE-1";
constexpr char kMasterCookie[] = "00112233445566778899aabbccddeeff";

// Takes two digits at a time, so "0aff" gives the bytes 10 and 255. A single digit left at the end
// is dropped, and std::stoi throws on a pair that does not start with a hex digit.
std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return bytes;
}

// One entry of an authority file, which the server reads from its user directory.
std::string AuthorityFile(const std::string& cookie) {
  // The file format is big-endian, whatever byte order the test's clients use.
  base::ByteWriter file{base::ByteOrder::Big};
  // After the 16-bit family come four strings, each behind a 16-bit length: an empty address, the
  // display number "0", the protocol name and the cookie. The sizeof counts the closing zero, so 1
  // is taken off to give 18 for the name.
  file.U16(256).U16(0).U16(1).Text("0").U16(sizeof kCookieProtocol - 1).Text(kCookieProtocol);
  file.U16(static_cast<uint16_t>(cookie.size())).Text(cookie);
  return std::string(base::AsText(file.View()));
}

// The two halves of a new authorization: the id serves to revoke it and to know it again in
// events, the cookie to connect under it. The cookie is held as raw bytes, not as hex digits.
struct Generated {
  uint32_t id;
  std::string cookie;
};

// The tests share one server but each has its own master_, a connection made with the cookie from
// the authority file. That connection generates and revokes authorizations, and the other clients
// connect with the cookies it receives.
class Security : public TestWithParam<base::ByteOrder> {
 protected:
  // The authority file must be in place when the server starts, since master_ connects with its
  // cookie. The policy is read from the source tree, so a change to that file can change what
  // these tests see.
  static void SetUpTestSuite() {
    server_.emplace(XServerOptions{
        .numbers = {{Setting::ScreenWindowMode, 1},
                    {Setting::AccessControl, 2},
                    {Setting::UnauthorizedClientPolicy, 2}},
        .files = {{"ztauth", AuthorityFile(FromHex(kMasterCookie))},
                  {"ztpolicy", ReadFileText(SourcePath("xserver/ext/security/policy/ztpolicy")).value_or("")}}});
  }
  static void TearDownTestSuite() { server_.reset(); }

  // A refused setup is not reported here. A test that expects a refusal passes an answer to look
  // at; the others notice it at their first request.
  static RawClient Connect(const std::string& cookie, SetupAnswer* answer = nullptr) {
    RawClient client{server_->Port(), GetParam()};
    const SetupAnswer setup = client.SetUp({.authName = kCookieProtocol, .authData = cookie});
    if (answer) *answer = setup;
    return client;
  }

  // The master's requests to SECURITY.
  XPacket Generate(uint32_t mask, const std::vector<uint32_t>& values, std::string_view protocol = kCookieProtocol) {
    base::ByteWriter body = master_.Body();
    // The first length is that of the protocol name, the second that of the authorization data, of
    // which there is none. The name is padded so that the values start on a word: 18 letters take
    // up 20 bytes.
    body.U16(static_cast<uint16_t>(protocol.size())).U16(0).U32(mask).Text(protocol).Align(4);
    // No check is made against the mask. A caller gives one value per bit set, from the lowest, or
    // leaves one out on purpose to get a Length error.
    for (const uint32_t value : values) body.U32(value);
    return master_.Ask(security_.U8(9), kGenerate, body);
  }

  Generated GenerateUntrusted(uint32_t timeout = 0) {
    // The event mask 1 makes the server tell the master when this authorization is revoked;
    // without it the tests that wait for that event would find none.
    const XPacket reply = Generate(kTimeout | kTrustLevel | kEventMask, {timeout, kUntrusted, 1});
    EXPECT_TRUE(reply.IsReply());
    // The reply has the id at byte 8, the length of the cookie at 12 and the cookie itself from
    // 32.
    return {reply.U32(8), reply.Text(32, reply.U16(12))};
  }

  // The events that the master has been sent, up to the reply of a round trip.
  std::vector<XPacket> MasterEvents() {
    std::vector<XPacket> events;
    // A request that always has a reply, which the server sends after the events already due. A
    // reply left unread from an earlier request would end the loop too soon.
    master_.Send(XCB_GET_INPUT_FOCUS);
    for (XPacket packet = master_.Read(); !packet.IsReply(); packet = master_.Read()) events.push_back(packet);
    return events;
  }

  static inline std::optional<XServer> server_;
  // Must be declared before security_, whose initializer uses this connection.
  RawClient master_ = Connect(FromHex(kMasterCookie));
  // The whole reply is kept because the tests take their numbers from it: the major opcode at byte
  // 9, the first event at 10 and the first error at 11.
  XPacket security_ = master_.QueryExtension("SECURITY");
};

INSTANTIATE_TEST_SUITE_P(, Security, kBothByteOrders);

TEST_P(Security, ChecksTheValuesOfAnAuthorization) {
  EXPECT_EQ(master_.Ask(security_.U8(9), kVersion, master_.Body().U16(1).U16(0)).U16(8), 1);
  const XPacket badMask = Generate(16, {0});
  EXPECT_EQ(std::tuple(badMask.ErrorCode(), badMask.ErrorValue()), std::tuple(XCB_VALUE, 16));
  EXPECT_EQ(Generate(kTrustLevel, {2}).ErrorValue(), 2);
  EXPECT_EQ(Generate(kEventMask, {2}).ErrorValue(), 2);
  EXPECT_EQ(Generate(kTimeout, {}).ErrorCode(), XCB_LENGTH);
  // The extension has two errors. An unknown protocol gives the second, hence the 1 added; an
  // unknown id in kRevoke gives the first.
  EXPECT_EQ(Generate(0, {}, "XDM-AUTHORIZATION-1").ErrorCode(), security_.U8(11) + 1);
  EXPECT_EQ(master_.Check(security_.U8(9), kRevoke, master_.Body().U32(0x1234)).ErrorCode(), security_.U8(11));
}

TEST_P(Security, AnUntrustedClientSeesOnlySecureExtensionsAndPermittedProperties) {
  const Generated untrusted = GenerateUntrusted();
  EXPECT_EQ(untrusted.cookie.size(), 16);
  RawClient client = Connect(untrusted.cookie);

  const XPacket list = client.Ask(XCB_LIST_EXTENSIONS);
  std::vector<std::string> names;
  // Byte 1 holds the number of names, and each name is a length byte with its letters and no
  // closing zero. The first, of 10 letters, starts at 32, so the next is at 32 + 1 + 10 = 43.
  for (size_t at = 32; names.size() < list.U8(1); at += 1 + list.U8(at))
    names.push_back(list.Text(at + 1, list.U8(at)));
  EXPECT_EQ(names, (std::vector<std::string>{"ZYV_XPrint", "BIG-REQUESTS", "LBX"}));
  EXPECT_FALSE(client.QueryExtension("SHAPE").U8(8));
  // The opcode is taken from the master's answer: knowing the number does not help, as the server
  // treats it as an unknown request.
  EXPECT_EQ(client.Ask(master_.QueryExtension("SHAPE").U8(9), 0).ErrorCode(), XCB_REQUEST);
  EXPECT_EQ(client.Ask(security_.U8(9), kVersion, client.Body().U32(0)).ErrorCode(), XCB_REQUEST);

  // The policy lets it read RESOURCE_MANAGER from the root and ignores its writes; nothing else.
  const uint32_t resources =
      master_.Ask(XCB_INTERN_ATOM, 0, master_.Body().U16(16).U16(0).Text("RESOURCE_MANAGER")).U32(8);
  master_.Send(
      XCB_CHANGE_PROPERTY, 0,
      master_.Body().U32(master_.Root()).U32(resources).U32(XCB_ATOM_STRING).U8(8).Zeros(3).U32(3).Text("a:b"));
  ASSERT_TRUE(master_.RoundTrip());  // the other connection is read only then
  const auto getProperty = [&](uint32_t property, uint8_t remove = 0) {
    // Type 0 accepts a property of any type, and the length of 10 words reads up to 40 bytes from
    // the start. The remove flag asks for deletion after the read.
    return client.Ask(XCB_GET_PROPERTY, remove, client.Body().U32(client.Root()).U32(property).U32(0).U32(0).U32(10));
  };
  EXPECT_EQ(getProperty(resources).Text(32, 3), "a:b");
  client.Send(XCB_CHANGE_PROPERTY, 0,
              client.Body().U32(client.Root()).U32(resources).U32(XCB_ATOM_STRING).U8(8).Zeros(3).U32(1).Text("x"));
  EXPECT_EQ(getProperty(resources).Text(32, 3), "a:b");
  // Reading with deletion is a change as well. Unlike the write, which is silently dropped, it
  // fails with an error that names the property.
  const XPacket removed = getProperty(resources, 1);
  EXPECT_EQ(std::tuple(removed.ErrorCode(), removed.ErrorValue()), std::tuple(XCB_ATOM, resources));
  master_.Send(XCB_CHANGE_PROPERTY, 0,
               master_.Body()
                   .U32(master_.Root())
                   .U32(XCB_ATOM_CUT_BUFFER0)
                   .U32(XCB_ATOM_STRING)
                   .U8(8)
                   .Zeros(3)
                   .U32(1)
                   .Text("c"));
  ASSERT_TRUE(master_.RoundTrip());
  // The property was set by the master just before, so the refusal concerns one that really
  // exists.
  EXPECT_EQ(getProperty(XCB_ATOM_CUT_BUFFER0).ErrorCode(), XCB_ATOM);

  // It may make a window on the root and watch the root's properties, but not draw there.
  const uint32_t window = client.NewId();
  EXPECT_EQ(client
                .Check(XCB_CREATE_WINDOW, 0,
                       client.Body().U32(window).U32(client.Root()).U32(0).U16(10).U16(10).U16(0).U16(1).U32(0).U32(0))
                .ErrorCode(),
            0);
  const auto selectOnRoot = [&](uint32_t events) {
    return client
        .Check(XCB_CHANGE_WINDOW_ATTRIBUTES, 0, client.Body().U32(client.Root()).U32(XCB_CW_EVENT_MASK).U32(events))
        .ErrorCode();
  };
  // The same request on the same window is judged by its events: property changes may be watched,
  // button presses give a Window error.
  EXPECT_EQ(selectOnRoot(XCB_EVENT_MASK_PROPERTY_CHANGE), 0);
  EXPECT_EQ(selectOnRoot(XCB_EVENT_MASK_BUTTON_PRESS), XCB_WINDOW);
  const uint32_t gc = client.NewId();
  // Making a context for the root is allowed; it is the drawing with it that fails.
  EXPECT_EQ(client.Check(XCB_CREATE_GC, 0, client.Body().U32(gc).U32(client.Root()).U32(0)).ErrorCode(), 0);
  EXPECT_EQ(client.Check(XCB_POLY_FILL_RECTANGLE, 0, client.Body().U32(client.Root()).U32(gc).U32(0).U16(1).U16(1))
                .ErrorCode(),
            XCB_DRAWABLE);
  // Nor may it touch what trusted clients made.
  const uint32_t trusted = master_.NewId();
  master_.Send(XCB_CREATE_WINDOW, 0,
               master_.Body().U32(trusted).U32(master_.Root()).U32(0).U16(10).U16(10).U16(0).U16(1).U32(0).U32(0));
  // Waits until the window exists. An id that names nothing would give the same Window error, and
  // the check after it would prove nothing.
  master_.RoundTrip();
  EXPECT_EQ(client.Check(XCB_MAP_WINDOW, 0, client.Body().U32(trusted)).ErrorCode(), XCB_WINDOW);
}

// What lies over an untrusted client's window is not its to read, nor are the keys typed elsewhere.
TEST_P(Security, AnUntrustedClientReadsOnlyWhatItsWindowShows) {
  RawClient client = Connect(GenerateUntrusted().cookie);
  const auto mappedWindow = [](RawClient& owner, int16_t x, uint32_t colour) {
    const uint32_t window = owner.NewId();
    owner.Send(XCB_CREATE_WINDOW, 0,
               owner.Body()
                   .U32(window)
                   .U32(owner.Root())
                   .I16(x)
                   .I16(0)
                   .U16(40)
                   .U16(30)
                   .U16(0)
                   .U16(1)
                   .U32(0)
                   .U32(XCB_CW_BACK_PIXEL)
                   .U32(colour));
    owner.Send(XCB_MAP_WINDOW, 0, owner.Body().U32(window));
    return window;
  };
  // This window spans x 0 to 39 and the master's 20 to 59, so they overlap from 20. The round trip
  // between them fixes the order in which they are made, which puts the master's on top.
  const uint32_t own = mappedWindow(client, 0, 0x0000FF);
  EXPECT_TRUE(client.RoundTrip());
  mappedWindow(master_, 20, 0xFF0000);
  EXPECT_TRUE(master_.RoundTrip());
  // One row of 20 pixels from x 10, four bytes each after the head. Index 9 is thus x 19, the last
  // one uncovered, and index 10 is x 20.
  const XPacket image = client.Ask(XCB_GET_IMAGE, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                   client.Body().U32(own).I16(10).I16(5).U16(20).U16(1).U32(0xFFFFFFFF));
  ASSERT_TRUE(image.IsReply());
  const XPacket pixels{image.bytes, base::ByteOrder::Little};  // images keep the server's order
  EXPECT_EQ(pixels.U32(32) & 0xFFFFFF, 0x0000FF);              // x 10, its own
  EXPECT_EQ(pixels.U32(32 + 9 * 4) & 0xFFFFFF, 0x0000FF);      // x 19
  EXPECT_EQ(pixels.U32(32 + 10 * 4), 0);                       // x 20, under the other window
  EXPECT_EQ(pixels.U32(32 + 19 * 4), 0);

  // Key events would go to the root, which no untrusted client watches.
  const XPacket grab = client.Ask(XCB_GRAB_KEYBOARD, 0, client.Body().U32(own).U32(0).U8(1).U8(1).U16(0));
  EXPECT_EQ(grab.U8(1), XCB_GRAB_STATUS_ALREADY_GRABBED);
  // With 0 keys per modifier an empty body has the right length, so the error is about access and
  // not about the form.
  EXPECT_EQ(client.Check(XCB_SET_MODIFIER_MAPPING, 0, client.Body()).ErrorCode(), XCB_ACCESS);
}

TEST_P(Security, RevokingAnAuthorizationClosesItsClientsAndTellsTheSelectedOnes) {
  const Generated untrusted = GenerateUntrusted();
  RawClient client = Connect(untrusted.cookie);
  // Shows that the client was accepted and served, so that the empty packet read later means it
  // was closed by the revocation.
  EXPECT_TRUE(client.RoundTrip());
  master_.Send(security_.U8(9), kRevoke, master_.Body().U32(untrusted.id));
  const std::vector<XPacket> events = MasterEvents();
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(std::tuple(events[0].U8(0), events[0].U32(4)), std::tuple(security_.U8(10), untrusted.id));
  EXPECT_TRUE(client.Read().bytes.empty());
  SetupAnswer again;
  Connect(untrusted.cookie, &again);
  EXPECT_FALSE(again.Accepted());
}

TEST_P(Security, AnAuthorizationEndsOnlyAfterItsTimeoutUnused) {
  // The timeout is in seconds, so the 1500 ms of use below go well past it.
  const Generated untrusted = GenerateUntrusted(1);
  std::optional<RawClient> user{Connect(untrusted.cookie)};
  // Beyond its timeout, but in use all the while.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < until) ASSERT_TRUE(user->RoundTrip());
  EXPECT_TRUE(MasterEvents().empty());
  SetupAnswer second;
  // The connection is a temporary and closes at the end of the statement; after that, user alone
  // keeps the authorization in use.
  Connect(untrusted.cookie, &second);
  EXPECT_TRUE(second.Accepted());
  // From here nobody uses the authorization, so its timeout can run out. The read that follows
  // waits for the event that reports it.
  user.reset();
  const XPacket revoked = master_.Read();
  EXPECT_EQ(revoked.U32(4), untrusted.id);
  SetupAnswer late;
  Connect(untrusted.cookie, &late);
  EXPECT_FALSE(late.Accepted());
}

TEST(SecurityClients, XauthGeneratesACookieThatSeesOnlySecureExtensions) {
  const XServer server{{.numbers = {{Setting::AccessControl, 2}, {Setting::UnauthorizedClientPolicy, 2}},
                        .files = {{"ztauth", AuthorityFile(FromHex(kMasterCookie))}}}};
  ASSERT_EQ(server.Run(std::string("xauth add $DISPLAY . ") + kMasterCookie).status, 0);
  // The new cookie goes to a file of its own, so the default one still holds the master's for the
  // last command.
  const std::string untrusted = ShellQuote(server.UserDirectory().Path("untrusted"));
  const CommandResult generated = server.Run("xauth -f " + untrusted + " generate $DISPLAY . untrusted timeout 10");
  ASSERT_EQ(generated.status, 0) << generated.output;
  const CommandResult shown = server.Run("XAUTHORITY=" + untrusted + " xdpyinfo -queryExtensions");
  ASSERT_EQ(shown.status, 0) << shown.output;
  EXPECT_NE(shown.output.find("BIG-REQUESTS"), std::string::npos);
  EXPECT_NE(shown.output.find("ZYV_XPrint"), std::string::npos);
  for (const char* hidden : {"SHAPE", "SYNC", "XTEST", "SECURITY", "MIT-SUNDRY-NONSTANDARD", "ZYV-ADMIN", "DEC-XTRAP"})
    EXPECT_EQ(shown.output.find(hidden), std::string::npos) << hidden;
  // The same command under the master's cookie does list SECURITY, so its absence above is due to
  // the untrusted cookie and not to the tool.
  EXPECT_NE(server.Run("xdpyinfo -queryExtensions").output.find("SECURITY"), std::string::npos);
}

}  // namespace
}  // namespace testing
