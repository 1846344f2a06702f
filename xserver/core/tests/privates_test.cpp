// The private words of clients, screens, windows, GCs and colormaps.
#include "xserver/core/dispatch/privates.h"

#include <gtest/gtest.h>
#include <xcb/xproto.h>

#include <algorithm>

#include "xserver/core/resources/resources.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace testing {
namespace {

using namespace xserver;

// What the extension below registered in the current generation.
struct Registered {
  int client = -1;
  int screen = -1;
  int window = -1;
  int windowWord = -1;  // no area: the word itself
  int gc = -1;
  int colormap = -1;
  // Starts at 0 rather than -1 because -1 is the result the test expects, so a registration that
  // did not run would show.
  int failedColormap = 0;
  int colormapAfterFailure = -1;
  unsigned windowSizeBefore = 0;
  int windowLenBefore = 0;
  int initCalls = 0;
};

// Shared between the registration function, which takes no arguments, and the tests, which read it
// once the server is up.
Registered registered;
int destroyed = 0;

struct Counted {
  ~Counted() { ++destroyed; }
};

constexpr unsigned kWindowArea = 32;

// Runs as the server's extension start-up. Clearing the record first drops the indices of the
// generation before and lets initCalls count from 0 again.
void RegisterPrivates() {
  ScreenRec& screen = TheScreen();
  registered = {};
  registered.client = AllocateClientPrivateIndex();
  EXPECT_TRUE(AllocateClientPrivate(registered.client, sizeof(uint64_t)));
  registered.screen = AllocateScreenPrivateIndex();
  // Size and word count have to be read before the first window index is allocated, since the test
  // works out the growth from them.
  registered.windowSizeBefore = screen.totalWindowSize;
  registered.windowLenBefore = screen.WindowPrivateLen;
  registered.window = AllocateWindowPrivateIndex();
  registered.windowWord = AllocateWindowPrivateIndex();
  EXPECT_TRUE(AllocateWindowPrivate(screen, registered.window, kWindowArea));
  EXPECT_TRUE(AllocateWindowPrivate(screen, registered.window, 8));  // a smaller size changes nothing
  // A size of 0 reserves the word but no area, so the word stays null until something is put
  // there.
  EXPECT_TRUE(AllocateWindowPrivate(screen, registered.windowWord, 0));
  registered.gc = AllocateGCPrivateIndex();
  EXPECT_TRUE(AllocateGCPrivate(screen, registered.gc, sizeof(uint64_t)));
  // The initialiser marks its own word with 7, so the test can tell that it ran on the default
  // colormap and with the right index.
  registered.colormap = AllocateColormapPrivateIndex([](ColormapRec& colormap, int index) {
    ++registered.initCalls;
    colormap.devPrivates[index].val = 7;
    return true;
  });
  // An initialiser that fails makes the allocation return -1. The next call passes none at all,
  // which is allowed, and shows which index follows a failure.
  registered.failedColormap = AllocateColormapPrivateIndex([](ColormapRec&, int) { return false; });
  registered.colormapAfterFailure = AllocateColormapPrivateIndex(nullptr);
}

// Whether the pointer lies behind the record, in the first `size` bytes of its block.
template <class Record>
bool Behind(const Record* record, size_t size, const void* pointer) {
  // The range is half open: the first byte after the record counts, the byte at `size` does not.
  // Only where the area starts is checked, not where it ends.
  const auto* start = reinterpret_cast<const std::byte*>(record);
  const auto* at = static_cast<const std::byte*>(pointer);
  return at >= start + sizeof(Record) && at < start + size;
}

TEST(Privates, EachIndexHasAWordAndARegisteredAreaLiesBehindTheRecord) {
  SimulatedServer server{{.initExtensions = RegisterPrivates}};
  ScreenRec& screen = TheScreen();
  EXPECT_EQ(registered.windowWord, registered.window + 1);
  // Each new word adds a pointer to the size, and the area its bytes.
  const int newWords = registered.windowWord + 1 - registered.windowLenBefore;
  EXPECT_EQ(screen.WindowPrivateLen, registered.windowWord + 1);
  // With 8-byte pointers and a WindowPrivateLen of 2 before, the new indices are 2 and 3, so
  // newWords is 3 + 1 - 2 = 2 and the size grows by 2 * 8 + 32 = 48. The second request for 8
  // bytes must not show up in this sum.
  EXPECT_EQ(screen.totalWindowSize, registered.windowSizeBefore + newWords * sizeof(void*) + kWindowArea);
  EXPECT_GT(screen.devPrivates.size(), static_cast<size_t>(registered.screen));

  SimulatedClient client = server.Connect();
  const uint32_t id = client.NewId();
  // Depth 0 copies the parent's. The body gives a 10 by 10 InputOutput window without border, and
  // the 8 zero bytes are the visual, copied from the parent, and an empty value mask.
  client.Check(XCB_CREATE_WINDOW, 0,
               client.Body().U32(id).U32(client.Root()).I16(0).I16(0).U16(10).U16(10).U16(0).U16(1).Zeros(8));
  auto* window = static_cast<WindowRec*>(LookupIDByType(id, kWindowResource));
  ASSERT_NE(window, nullptr);
  auto* area = PrivateOf<uint8_t>(*window, registered.window);
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(Behind(window, screen.totalWindowSize, area));
  // An area has to be zeroed when its record is made, since nothing has written to it yet.
  EXPECT_TRUE(std::all_of(area, area + kWindowArea, [](uint8_t byte) { return byte == 0; }));
  EXPECT_EQ(PrivateOf<void>(*window, registered.windowWord), nullptr);

  // An object behind a word goes with its record.
  destroyed = 0;
  // The word without an area takes an object made here. Destroying the window must run its
  // destructor exactly once, which is what the counter shows.
  EmplacePrivateOf<Counted>(PrivateKind::Window, *window, registered.windowWord);
  client.Check(XCB_DESTROY_WINDOW, 0, client.Body().U32(id));
  EXPECT_EQ(destroyed, 1);

  // A client's words lie behind its record; the server's client, made before any index, has a block of its own.
  ClientRec& record = client.Record();
  // The exact size of the block is not read here, so 256 bytes after the record serve as the bound
  // for both this check and its opposite below.
  EXPECT_TRUE(Behind(&record, sizeof(ClientRec) + 256, PrivateOf<void>(record, registered.client)));
  ASSERT_NE(PrivateOf<void>(ServerClient(), registered.client), nullptr);
  EXPECT_FALSE(Behind(&ServerClient(), sizeof(ClientRec) + 256, PrivateOf<void>(ServerClient(), registered.client)));
}

TEST(Privates, AColormapIndexInitialisesTheDefaultColormapAndAFailureGivesItBack) {
  SimulatedServer server{{.initExtensions = RegisterPrivates}};
  // One call, because the default colormap is the one colormap that exists when the index is
  // allocated.
  EXPECT_EQ(registered.initCalls, 1);
  EXPECT_EQ(registered.failedColormap, -1);
  // The failed allocation must not use up a number: if the first index is 0, the failing one would
  // have been 1, and the next success gets that 1.
  EXPECT_EQ(registered.colormapAfterFailure, registered.colormap + 1);
  const auto* colormap = static_cast<ColormapRec*>(LookupIDByType(TheScreen().defColormap, kColormapResource));
  ASSERT_NE(colormap, nullptr);
  EXPECT_EQ(colormap->devPrivates[registered.colormap].val, 7);
}

TEST(Privates, EveryGenerationGivesOutTheIndicesAfresh) {
  SimulatedServer server{{.initExtensions = RegisterPrivates}};
  // A copy is needed because the reset runs the registration again, which overwrites the shared
  // record.
  const Registered first = registered;
  server.Reset();
  EXPECT_EQ(registered.client, first.client);
  EXPECT_EQ(registered.window, first.window);
  EXPECT_EQ(registered.gc, first.gc);
  EXPECT_EQ(registered.colormap, first.colormap);
  EXPECT_EQ(registered.screen, first.screen);
}

}  // namespace
}  // namespace testing
