// Delivery of device events, the focus, grabs and the devices' maps.
#include <utility>

#include "xserver/core/events/delivery.h"
#include "xserver/core/grabs/freezing.h"
#include "xserver/core/input/device.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/tests/watching_client.h"

namespace testing {
namespace {

// Feeds made-up key, button and motion events into the server's devices and checks what two
// watching clients receive. Most tests use a fixture with three windows: they choose event masks,
// grabs or focus by request, inject events at a tracked pointer position and compare the events
// taken from each client. Taking events also empties what a client has collected, so many tests
// take once just to discard what the setup caused. The remaining tests cover critical event types,
// a second screen for the cursor, and the default controls of device feedbacks, partly on bare
// device records without a server.
constexpr uint32_t kButtons = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE;
constexpr uint32_t kCrossings = XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
constexpr uint8_t kKey = 40;
constexpr uint8_t kShiftKey = 50;

// The ids of the feedbacks whose control procedures were told.
std::vector<int> toldIds;

// `inner` lies in `outer`, and `beside` next to that.
struct Input : TwoClients {
  // The clock moves 10 ms first, so successive events carry different times. Key types are the
  // lowest event codes, which is why one comparison picks the device. The tracked pointer position
  // goes into key events as well.
  void Inject(uint8_t type, uint8_t detail) {
    SimulatedServer::AdvanceClock(10);
    xserver::DeviceIntRec& device =
        type <= XCB_KEY_RELEASE ? *xserver::inputInfo.keyboard : *xserver::inputInfo.pointer;
    device.processInputProc({.type = xserver::EventType{type},
                             .detail = detail,
                             .time = xserver::GetTimeInMillis(),
                             .rootX = pointer.x,
                             .rootY = pointer.y},
                            device);
  }
  void MoveTo(int16_t x, int16_t y) {
    // The position is stored before injecting, because `Inject` reads the coordinates from it.
    pointer = {x, y};
    Inject(XCB_MOTION_NOTIFY, 0);
  }
  void Click() {
    Inject(XCB_BUTTON_PRESS, 1);
    Inject(XCB_BUTTON_RELEASE, 1);
  }
  void Type() {
    Inject(XCB_KEY_PRESS, kKey);
    Inject(XCB_KEY_RELEASE, kKey);
  }
  // Returns the status byte of the reply, so a refused grab is a status and not an error. `mode`
  // governs the pointer only; the keyboard mode, in the next byte, is always asynchronous here.
  static int GrabPointer(WatchingClient& by, uint32_t window, uint8_t mode = XCB_GRAB_MODE_ASYNC,
                         uint32_t confineTo = XCB_NONE) {
    return by
        .Query(XCB_GRAB_POINTER, false,
               {window, Halves(kButtons, mode | XCB_GRAB_MODE_ASYNC << 8), confineTo, XCB_NONE, XCB_CURRENT_TIME})
        .U8(1);
  }
  // This request has no reply, so the result is an error code, with 0 for success.
  int GrabKey(WatchingClient& by, uint8_t key, uint16_t modifiers) {
    return by.ErrorOf(XCB_GRAB_KEY, false,
                      {root, Halves(modifiers, key | XCB_GRAB_MODE_ASYNC << 8), XCB_GRAB_MODE_ASYNC});
  }
  // With one key per modifier the map is eight bytes, the first of them for Shift. The other seven
  // stay zero, so any other modifier keys are removed.
  int SetShiftKey(uint8_t key) { return client.Query(XCB_SET_MODIFIER_MAPPING, 1, {key, 0}).U8(1); }
  // The other client's pointer grab freezes both devices, and holds back a key press for the focus.
  void FreezeBothWithAKeyHeld() {
    MoveTo(25, 25);
    client.Select(inner, XCB_EVENT_MASK_KEY_PRESS);
    // With the focus on `inner`, the held key has a receiver that does not depend on where the
    // pointer is.
    client.Do(XCB_SET_INPUT_FOCUS, 0, {inner, XCB_CURRENT_TIME});
    ASSERT_EQ(other
                  .Query(XCB_GRAB_POINTER, false,
                         {beside, Halves(kButtons, XCB_GRAB_MODE_SYNC | XCB_GRAB_MODE_SYNC << 8), XCB_NONE, XCB_NONE,
                          XCB_CURRENT_TIME})
                  .U8(1),
              XCB_GRAB_STATUS_SUCCESS);
    // Drops what the focus change and the grab caused, so that the empty result below speaks for
    // the key alone.
    client.Take();
    Inject(XCB_KEY_PRESS, kKey);
    EXPECT_EQ(client.Take(), Events{});
  }

