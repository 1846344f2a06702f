// XC-APPGROUP: groups, their members, and windows that stand for other programs' windows.
#include "xserver/ext/tests/extension_client.h"
#include "xserver/ext/tests/lbx_wire_proxy.h"

namespace testing {
namespace {

enum Minor : uint8_t { kVersion, kCreate, kDestroy, kGetAttr, kQuery, kCreateAssoc, kDestroyAssoc };
// Create expects its values in the ascending order of these bits, however the mask is spelled:
// kDefaultRoot | kSingleScreen | kLeader takes {1, root, 0}.
enum Attribute : uint32_t {
  kSingleScreen = 1,
  kDefaultRoot = 2,
  kRootVisual = 4,
  kColormap = 8,
  kBlack = 16,
  kWhite = 32,
  kLeader = 64
};

constexpr char kCookieProtocol[] = "MIT-MAGIC-COOKIE-1";

class AppGroup : public TestWithParam<base::ByteOrder> {
 protected:
  // Without access control, a client that a proxy carries takes the proxy's authorization.
  static void SetUpTestSuite() {
    server_.emplace(XServerOptions{.numbers = {{Setting::ScreenWindowMode, 0}, {Setting::AccessControl, 0}}});
  }
  static void TearDownTestSuite() { server_.reset(); }

  // The values are sent as given and not compared with the mask, so a test can announce more than
  // it sends.
  XPacket Create(uint32_t group, uint32_t mask, const std::vector<uint32_t>& values) {
    base::ByteWriter body = creator_.Body().U32(group).U32(mask);
    for (const uint32_t value : values) body.U32(value);
    return creator_.CheckMinor(kCreate, body);
  }

  // A client that connects with a trusted authorization that names the group.
  std::pair<RawClient, SetupAnswer> Member(uint32_t group) {
    ExtensionClient security{*server_, GetParam(), "SECURITY"};
    const std::string_view protocol = kCookieProtocol;
    // The request gives the lengths of the protocol name and of its data, then a mask for two
    // values, the name padded to 4 bytes, and the values themselves: 0 for the trust level and the
    // group's id.
    const XPacket made = security.AskMinor(1, security.Body()
                                                  .U16(static_cast<uint16_t>(protocol.size()))
                                                  .U16(0)
                                                  .U32(2 | 4)
                                                  .Text(protocol)
                                                  .Align(4)
                                                  .U32(0)
                                                  .U32(group));
    EXPECT_TRUE(made.IsReply());
    RawClient member{server_->Port(), GetParam()};
    // The server made up the cookie, so the member has to take it from the reply: its length is at
    // byte 12 and its bytes follow the 32 fixed ones.
    SetupAnswer answer = member.SetUp({.authName = kCookieProtocol, .authData = made.Text(32, made.U16(12))});
    EXPECT_TRUE(answer.Accepted());
    return {std::move(member), answer};
  }

