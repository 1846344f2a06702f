// X windows that stand for the windows of another program, so that a client can draw inside them.
#include "xserver/desktop/tests/on_the_desktop.h"

namespace testing {
namespace {

constexpr uint8_t kCreateAssociation = 5;
constexpr uint16_t kWin32Window = 2;

TEST(OutsideWindows, AChainStandsForTheWindowAndItsClientEndsWithIt) {
  const OnTheDesktop x;
  const Window other = x.ShowOtherProgram();
  const Window edit = other.Child({.className = "Edit"});

  RawClient embedder = x.server.ConnectRaw();
  const uint8_t appGroup = embedder.QueryExtension("XC-APPGROUP").U8(9);
  const uint32_t inner = embedder.NewId();
  const auto handle = static_cast<uint32_t>(edit.Handle());
  EXPECT_EQ(embedder
                .Check(appGroup, kCreateAssociation,
                       embedder.Body().U32(inner).U16(kWin32Window).U16(sizeof handle).U32(handle))
                .ErrorCode(),
            0);

  // The program's window is the server's, with the program's handle on it; the inner one is the client's.
  const auto tree = x.client.Reply(xcb_query_tree_reply, xcb_query_tree(x.client, inner));
  const xcb_window_t outer = tree->parent;
  EXPECT_EQ(x.client.Reply(xcb_query_tree_reply, xcb_query_tree(x.client, outer))->parent, x.client.Root());
  EXPECT_EQ(x.Words(outer, x.client.Atom("EMBEDWIN")), std::vector<uint32_t>{static_cast<uint32_t>(other.Handle())});
  EXPECT_EQ(x.Place(inner), edit.ClientArea());
  const xcb_window_t drawn = embedder.NewId();
  embedder.Send(XCB_CREATE_WINDOW, 0,
                embedder.Body().U32(drawn).U32(inner).U32(0).U16(50).U16(20).U16(0).U16(1).U32(0).U32(0));
  EXPECT_TRUE(embedder.RoundTrip());

  other.Close();
  WaitFor([&] { return !embedder.RoundTrip(); }, "the embedding client to be closed");
  EXPECT_TRUE(x.client.Sync());
}

// A window that a client has put into an X window standing for another program's edit control.
struct Visitor {
  explicit Visitor(const OnTheDesktop& x) : other(x.ShowOtherProgram()), embedder(x.server.ConnectRaw()) {
    const uint8_t appGroup = embedder.QueryExtension("XC-APPGROUP").U8(9);
    const uint32_t inner = embedder.NewId();
    const auto handle = static_cast<uint32_t>(other.Child({.className = "Edit"}).Handle());
    EXPECT_EQ(embedder
                  .Check(appGroup, kCreateAssociation,
                         embedder.Body().U32(inner).U16(kWin32Window).U16(sizeof handle).U32(handle))
                  .ErrorCode(),
              0);
    window = x.Prepare("Visitor", {10, 10, 100, 80});
    x.client.Check(xcb_reparent_window_checked(x.client, window, inner, 5, 5));
    x.client.MapAndWait(window);
  }

  Window other;
  RawClient embedder;
  xcb_window_t window = 0;
};

// Out of the other program's window it is a top-level window again, not a child of the hidden screen window.
TEST(OutsideWindows, AWindowTakenOutOfOneBecomesATopLevelAgain) {
  const OnTheDesktop x;
  const Visitor visitor{x};
  x.client.Check(xcb_reparent_window_checked(x.client, visitor.window, x.client.Root(), 200, 150));
  EXPECT_TRUE(XServer::TopLevel("Visitor").Visible());
}

// Moved on from the other program's window into an ordinary one, it keeps a Windows window of its own there.
TEST(OutsideWindows, AWindowTakenOutOfOneIntoAnotherKeepsAWindowOfItsOwn) {
  const OnTheDesktop x;
  const Visitor visitor{x};
  const TopLevel host = x.Show(x.Prepare("Host", {100, 100, 300, 200}));
  x.client.Check(xcb_reparent_window_checked(x.client, visitor.window, host.id, 30, 40));
  const Window own = host.native.Child({.className = "ZTClientClass"});
  EXPECT_EQ(x.Place(visitor.window), own.ClientArea());
  EXPECT_EQ(x.Place(visitor.window).x, x.Place(host.id).x + 30);
}

TEST(OutsideWindows, AHandleThatNamesNoWindowIsRefused) {
  const OnTheDesktop x;
  RawClient embedder = x.server.ConnectRaw();
  const uint8_t appGroup = embedder.QueryExtension("XC-APPGROUP").U8(9);
  const uint32_t inner = embedder.NewId();
  constexpr uint32_t kNoWindow = 0x7FFFFFF0;
  EXPECT_EQ(embedder
                .Check(appGroup, kCreateAssociation,
                       embedder.Body().U32(inner).U16(kWin32Window).U16(sizeof kNoWindow).U32(kNoWindow))
                .ErrorCode(),
            XCB_WINDOW);
  // Nothing was made under the id.
  const auto tree = x.client.Reply(xcb_query_tree_reply, xcb_query_tree(x.client, x.client.Root()));
  EXPECT_EQ(std::ranges::count(std::span{xcb_query_tree_children(tree.get()), tree->children_len}, inner), 0);
}

}  // namespace
}  // namespace testing