  xserver::Point pointer{};
  // In root coordinates `outer` starts at 10,10, `inner` covers 20 to 69 both ways, and `beside`
  // covers 200 to 249 across and 10 to 59 down. The points 25,25 and 210,20 used below thus hit
  // `inner` and `beside`.
  const uint32_t outer = client.Show(root, {10, 10, 100, 100});
  const uint32_t inner = client.Show(outer, {10, 10, 50, 50});
  const uint32_t beside = client.Show(root, {200, 10, 50, 50});
};

TEST_F(Input, EventsRiseToAWindowThatWantsThemUnlessStopped) {
  client.Select(outer, kButtons);
  MoveTo(25, 26);
  Click();
  // The words at 12 to 24 are the event window, the child, the root position and the position in
  // the event window. `outer` starts at 10,10, so 25,26 becomes 15,16, and `inner` is named as the
  // child the event came through.
  const XPacket press = client.TakePackets().at(0);
  EXPECT_EQ((Words{press.U32(12), press.U32(16), press.U32(20), press.U32(24)}),
            (Words{outer, inner, Halves(25, 26), Halves(15, 16)}));
  // `inner` itself selects nothing; the mask now stops the click there, before it can rise to
  // `outer`.
  client.Do(XCB_CHANGE_WINDOW_ATTRIBUTES, 0, {inner, XCB_CW_DONT_PROPAGATE, kButtons});
  Click();
  EXPECT_EQ(client.Take(), Events{});
}

// Seven masks fill the shared slots; an eighth is the window's own until it changes to a shared one.
TEST_F(Input, ADoNotPropagateMaskOfItsOwnIsDroppedWhenShared) {
  const auto optional = [](uint32_t id) {
    return xserver::LookupIDByType(id, xserver::kWindowResource)->optional != nullptr;
  };
  // Sets the mask and returns the value the server reports back, which sits at byte 40 of the
  // reply.
  const auto suppress = [&](uint32_t window, uint32_t mask) {
    client.Do(XCB_CHANGE_WINDOW_ATTRIBUTES, 0, {window, XCB_CW_DONT_PROPAGATE, mask});
    return client.Query(XCB_GET_WINDOW_ATTRIBUTES, 0, {window}).U16(40);
  };
  constexpr uint32_t kMasks[] = {0x1, 0x2, 0x4, 0x8, 0x40, 0x100, 0x200, 0x400};
  std::vector<uint32_t> windows;
  for (const uint32_t mask : kMasks) {
    windows.push_back(client.CreateWindow(root, {0, 0, 1, 1}));
    EXPECT_EQ(suppress(windows.back(), mask), mask);
  }
  EXPECT_FALSE(optional(windows.front()));
  EXPECT_TRUE(optional(windows.back()));
  // The first mask already has a shared slot, so the window can refer to that and drop its
  // optional record.
  EXPECT_EQ(suppress(windows.back(), kMasks[0]), kMasks[0]);
  EXPECT_FALSE(optional(windows.back()));
  // 0x10 is not a bit that may be kept from propagating, so the request fails. The next line shows
  // that the window still accepts a valid mask.
  EXPECT_EQ(client.ErrorOf(XCB_CHANGE_WINDOW_ATTRIBUTES, 0, {windows.back(), XCB_CW_DONT_PROPAGATE, 0x10}), XCB_VALUE);
  EXPECT_EQ(suppress(windows.back(), 0), 0);
}

TEST_F(Input, APressHoldsThePointerUntilTheRelease) {
  // Motion is selected only while button 1 is down, so the opening move is not reported and the
  // press comes first.
  client.Select(inner, kButtons | XCB_EVENT_MASK_BUTTON_1_MOTION);
  other.Select(beside, kButtons);
  MoveTo(25, 25);
  Inject(XCB_BUTTON_PRESS, 1);
  // The pointer is now over `beside`, where the other client listens, but the grab started by the
  // press keeps the events with `inner`.
  MoveTo(210, 20);
  MoveTo(211, 20);
  Inject(XCB_BUTTON_RELEASE, 1);
  const Events seen = client.Take();
  EXPECT_EQ(seen.at(1), (Seen{XCB_MOTION_NOTIFY, inner}));
  EXPECT_EQ(seen.back(), (Seen{XCB_BUTTON_RELEASE, inner, 1}));
  // After the release the grab is gone, and the same position now delivers to `beside`.
  Click();
  EXPECT_EQ(other.Take(), (Events{{XCB_BUTTON_PRESS, beside, 1}, {XCB_BUTTON_RELEASE, beside, 1}}));
}

TEST_F(Input, CrossingsNameEveryWindowOnTheWay) {
  MoveTo(25, 25);
  // Selecting only after the first move keeps the crossings of that move out of the results.
  for (const uint32_t window : {outer, inner, beside}) client.Select(window, kCrossings);
  MoveTo(210, 20);
  EXPECT_EQ(client.Take(), (Events{{XCB_LEAVE_NOTIFY, inner, XCB_NOTIFY_DETAIL_NONLINEAR},
                                   {XCB_LEAVE_NOTIFY, outer, XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL},
                                   {XCB_ENTER_NOTIFY, beside, XCB_NOTIFY_DETAIL_NONLINEAR}}));
  MoveTo(25, 25);
  client.Take();
  // The pointer stands still; removing the window under it is enough to make it leave `inner` and
  // enter `outer`.
  client.Do(XCB_UNMAP_WINDOW, 0, {inner});
  EXPECT_EQ(client.Take(), (Events{{XCB_LEAVE_NOTIFY, inner, XCB_NOTIFY_DETAIL_ANCESTOR},
                                   {XCB_ENTER_NOTIFY, outer, XCB_NOTIFY_DETAIL_INFERIOR}}));
  client.Do(XCB_MAP_WINDOW, 0, {inner});
  EXPECT_EQ(client.Take(), (Events{{XCB_LEAVE_NOTIFY, outer, XCB_NOTIFY_DETAIL_INFERIOR},
                                   {XCB_ENTER_NOTIFY, inner, XCB_NOTIFY_DETAIL_ANCESTOR}}));
  // `beside` is not under the pointer, so hiding and showing it must cause no crossing.
  client.Do(XCB_UNMAP_WINDOW, 0, {beside});
  client.Do(XCB_MAP_WINDOW, 0, {beside});
  EXPECT_EQ(client.Take(), Events{});
}

TEST_F(Input, KeysGoToTheFocusWhichRevertsWhenItsWindowGoes) {
  // The pointer rests over `beside`, which also selects keys, so a key that followed the pointer
  // instead of the focus would show up there.
  MoveTo(210, 20);
  client.Do(XCB_SET_INPUT_FOCUS, XCB_INPUT_FOCUS_PARENT, {inner, XCB_CURRENT_TIME});
  for (const uint32_t window : {outer, inner, beside})
    client.Select(window, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE);
  Type();
  // The focus was set to revert to the parent, so it passes to `outer` when `inner` stops being
  // viewable.
  client.Do(XCB_UNMAP_WINDOW, 0, {inner});
  Type();
  EXPECT_EQ(client.Take(), (Events{{XCB_KEY_PRESS, inner, kKey},
                                   {XCB_FOCUS_OUT, inner, XCB_NOTIFY_DETAIL_ANCESTOR},
                                   {XCB_FOCUS_IN, outer, XCB_NOTIFY_DETAIL_INFERIOR},
                                   {XCB_KEY_PRESS, outer, kKey}}));
  // `inner` is still unmapped, and a window that is not viewable cannot take the focus.
  EXPECT_EQ(client.ErrorOf(XCB_SET_INPUT_FOCUS, 0, {inner, XCB_CURRENT_TIME}), XCB_MATCH);
}

TEST_F(Input, TheFocusKeepsWorkingWhenTheClockWraps) {
  const uint32_t early = xserver::GetTimeInMillis();
  SimulatedServer::AdvanceClock(10'000);
  // Makes sure that the 10 seconds really crossed the wrap; without that the test would prove
  // nothing.
  ASSERT_LT(xserver::GetTimeInMillis(), early);
  client.Do(XCB_SET_INPUT_FOCUS, 0, {inner, xserver::GetTimeInMillis()});
  // `early` is the larger number but the older time, so a plain comparison would accept it. It
  // must be ignored as older than the last focus change.
  client.Do(XCB_SET_INPUT_FOCUS, 0, {outer, early});
  // A time one second ahead of the server's must be ignored as well, which leaves `inner` with the
  // focus.
  client.Do(XCB_SET_INPUT_FOCUS, 0, {beside, xserver::GetTimeInMillis() + 1000});
  EXPECT_EQ(client.Query(XCB_GET_INPUT_FOCUS, 0, {}).U32(8), inner);
}

TEST_F(Input, AFrozenPointerKeepsItsEventsUntilItsGrabberGoes) {
  client.Select(inner, kButtons);
  MoveTo(25, 25);
  // The new window has not been mapped, so it cannot be grabbed on.
  EXPECT_EQ(GrabPointer(other, other.CreateWindow(root, {0, 0, 1, 1})), XCB_GRAB_STATUS_NOT_VIEWABLE);
  ASSERT_EQ(GrabPointer(other, beside, XCB_GRAB_MODE_SYNC), XCB_GRAB_STATUS_SUCCESS);
  EXPECT_EQ(GrabPointer(client, inner), XCB_GRAB_STATUS_ALREADY_GRABBED);
  // Two clicks make four events, all held back by the synchronous grab.
  Click();
  Click();
  EXPECT_EQ(other.Take(), Events{});
  // Each request lets the pointer run until one event reaches the grabber, then freezes it again.
  // Two of them release exactly the first click.
  for (int step = 0; step < 2; ++step) other.Do(XCB_ALLOW_EVENTS, XCB_ALLOW_SYNC_POINTER, {XCB_CURRENT_TIME});
  EXPECT_EQ(other.Take(), (Events{{XCB_BUTTON_PRESS, beside, 1}, {XCB_BUTTON_RELEASE, beside, 1}}));
  // Disconnecting ends the grab, and the second click is replayed as ordinary input at 25,25,
  // where `inner` wants it.
  other.Disconnect();
  EXPECT_EQ(client.Take(), (Events{{XCB_BUTTON_PRESS, inner, 1}, {XCB_BUTTON_RELEASE, inner, 1}}));
}

TEST_F(Input, APointerGrabCanHoldTheKeyboardTooUntilBothAreAllowed) {
  // A failed assertion in a helper only returns from that helper, so the caller has to check for
  // it before going on.
  ASSERT_NO_FATAL_FAILURE(FreezeBothWithAKeyHeld());
  // Only the pointer is grabbed, so the held key press goes to the focus and not to the grabber.
  other.Do(XCB_ALLOW_EVENTS, XCB_ALLOW_SYNC_BOTH, {XCB_CURRENT_TIME});
  EXPECT_EQ(client.Take(), (Events{{XCB_KEY_PRESS, inner, kKey}}));

  // The next event that the grab delivers freezes both again.
  Inject(XCB_BUTTON_PRESS, 1);
  // The key is still down from the setup, so it is released before it is pressed again. The client
  // selected presses only and later sees just the second press.
  Inject(XCB_KEY_RELEASE, kKey);
  Inject(XCB_KEY_PRESS, kKey);
  EXPECT_EQ(other.Take(), (Events{{XCB_BUTTON_PRESS, beside, 1}}));
  EXPECT_EQ(client.Take(), Events{});
  other.Do(XCB_ALLOW_EVENTS, XCB_ALLOW_ASYNC_BOTH, {XCB_CURRENT_TIME});
  EXPECT_EQ(client.Take(), (Events{{XCB_KEY_PRESS, inner, kKey}}));
}

// No request asks for it: the grabbed device stays frozen while the ones that its grab froze go on.
TEST_F(Input, ThawingTheOthersLeavesTheGrabbedDeviceFrozen) {
  ASSERT_NO_FATAL_FAILURE(FreezeBothWithAKeyHeld());
  // This client does not hold the grab, so its call must leave both devices frozen.
  xserver::AllowSome(client.Record(), xserver::currentTime, *xserver::inputInfo.pointer,
                     xserver::SyncState::ThawOthers);
  EXPECT_EQ(client.Take(), Events{});

  // The same call for the grabbing client releases the keyboard, which its grab froze, and the
  // held key arrives.
  xserver::AllowSome(other.Record(), xserver::currentTime, *xserver::inputInfo.pointer, xserver::SyncState::ThawOthers);
  EXPECT_EQ(client.Take(), (Events{{XCB_KEY_PRESS, inner, kKey}}));
  // The pointer itself is still frozen: the press is kept until the grabber allows pointer events.
  Inject(XCB_BUTTON_PRESS, 1);
  EXPECT_EQ(other.Take(), Events{});
  other.Do(XCB_ALLOW_EVENTS, XCB_ALLOW_ASYNC_POINTER, {XCB_CURRENT_TIME});
  EXPECT_EQ(other.Take(), (Events{{XCB_BUTTON_PRESS, beside, 1}}));
}

// The device event types are critical from the start; an extension may add its own.
TEST(CriticalEvents, AreTheDeviceEventsAndWhatIsAdded) {
  using enum xserver::EventType;
  for (const xserver::EventType type : {KeyPress, KeyRelease, ButtonPress, ButtonRelease})
    EXPECT_TRUE(xserver::IsCriticalEvent(type));
  EXPECT_FALSE(xserver::IsCriticalEvent(MotionNotify));
  constexpr auto kExtensionEvent = xserver::EventType{100};
  // Checked before the type is added, so that the later result can only come from
  // `SetCriticalEvent`.
  EXPECT_FALSE(xserver::IsCriticalEvent(kExtensionEvent));
  xserver::SetCriticalEvent(100);
  EXPECT_TRUE(xserver::IsCriticalEvent(kExtensionEvent));
}

TEST_F(Input, AGrabConfinesThePointerAndEndsWithThatWindow) {
  ASSERT_EQ(GrabPointer(other, root, XCB_GRAB_MODE_ASYNC, beside), XCB_GRAB_STATUS_SUCCESS);
  // 600,0 lies outside `beside`, so the pointer stops at its nearest pixel: 200 + 50 - 1 = 249
  // across and 10 down.
  MoveTo(600, 0);
  EXPECT_EQ(client.Query(XCB_QUERY_POINTER, 0, {root}).U32(16), Halves(249, 10));
  // The grab window is the root and stays, so the grab ends only because the confining window
  // goes. The next grab, by another client, succeeds only if it has ended.
  client.Do(XCB_DESTROY_WINDOW, 0, {beside});
  EXPECT_EQ(GrabPointer(client, root), XCB_GRAB_STATUS_SUCCESS);
}

TEST_F(Input, APassiveGrabOfEverythingCanHaveExceptions) {
  SetShiftKey(kShiftKey);
  client.Select(root, XCB_EVENT_MASK_KEY_PRESS);
  ASSERT_EQ(GrabKey(other, XCB_GRAB_ANY, XCB_MOD_MASK_ANY), 0);
  // No other client can take a part of a grab that covers every key and modifier.
  EXPECT_EQ(GrabKey(client, kKey, 0), XCB_ACCESS);
  // Ungrabbing a narrower combination cuts it out of the wide grab and leaves the rest in force.
  other.Do(XCB_UNGRAB_KEY, kKey, {root, XCB_MOD_MASK_SHIFT});
  // The Shift key needs its own exception. Otherwise pressing it would start the other client's
  // grab, which would then take the following key too.
  other.Do(XCB_UNGRAB_KEY, kShiftKey, {root, XCB_MOD_MASK_ANY});
  client.Take();
  other.Take();

  // Without Shift the wide grab still applies, and the active grab delivers the release along with
  // the press.
  Type();
  EXPECT_EQ(other.Take(), (Events{{XCB_KEY_PRESS, root, kKey}, {XCB_KEY_RELEASE, root, kKey}}));
  Inject(XCB_KEY_PRESS, kShiftKey);
  Type();
  // The client selected only presses on the root, so the release of the key does not appear.
  EXPECT_EQ(client.Take(), (Events{{XCB_KEY_PRESS, root, kShiftKey}, {XCB_KEY_PRESS, root, kKey}}));
}

TEST_F(Input, AnotherClientsOverlappingGrabIsRefusedUntilItIsUngrabbed) {
  ASSERT_EQ(GrabKey(other, kKey, XCB_MOD_MASK_SHIFT), 0);
  // Any modifier includes Shift, and in the next line any key includes `kKey`, so both overlap the
  // other client's grab. The same key with no modifier does not.
  EXPECT_EQ(GrabKey(client, kKey, XCB_MOD_MASK_ANY), XCB_ACCESS);
  EXPECT_EQ(GrabKey(client, XCB_GRAB_ANY, XCB_MOD_MASK_SHIFT), XCB_ACCESS);
  EXPECT_EQ(GrabKey(client, kKey, 0), 0);
  ASSERT_EQ(GrabKey(client, XCB_GRAB_ANY, XCB_MOD_MASK_ANY), XCB_ACCESS);
  // Removes the other client's narrow grab by wildcard; nothing then stands in the way of the full
  // one.
  other.Do(XCB_UNGRAB_KEY, XCB_GRAB_ANY, {root, XCB_MOD_MASK_ANY});
  EXPECT_EQ(GrabKey(client, XCB_GRAB_ANY, XCB_MOD_MASK_ANY), 0);
  // Takes Control with this key out of the client's grab. The other client can have just that
  // combination, while the same key with Shift and the next key with Control stay refused.
  client.Do(XCB_UNGRAB_KEY, kKey, {root, XCB_MOD_MASK_CONTROL});
  EXPECT_EQ(GrabKey(other, kKey, XCB_MOD_MASK_CONTROL), 0);
  EXPECT_EQ(GrabKey(other, kKey, XCB_MOD_MASK_SHIFT), XCB_ACCESS);
  EXPECT_EQ(GrabKey(other, kKey + 1, XCB_MOD_MASK_CONTROL), XCB_ACCESS);
  client.Do(XCB_UNGRAB_KEY, XCB_GRAB_ANY, {root, XCB_MOD_MASK_ANY});
  EXPECT_EQ(GrabKey(other, kKey + 1, XCB_MOD_MASK_CONTROL), 0);
  EXPECT_EQ(GrabKey(other, kKey, XCB_MOD_MASK_SHIFT), 0);
}

TEST_F(Input, ALockKeyTogglesItsModifierUnlessAnotherKeyHoldsIt) {
  constexpr uint8_t kLockKey = 60;
  constexpr uint16_t kLock = XCB_MOD_MASK_LOCK;
  // With two keys per modifier, the first half word belongs to Shift and stays empty. The second
  // gives Lock both keys, so `kShiftKey` acts as a plain Lock key in this test.
  ASSERT_EQ(client.Query(XCB_SET_MODIFIER_MAPPING, 2, {Halves(0, kLockKey | kShiftKey << 8), 0, 0, 0}).U8(1),
            XCB_MAPPING_STATUS_SUCCESS);
  // Marks one of the two as a locking key. The set does not start at keycode 0, hence the offset.
  xserver::inputInfo.keyboard->kbdFeedbacks.front().control.lockKeys.Set(
      kLockKey - xserver::KeybdCtrl::kLockKeyBitOffset, true);
  const auto state = [&] { return client.Query(XCB_QUERY_POINTER, 0, {root}).U16(24) & kLock; };
  const auto strike = [&](uint8_t key) {
    Inject(XCB_KEY_PRESS, key);
    Inject(XCB_KEY_RELEASE, key);
  };

  Inject(XCB_KEY_PRESS, kLockKey);
  EXPECT_EQ(state(), kLock);
  Inject(XCB_KEY_RELEASE, kLockKey);
  // A locking key leaves its modifier on after the release; the next full strike turns it off.
  EXPECT_EQ(state(), kLock);
  strike(kLockKey);
  EXPECT_EQ(state(), 0);
  Inject(XCB_KEY_PRESS, kShiftKey);
  // The plain key already holds Lock down, so this strike must not latch it. That shows when the
  // plain key is released and the state falls to 0.
  strike(kLockKey);
  EXPECT_EQ(state(), kLock);
  Inject(XCB_KEY_RELEASE, kShiftKey);
  EXPECT_EQ(state(), 0);
}

TEST_F(Input, MotionWithAHintIsReportedOnceUntilTheClientAsks) {
  client.Select(inner, XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_POINTER_MOTION_HINT);
  MoveTo(25, 25);
  const auto motions = [&](std::initializer_list<int16_t> steps) {
    for (const int16_t x : steps) MoveTo(x, 25);
    return client.Take();
  };
  // The opening move to 25 falls within this take too, so four motions produce a single hint.
  EXPECT_EQ(motions({26, 27, 28}), (Events{{XCB_MOTION_NOTIFY, inner, XCB_MOTION_HINT}}));
  EXPECT_EQ(motions({29}), Events{});
  // Asking for the pointer position arms the hint again, and the next two moves give one more
  // event.
  client.Query(XCB_QUERY_POINTER, 0, {inner});
  EXPECT_EQ(motions({30, 31}), (Events{{XCB_MOTION_NOTIFY, inner, XCB_MOTION_HINT}}));
}

TEST_F(Input, AFrozenPointerKeepsOnlyItsLastMotion) {
  client.Select(inner, kButtons | XCB_EVENT_MASK_POINTER_MOTION);
  MoveTo(25, 25);
  ASSERT_EQ(GrabPointer(other, beside, XCB_GRAB_MODE_SYNC), XCB_GRAB_STATUS_SUCCESS);
  // Of these three held motions only the last survives, so the replay has three events: the motion
  // to 28, the press and the release.
  for (const int16_t x : {26, 27, 28}) MoveTo(x, 25);
  Click();
  other.Disconnect();
  const std::vector<XPacket> events = client.TakePackets();
  ASSERT_EQ(events.size(), 3);
  EXPECT_EQ((Words{events[0].U8(0), events[0].U32(20)}), (Words{XCB_MOTION_NOTIFY, Halves(28, 25)}));
  EXPECT_EQ(events[1].U8(0), XCB_BUTTON_PRESS);
}

TEST_F(Input, SentEventsAreMarkedAndUnknownOnesRefused) {
  const auto send = [&](uint32_t type) {
    // After the destination and an empty event mask come the 32 bytes of the event, with the type
    // in the first byte and the format 32 in the second. An empty mask sends the event to the
    // client that created `inner`.
    return other.ErrorOf(XCB_SEND_EVENT, false, {inner, 0, type | 32 << 8, inner, 1, 0, 0, 0, 0, 0});
  };
  for (const uint32_t type : {0, 1, 35, 127}) EXPECT_EQ(send(type), XCB_VALUE) << type;
  EXPECT_EQ(send(XCB_CLIENT_MESSAGE), 0);
  // The top bit of the type tells the receiver that the event was sent by a client.
  EXPECT_EQ(client.TakePackets().at(0).U8(0), XCB_CLIENT_MESSAGE | 0x80);
}

TEST_F(Input, MapsChangeOnlyWhileNothingInThemIsHeld) {
  // The word holds the first keycode and, above it, the number of symbols for each key, here 3.
  // The symbols start at byte 32 of the reply, so the third is at 40.
  client.Do(XCB_CHANGE_KEYBOARD_MAPPING, 1, {kKey | 3 << 8, 'a', 'b', 'c'});
  const XPacket row = client.Query(XCB_GET_KEYBOARD_MAPPING, 0, {kKey | 1 << 8});
  EXPECT_EQ((Words{row.U8(1), row.U32(40)}), (Words{3, 'c'}));
  EXPECT_EQ(other.Take().at(0).type, XCB_MAPPING_NOTIFY);
  // Two keycodes from 255 would reach 256, beyond the last valid one.
  EXPECT_EQ(client.ErrorOf(XCB_CHANGE_KEYBOARD_MAPPING, 2, {255 | 1 << 8, 'a', 'b'}), XCB_VALUE);

  Inject(XCB_KEY_PRESS, kShiftKey);
  // The key is down, so making it a modifier now is refused with a status and not an error.
  EXPECT_EQ(SetShiftKey(kShiftKey), XCB_MAPPING_STATUS_BUSY);

  // Three buttons may not share one number. The next request maps them to 3, 2 and 1, low byte
  // first, so pressing button 1 is reported as 3.
  EXPECT_EQ(client.ErrorOf(XCB_SET_POINTER_MAPPING, 3, {0x010101}), XCB_VALUE);
  client.Do(XCB_SET_POINTER_MAPPING, 3, {0x010203});
  client.Select(root, kButtons);
  client.Take();
  Inject(XCB_BUTTON_PRESS, 1);
  EXPECT_EQ(client.Take(), (Events{{XCB_BUTTON_PRESS, root, 3}}));
  // Button 1 is still down, so the new map is refused.
  EXPECT_EQ(client.Query(XCB_SET_POINTER_MAPPING, 3, {0x030201}).U8(1), XCB_MAPPING_STATUS_BUSY);
}

// A screen beside the server's own, with a bare root window.
struct SecondScreen {
  SecondScreen() {
    cursorMoves.clear();
    screen.width = 300;
    screen.height = 200;
    // The server has one root window; this screen's root comes second in a table of two.
    screen.myNum = 1;
    table[0] = xserver::WindowTable[0];
    table[1] = &root;
    // The table is a member array lent to a `unique_ptr`. It must be released before that pointer
    // is reset or destroyed, as the destructor does, or `delete[]` would run on memory that was
    // not allocated.
    own = std::exchange(xserver::WindowTable, std::unique_ptr<xserver::WindowRec*[]>(table));
    screen.SetCursorPosition = [](xserver::ScreenRec&, int x, int y, bool generateEvents) {
      cursorMoves.push_back({x, y, generateEvents});
      return true;
    };
    root.screen = &screen;
    root.width = 300;
    root.height = 200;
    root.borderSize = xserver::RegionRec{{0, 0, 300, 200}};
  }
  ~SecondScreen() {
    (void)xserver::WindowTable.release();
    xserver::WindowTable = std::move(own);
  }

  using Move = std::tuple<int, int, bool>;
  // Static because the cursor hook captures nothing. The constructor clears it, so moves from an
  // earlier instance do not count.
  static inline std::vector<Move> cursorMoves;
  xserver::ScreenRec screen;
  xserver::WindowRec root;
  xserver::WindowRec* table[2] = {};
  std::unique_ptr<xserver::WindowRec*[]> own;
};

TEST_F(Input, ANewScreenTakesTheCursorConfinedToItsRoot) {
  xserver::NewCurrentScreen(xserver::TheScreen(), 30, 40);
  EXPECT_EQ(xserver::sprite.physicalHot, (xserver::Offset{30, 40}));
  EXPECT_EQ(&xserver::PhysicalScreen(), &xserver::TheScreen());

  SecondScreen second;
  // The screen is 300 wide, so 500 is pulled back to 299, and the screen's hook is told the
  // confined position with event generation on.
  xserver::NewCurrentScreen(second.screen, 500, 50);
  EXPECT_EQ(&xserver::PhysicalScreen(), &second.screen);
  EXPECT_EQ(xserver::sprite.physicalHot, (xserver::Offset{299, 50}));
  EXPECT_EQ(SecondScreen::cursorMoves, (std::vector<SecondScreen::Move>{{299, 50, true}}));
  EXPECT_EQ(xserver::GetCurrentRootWindow()->id, root);  // until motion arrives there

  // Going back also leaves the sprite on a screen that outlives `second`.
  xserver::NewCurrentScreen(xserver::TheScreen(), 10, 20);
  EXPECT_EQ(&xserver::PhysicalScreen(), &xserver::TheScreen());
  EXPECT_EQ(xserver::sprite.physicalHot, (xserver::Offset{10, 20}));
}

template <class Control>
void NoteControl(xserver::DeviceIntRec&, const Control& control) {
  // One template serves every feedback kind, as each control has an `id`; the parameter type of
  // the init call picks the instance.
  toldIds.push_back(control.id);
}

TEST(Feedbacks, StartWithTheirDefaultsNumberedWithinTheirKind) {
  xserver::DeviceIntRec device;
  // The list is shared by the whole program, so ids noted earlier must go first.
  toldIds.clear();
  xserver::InitIntegerFeedbackClassDeviceStruct(device, NoteControl);
  xserver::InitIntegerFeedbackClassDeviceStruct(device, NoteControl);
  xserver::InitBellFeedbackClassDeviceStruct(device, nullptr, NoteControl);
  xserver::InitLedFeedbackClassDeviceStruct(device, NoteControl);
  xserver::InitLedFeedbackClassDeviceStruct(device, NoteControl);
  xserver::InitLedFeedbackClassDeviceStruct(device, NoteControl);
  constexpr xserver::KeySym kSymbols[] = {'a', 'b'};
  xserver::InitStringFeedbackClassDeviceStruct(device, NoteControl, 4, kSymbols);
  // The init calls themselves tell the procedures. Counting restarts for each kind: integers 0 and
  // 1, the bell 0, LEDs 0 to 2, the string 0.
  EXPECT_EQ(toldIds, (std::vector<int>{0, 1, 0, 0, 1, 2, 0}));

  const xserver::IntegerCtrl& integer = device.integerFeedbacks.front().control;
  EXPECT_EQ((std::array{integer.resolution, integer.minimum, integer.maximum, integer.displayed}),
            (std::array{1000, 0, 100, 0}));
  // The first one made is at the back, so new feedbacks are put in front.
  EXPECT_EQ(device.integerFeedbacks.back().control.id, 0);
  const xserver::BellCtrl& bell = device.bellFeedbacks.front().control;
  EXPECT_EQ((std::array{bell.percent, bell.pitch, bell.duration}), (std::array{50, 400, 100}));
  const xserver::LedCtrl& led = device.ledFeedbacks.front().control;
  EXPECT_EQ((std::pair{led.values, led.mask}), (std::pair{0u, 0xFFFFFFFFu}));
  const xserver::StringCtrl& string = device.stringFeedbacks.front().control;
  EXPECT_EQ(string.supported, (std::vector<xserver::KeySym>{'a', 'b'}));
  // The limit of 4 given above sizes the display with empty symbols, while the count of those
  // shown stays 0.
  EXPECT_EQ(string.displayed, std::vector<xserver::KeySym>(4));
  EXPECT_EQ(string.displayedCount, 0);
}

TEST(Feedbacks, AKeyboardTakesTheLockKeysOfTheDefaultControl) {
  constexpr int kCapsLock = 66;
  const xserver::KeybdCtrl saved = xserver::defaultKeyboardControl;
  xserver::defaultKeyboardControl.lockKeys.Set(kCapsLock - xserver::KeybdCtrl::kLockKeyBitOffset, true);
  xserver::DeviceIntRec device;
  xserver::InitKbdFeedbackClassDeviceStruct(device, nullptr, NoteControl);
  // The default is global and is restored at once. The checks below still find the lock key, so
  // the device must have its own copy.
  xserver::defaultKeyboardControl = saved;
  const xserver::KeybdCtrl& control = device.kbdFeedbacks.front().control;
  EXPECT_TRUE(control.IsLockKey(kCapsLock));
  // The neighbouring key shows that the bit offset is applied the same way when setting and when
  // asking.
  EXPECT_FALSE(control.IsLockKey(kCapsLock + 1));
  EXPECT_EQ((std::array{control.click, control.bell, control.bellPitch, control.bellDuration}),
            (std::array{0, 50, 400, 100}));
  EXPECT_TRUE(control.autoRepeat);
}

}  // namespace
}  // namespace testing