  static inline std::optional<XServer> server_;
  ExtensionClient creator_{*server_, GetParam(), "XC-APPGROUP"};
};

INSTANTIATE_TEST_SUITE_P(, AppGroup, kBothByteOrders);

TEST_P(AppGroup, ChecksWhatMakesAGroup) {
  const XPacket version = creator_.AskMinor(kVersion, creator_.Body().U16(1).U16(0));
  EXPECT_EQ(std::tuple(version.U16(8), version.U16(10)), std::tuple(1, 0));
  const uint32_t group = creator_.NewId();
  // A group without a default root is refused, even when the mask is empty and the length right.
  EXPECT_EQ(Create(group, 0, {}).ErrorCode(), XCB_WINDOW);
  // The mask announces one value and none is sent.
  EXPECT_EQ(Create(group, kDefaultRoot, {}).ErrorCode(), XCB_LENGTH);
  EXPECT_EQ(Create(group, kDefaultRoot | kRootVisual, {creator_.Root(), 0x7777}).ErrorCode(), XCB_MATCH);
  EXPECT_EQ(Create(group, kDefaultRoot | kColormap, {creator_.Root(), 0x7777}).ErrorCode(), XCB_COLORMAP);
  // The id 0x1234 is not from the range that the server gave this client.
  EXPECT_EQ(Create(0x1234, kDefaultRoot, {creator_.Root()}).ErrorCode(), XCB_ID_CHOICE);

  EXPECT_EQ(Create(group, kDefaultRoot | kSingleScreen | kLeader, {1, creator_.Root(), 0}).ErrorCode(), 0);
  const XPacket attributes = creator_.AskMinor(kGetAttr, creator_.Body().U32(group));
  // The root is at byte 8 and the visual, which was not named, is 0 at byte 12. Bytes 28 and 29
  // are the flags for the single screen and the leader.
  EXPECT_EQ(std::tuple(attributes.U32(8), attributes.U32(12), attributes.U8(28), attributes.U8(29)),
            std::tuple(creator_.Root(), 0, 1, 1));
  EXPECT_EQ(creator_.CheckMinor(kDestroy, creator_.Body().U32(group)).ErrorCode(), 0);
  // Once destroyed, the group's id is unknown to both requests, and each reports the extension's
  // first error with that id as its value. AskMinor serves for kDestroy too, since an error is
  // what comes back.
  for (const Minor minor : {kDestroy, kGetAttr}) {
    const XPacket error = creator_.AskMinor(minor, creator_.Body().U32(group));
    EXPECT_EQ(std::tuple(error.ErrorCode(), error.ErrorValue()), std::tuple(creator_.Error(0), group)) << minor;
  }
}

TEST_P(AppGroup, AMemberSeesTheGroupsScreenAndLeavesWithTheLeader) {
  // A colormap of the root visual, which the members are shown as the default.
  const XPacket setup = creator_.QueryExtension("XC-APPGROUP");
  const uint32_t colormap = creator_.NewId();
  const uint32_t rootVisual = creator_.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, creator_.Body().U32(creator_.Root())).U32(8);
  creator_.Send(XCB_CREATE_COLORMAP, 0, creator_.Body().U32(colormap).U32(creator_.Root()).U32(rootVisual));
  const uint32_t group = creator_.NewId();
  // The single-screen flag comes first, and the last 0 belongs to kLeader. Black is 7 and white 9,
  // numbers chosen apart so that the check below can tell them from each other.
  ASSERT_EQ(Create(group, kSingleScreen | kDefaultRoot | kColormap | kBlack | kWhite | kLeader,
                   {1, creator_.Root(), colormap, 7, 9, 0})
                .ErrorCode(),
            0);

  auto [first, firstSetup] = Member(group);
  auto [second, secondSetup] = Member(group);
  // The screen follows the vendor text and the pixmap formats.
  const size_t screen = 40 + ((firstSetup.U16(24) + 3) & ~3u) + 8 * firstSetup.U8(29);
  // A screen record starts with the root, followed by the default colormap, the white pixel and
  // the black pixel, which is why 9 stands before 7.
  EXPECT_EQ(std::tuple(firstSetup.U8(28), firstSetup.U32(screen + 4), firstSetup.U32(screen + 8),
                       firstSetup.U32(screen + 12)),
            std::tuple(1, colormap, 9, 7));
  EXPECT_EQ(creator_.AskMinor(kQuery, creator_.Body().U32(second.IdBase())).U32(8), group);
  // The creator leads the group but did not connect with its authorization, so it is not a member.
  EXPECT_EQ(creator_.AskMinor(kQuery, creator_.Body().U32(creator_.IdBase())).ErrorCode(), XCB_MATCH);

  EXPECT_EQ(creator_.CheckMinor(kDestroy, creator_.Body().U32(group)).ErrorCode(), 0);
  // An empty read means that the server closed the connection: destroying the group takes its
  // members along.
  EXPECT_TRUE(first.Read().bytes.empty());
  EXPECT_TRUE(second.Read().bytes.empty());
  (void)setup;
}

// The leader, not a window manager, decides where its members' top-level windows go.
TEST_P(AppGroup, AMembersMapGoesToTheLeader) {
  const uint32_t group = creator_.NewId();
  ASSERT_EQ(Create(group, kDefaultRoot | kLeader, {creator_.Root(), 0}).ErrorCode(), 0);
  auto [member, setup] = Member(group);
  const uint32_t window = member.NewId();
  // The window sits at 0, 0 and is 10 by 10 without a border. Class 1 is InputOutput, and visual 0
  // copies the parent's.
  member.Send(XCB_CREATE_WINDOW, 0,
              member.Body().U32(window).U32(member.Root()).U32(0).U16(10).U16(10).U16(0).U16(1).U32(0).U32(0));
  member.Send(XCB_MAP_WINDOW, 0, member.Body().U32(window));
  // The round trip makes sure that the map request was handled before the creator reads, so the
  // event is already on its way.
  EXPECT_TRUE(member.RoundTrip());
  const XPacket request = creator_.Read();
  // The request names the group where a window manager would find the parent, so the leader can
  // tell which group the window belongs to.
  EXPECT_EQ(std::tuple(request.U8(0), request.U32(4), request.U32(8)), std::tuple(XCB_MAP_REQUEST, group, window));
  const XPacket state = member.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, member.Body().U32(window));
  // The map was handed to the leader, which did nothing with it, so the window stays unmapped.
  EXPECT_EQ(state.U8(26), XCB_MAP_STATE_UNMAPPED);
  (void)setup;
}

// A member that a proxy carries is told its group's screen in the short answer: the group's colormap and pixels,
// and the screen's root visual where the group names none.
TEST_P(AppGroup, AMemberBehindAProxyIsToldTheGroupsScreen) {
  const uint32_t rootVisual = creator_.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, creator_.Body().U32(creator_.Root())).U32(8);
  const uint32_t colormap = creator_.NewId();
  creator_.Send(XCB_CREATE_COLORMAP, 0, creator_.Body().U32(colormap).U32(creator_.Root()).U32(rootVisual));
  const uint32_t group = creator_.NewId();
  ASSERT_EQ(Create(group, kDefaultRoot | kColormap | kBlack | kWhite, {creator_.Root(), colormap, 7, 9}).ErrorCode(),
            0);
  auto [wire, setup] = Member(group);
  WireProxy proxy{wire, GetParam()};
  ASSERT_EQ(proxy.Start(base::ByteVector{0}, false).size(), 32u);
  const ProxyMessage answer = proxy.AddClient(5);
  ASSERT_EQ(std::tuple(answer.U8(0), answer.U8(1), answer.U16(6)), std::tuple(1, 2, 8));
  // The group named no visual, so the second word is the root's own visual; the colormap and the
  // two pixels are the group's.
  EXPECT_EQ(std::tuple(answer.U32(16), answer.U32(20), answer.U32(24), answer.U32(28), answer.U32(32)),
            std::tuple(creator_.Root(), rootVisual, colormap, 7, 9));
  // The word at byte 12 stands for the new client: asking about it answers the group, so the
  // client became a member through the proxy's authorization.
  EXPECT_EQ(creator_.AskMinor(kQuery, creator_.Body().U32(answer.U32(12))).U32(8), group);
  EXPECT_EQ(creator_.CheckMinor(kDestroy, creator_.Body().U32(group)).ErrorCode(), 0);
  (void)setup;
}

TEST_P(AppGroup, AssociatesOnlyWin32WindowsUnderNewIds) {
  // The 4 is the size in bytes of the handle that follows.
  const auto assoc = [&](uint32_t window, uint16_t type, uint32_t handle) {
    return creator_.CheckMinor(kCreateAssoc, creator_.Body().U32(window).U16(type).U16(4).U32(handle)).ErrorCode();
  };
  EXPECT_EQ(assoc(creator_.NewId(), 0, 0), XCB_MATCH);
  EXPECT_EQ(assoc(0, 2, 0), XCB_MATCH);
  EXPECT_EQ(assoc(0x1234, 2, 0), XCB_ID_CHOICE);
  // The type and the new id pass here, so the error is about the handle, which names no window.
  EXPECT_EQ(assoc(creator_.NewId(), 2, 0xDEAD0), XCB_WINDOW);
  // The root has no association, and destroying one there passes quietly, but an id that is no
  // window at all is an error.
  EXPECT_EQ(creator_.CheckMinor(kDestroyAssoc, creator_.Body().U32(creator_.Root())).ErrorCode(), 0);
  EXPECT_EQ(creator_.CheckMinor(kDestroyAssoc, creator_.Body().U32(0x1234)).ErrorCode(), XCB_WINDOW);
}

}  // namespace
}  // namespace testing
