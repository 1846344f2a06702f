// What a proxy may keep: tagged maps and property values, colormap grabs, and delta-coded replies.
#include <gtest/gtest.h>
#include <xcb/xproto.h>

#include "xserver/core/connection/client_io.h"
#include "xserver/core/hooks/trace_hooks.h"
#include "xserver/core/input/device.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/ext/lbx/lbx.h"
#include "xserver/ext/lbx/lbx_protocol.h"
#include "xserver/ext/lbx/proxy.h"
#include "xserver/ext/tests/lbx_wire_proxy.h"
#include "xserver/fonts/layer/query_font.h"
#include "xserver/fonts/testing/sample_fonts.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace testing {
namespace {

namespace samples = xserver::samples;
using xserver::lbx::EventKind;
using xserver::lbx::Minor;

constexpr uint8_t Code(Minor minor) { return static_cast<uint8_t>(minor); }
constexpr uint8_t Code(EventKind kind) { return static_cast<uint8_t>(kind); }

constexpr uint8_t kIncrementPixel = Code(Minor::IncrementPixel);
constexpr uint8_t kGetModifierMapping = Code(Minor::GetModifierMapping);
constexpr uint8_t kQueryFont = Code(Minor::QueryFont);
constexpr uint8_t kChangeProperty = Code(Minor::ChangeProperty);
constexpr uint8_t kGetProperty = Code(Minor::GetProperty);
constexpr uint8_t kTagData = Code(Minor::TagData);
constexpr uint8_t kGrabCmap = Code(Minor::GrabCmap);
constexpr uint8_t kReleaseCmap = Code(Minor::ReleaseCmap);
constexpr uint8_t kAllocColor = Code(Minor::AllocColor);
constexpr uint8_t kInvalidateTag = Code(EventKind::InvalidateTag);
constexpr uint8_t kSendTagData = Code(EventKind::SendTagData);
constexpr uint8_t kReleaseCmapEvent = Code(EventKind::ReleaseCmap);
constexpr uint8_t kFreeCells = Code(EventKind::FreeCells);

constexpr uint32_t kPseudoColor = 3;

base::ByteVector Options(bool serverDeltas, bool trimEvents) {
  base::ByteWriter list;
  list.U8(static_cast<uint8_t>(1 + !serverDeltas + !trimEvents));
  list.U8(0).U8(8).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);
  if (!serverDeltas) list.U8(1).U8(8).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);
  if (!trimEvents) list.U8(5).U8(3).U8(0);
  return list.Take();
}

// The id of the first visual of the class in the connection block.
uint32_t FindVisual(const std::string& setup, uint8_t visualClass) {
  base::ByteReader in{base::AsBytes(setup)};
  in.Skip(24);
  const uint16_t vendor = in.U16();
  in.Skip(3);
  const uint8_t formats = in.U8();
  in.Skip(10);
  in.Skip((vendor + 3) / 4 * 4 + 8 * formats + 39);
  const uint8_t depths = in.U8();
  for (uint8_t depth = 0; depth < depths && in; ++depth) {
    in.Skip(2);
    const uint16_t visuals = in.U16();
    in.Skip(4);
    for (uint16_t visual = 0; visual < visuals; ++visual) {
      const uint32_t id = in.U32();
      const uint8_t found = in.U8();
      in.Skip(19);
      if (found == visualClass) return id;
    }
  }
  return 0;
}

class LbxCachedData : public Test {
 protected:
  void Start(bool serverDeltas = false, bool trimEvents = false) {
    proxy_.emplace(wire_);
    ASSERT_EQ(proxy_->Start(Options(serverDeltas, trimEvents), false)[0], 1);
    const ProxyMessage answer = proxy_->AddClient(1);
    ASSERT_EQ(answer.U8(0), 1);
    idBase_ = answer.U32(12);
  }

  ProxyMessage Ask(uint8_t minor, const base::ByteWriter& body = base::ByteWriter{}) {
    return proxy_->AnswerTo(1, proxy_->Send(1, proxy_->Major(), minor, body));
  }

  // A mapped window of client 1, 30 by 20 at the root's corner, that selects the events of the mask.
  uint32_t MapOwnWindow(uint32_t eventMask) {
    const uint32_t window = idBase_ + 1;
    base::ByteWriter body;
    body.U32(window).U32(wire_.Root()).U32(0).U16(30).U16(20).U16(0).U16(1).U32(0);
    body.U32(XCB_CW_EVENT_MASK).U32(eventMask);
    proxy_->Send(1, XCB_CREATE_WINDOW, 0, body);
    proxy_->Send(1, XCB_MAP_WINDOW, 0, base::ByteWriter{}.U32(window));
    return window;
  }

  // The next event of the extension to the proxy itself.
  ProxyMessage ProxyEvent() {
    for (;;) {
      const ProxyMessage message = proxy_->Next(0);
      if (message.bytes.empty() || message.U8(0) == proxy_->EventBase()) return message;
    }
  }

  SimulatedServer server_{{.initExtensions = &xserver::LbxExtensionInit}};
  SimulatedClient wire_ = server_.Connect();
  SimulatedClient other_ = server_.Connect();
  std::optional<WireProxy> proxy_;
  uint32_t idBase_ = 0;
};

TEST_F(LbxCachedData, AChangedModifierMapIsForgottenEverywhere) {
  Start();
  const auto setMap = [&](uint8_t perModifier) {
    const XPacket set = other_.Ask(XCB_SET_MODIFIER_MAPPING, perModifier, other_.Body().Zeros(size_t{8} * perModifier));
    ASSERT_EQ(set.U8(1), XCB_MAPPING_STATUS_SUCCESS);
  };
  setMap(1);
  const ProxyMessage first = Ask(kGetModifierMapping);
  EXPECT_EQ(first.U8(1), 1);
  EXPECT_EQ(first.bytes.size(), 32u + 8u);
  EXPECT_EQ(Ask(kGetModifierMapping).U32(4), 0u);  // the proxy holds it now

  setMap(2);
  const ProxyMessage invalidate = ProxyEvent();
  EXPECT_EQ(invalidate.U8(1), kInvalidateTag);
  EXPECT_EQ(invalidate.U32(4), first.U32(8));
  EXPECT_EQ(invalidate.U32(8), 1u);  // the modifier map
  const ProxyMessage next = Ask(kGetModifierMapping);
  EXPECT_NE(next.U32(8), first.U32(8));
  EXPECT_EQ(next.bytes.size(), 32u + 16u);
}

TEST_F(LbxCachedData, APropertyValueGoesOnceToEachProxyAndComesBackFromTheOneThatHoldsIt) {
  Start();
  const uint32_t window = other_.NewId();
  other_.Send(XCB_CREATE_WINDOW, 0,
              other_.Body().U32(window).U32(other_.Root()).U32(0).U16(10).U16(10).U16(0).U16(1).U32(0).U32(0));
  const std::string value(100, 'v');
  other_.Send(XCB_CHANGE_PROPERTY, XCB_PROP_MODE_REPLACE,
              other_.Body().U32(window).U32(XCB_ATOM_WM_NAME).U32(XCB_ATOM_STRING).U8(8).Zeros(3).U32(100).Text(value));
  const auto get = [&] {
    return Ask(kGetProperty, base::ByteWriter{}.U32(window).U32(XCB_ATOM_WM_NAME).U32(0).U8(0).Zeros(3).U32(0).U32(10));
  };
  const ProxyMessage first = get();
  EXPECT_EQ(first.U32(12), 60u);  // bytes after the slice asked for
  EXPECT_NE(first.U32(20), 0u);
  EXPECT_EQ(first.bytes.substr(32, 100), value);  // the whole value, for the proxy's cache
  const ProxyMessage second = get();
  EXPECT_EQ(second.U32(4), 0u);
  EXPECT_EQ(second.U32(20), first.U32(20));

  // The proxy keeps a new value; a core client's GetProperty waits until the proxy sends it.
  const ProxyMessage changed = Ask(kChangeProperty, base::ByteWriter{}
                                                        .U32(window)
                                                        .U32(XCB_ATOM_WM_NAME)
                                                        .U32(XCB_ATOM_STRING)
                                                        .U8(8)
                                                        .U8(XCB_PROP_MODE_REPLACE)
                                                        .U16(0)
                                                        .U32(5));
  const uint32_t tag = changed.U32(8);
  ASSERT_NE(tag, 0u);
  other_.Send(XCB_GET_PROPERTY, 0,
              other_.Body().U32(window).U32(XCB_ATOM_WM_NAME).U32(XCB_ATOM_STRING).U32(0).U32(100));
  SimulatedServer::Run();
  EXPECT_TRUE(other_.socket->fromServer.empty());
  const ProxyMessage forget = ProxyEvent();  // the value that the proxy held before has changed
  EXPECT_EQ(forget.U8(1), kInvalidateTag);
  EXPECT_EQ(forget.U32(4), first.U32(20));
  const ProxyMessage ask = ProxyEvent();
  EXPECT_EQ(ask.U8(1), kSendTagData);
  EXPECT_EQ(ask.U32(4), tag);
  EXPECT_EQ(ask.U32(8), 3u);  // a property
  proxy_->SendUncounted(1, proxy_->Major(), kTagData, base::ByteWriter{}.U32(tag).U32(5).Text("hello"));
  const XPacket value2 = other_.Read();
  ASSERT_TRUE(value2.IsReply());
  EXPECT_EQ(value2.Text(32, value2.U32(16)), "hello");
}

// A proxy that ends, by its connection or by StopProxy, takes its carried clients with it. Their windows' properties
// go then, and so do the tags that the proxy held for them; the proxy, without its own client by then, is told nothing.
TEST_F(LbxCachedData, AProxyThatEndsDropsTheTagsOfItsClientsProperties) {
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    if (stop) wire_ = server_.Connect();
    Start();
    const uint32_t window = MapOwnWindow(0);
    proxy_->Send(
        1, XCB_CHANGE_PROPERTY, XCB_PROP_MODE_REPLACE,
        base::ByteWriter{}.U32(window).U32(XCB_ATOM_WM_NAME).U32(XCB_ATOM_STRING).U8(8).Zeros(3).U32(4).Text("name"));
    const ProxyMessage tagged =
        Ask(kGetProperty, base::ByteWriter{}.U32(window).U32(XCB_ATOM_WM_NAME).U32(0).U8(0).Zeros(3).U32(0).U32(1));
    ASSERT_NE(tagged.U32(20), 0u);  // the proxy holds the value's tag

    if (stop) {
      proxy_->Send(0, proxy_->Major(), Code(Minor::StopProxy));
      // An ordinary connection now, that hears its reply and no event of the extension.
      wire_.SendBytes(base::ByteWriter{}.U8(XCB_GET_INPUT_FOCUS).U8(0).U16(1).View());
      const std::string reply = wire_.ReceiveBytes(32);
      ASSERT_EQ(reply.size(), 32u);
      EXPECT_EQ(reply[0], 1);
    } else {
      wire_.Disconnect();
      SimulatedServer::Run();
    }
    const XPacket gone = other_.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, other_.Body().U32(window));
    EXPECT_EQ(gone.ErrorCode(), XCB_WINDOW);
  }
}

// The value comes back in the byte order of the client that sends it, as its fields do, whatever the proxy's order.
TEST_F(LbxCachedData, AValueComesBackInTheOrderOfTheClientThatSendsIt) {
  constexpr base::ByteOrder kOther = base::ByteOrder::Big;
  Start();
  ASSERT_EQ(proxy_->AddClient(2, kOther).U8(0), 1);
  const uint32_t window = other_.NewId();
  other_.Send(XCB_CREATE_WINDOW, 0,
              other_.Body().U32(window).U32(other_.Root()).U32(0).U16(10).U16(10).U16(0).U16(1).U32(0).U32(0));
  ASSERT_TRUE(other_.RoundTrip());
  const uint16_t sequence = proxy_->Send(
      2, proxy_->Major(), kChangeProperty,
      base::ByteWriter{kOther}.U32(window).U32(XCB_ATOM_WM_NAME).U32(XCB_ATOM_CARDINAL).U8(32).U8(0).U16(0).U32(2));
  ProxyMessage changed;
  do {
    changed = proxy_->Next(2);
  } while (
      !changed.bytes.empty() &&
      !(changed.U8(0) <= 1 && base::ByteReader{base::AsBytes(changed.bytes).subspan(2), kOther}.U16() == sequence));
  ASSERT_EQ(changed.U8(0), 1) << "error " << int(changed.U8(1));
  const uint32_t tag = base::ByteReader{base::AsBytes(changed.bytes).subspan(8), kOther}.U32();
  ASSERT_NE(tag, 0u);

  other_.Send(XCB_GET_PROPERTY, 0,
              other_.Body().U32(window).U32(XCB_ATOM_WM_NAME).U32(XCB_ATOM_CARDINAL).U32(0).U32(2));
  const ProxyMessage ask = ProxyEvent();
  ASSERT_EQ(ask.U8(1), kSendTagData);
  EXPECT_EQ(ask.U32(4), tag);
  proxy_->SendUncounted(2, proxy_->Major(), kTagData,
                        base::ByteWriter{kOther}.U32(tag).U32(8).U32(0x01020304).U32(0x05060708));
  const XPacket value = other_.Read();
  ASSERT_TRUE(value.IsReply());
  EXPECT_EQ(std::tuple(value.U8(1), value.U32(16), value.U32(32), value.U32(36)),
            std::tuple(32, 2u, 0x01020304u, 0x05060708u));
}

class LbxColormapGrab : public LbxCachedData {
 protected:
  void SetUp() override {
    SimulatedClient direct = server_.Open();
    visual_ = FindVisual(direct.SetUp().bytes, kPseudoColor);
    ASSERT_NE(visual_, 0u);
    Start();
    colormap_ = other_.NewId();
    other_.Send(XCB_CREATE_COLORMAP, XCB_COLORMAP_ALLOC_NONE,
                other_.Body().U32(colormap_).U32(other_.Root()).U32(visual_));
  }

  ProxyMessage Grab() {
    proxy_->SendUncounted(1, proxy_->Major(), kGrabCmap, base::ByteWriter{}.U32(colormap_));
    return proxy_->AnswerTo(1, proxy_->Sequence(1));
  }
  void Release() { proxy_->Send(1, proxy_->Major(), kReleaseCmap, base::ByteWriter{}.U32(colormap_)); }

  uint32_t visual_ = 0;
  uint32_t colormap_ = 0;
};

TEST_F(LbxColormapGrab, OthersWaitForTheGrabAndASecondGrabIsSmartOnlyWhenNobodyCameBetween) {
  const ProxyMessage empty = Grab();
  EXPECT_EQ(empty.U8(1), 7);  // 8 bits per value, one list of one-byte pixels
  EXPECT_EQ(empty.U32(4), 0u);
  EXPECT_EQ(empty.U8(8), 0);  // no cell is taken

  const uint16_t asked = 2;  // after CreateColormap
  other_.Send(XCB_ALLOC_COLOR, 0, other_.Body().U32(colormap_).U16(0xFFFF).U16(0).U16(0).U16(0));
  SimulatedServer::Run();
  EXPECT_TRUE(other_.socket->fromServer.empty());
  const ProxyMessage release = ProxyEvent();
  EXPECT_EQ(release.U8(1), kReleaseCmapEvent);
  EXPECT_EQ(release.U32(4), colormap_);
  Release();
  const XPacket allocated = other_.Read();
  ASSERT_TRUE(allocated.IsReply());
  EXPECT_EQ(allocated.Sequence(), asked);
  const uint32_t red = allocated.U32(16);

  const ProxyMessage full = Grab();
  EXPECT_EQ(full.U8(1), 7);
  EXPECT_EQ(full.bytes.substr(8, 6), std::string({2, char(red), char(0xFF), 0, 0, 0}));
  Release();
  EXPECT_EQ(Grab().U8(1), 0x80);

  // The grabber learns of cells that others free.
  other_.Send(XCB_FREE_COLORS, 0, other_.Body().U32(colormap_).U32(0).U32(red));
  const ProxyMessage freed = ProxyEvent();
  EXPECT_EQ(freed.U8(1), kFreeCells);
  EXPECT_EQ(std::tuple(freed.U32(4), freed.U32(8), freed.U32(12)), std::tuple(colormap_, red, red));
}

TEST_F(LbxColormapGrab, TheProxyAllocatesOnlyWhatItChoseAndOnlyWhileItHoldsTheGrab) {
  const auto alloc = [&](uint8_t minor, const base::ByteWriter& body) {
    proxy_->Send(1, proxy_->Major(), minor, body);
    const uint16_t sync = proxy_->Send(1, XCB_GET_INPUT_FOCUS, 0);
    const ProxyMessage answer = proxy_->Next(1);
    if (answer.U8(0) != 0) return 0;
    EXPECT_EQ(proxy_->AnswerTo(1, sync).U8(0), 1);
    return int{answer.U8(1)};
  };
  const auto color = [&](uint32_t pixel) {
    return base::ByteWriter{}.U32(colormap_).U32(pixel).U16(0).U16(0xFFFF).U16(0).U16(0);
  };
  EXPECT_EQ(alloc(kAllocColor, color(0)), XCB_ACCESS);
  Grab();
  EXPECT_EQ(alloc(kAllocColor, color(0)), 0);
  EXPECT_EQ(alloc(kAllocColor, color(5)), XCB_ALLOC);  // the server would share cell 0 instead
  EXPECT_EQ(alloc(kIncrementPixel, base::ByteWriter{}.U32(colormap_).U32(0)), 0);
  EXPECT_EQ(alloc(kIncrementPixel, base::ByteWriter{}.U32(colormap_).U32(0x1000)), XCB_VALUE);
}

TEST_F(LbxCachedData, RepliesThatDifferInAFewBytesTravelAsDeltas) {
  Start(true);
  const uint16_t first = proxy_->Send(1, XCB_GET_INPUT_FOCUS, 0);
  EXPECT_EQ(proxy_->AnswerTo(1, first).U8(0), 1);
  proxy_->Send(1, XCB_GET_INPUT_FOCUS, 0);
  const ProxyMessage delta = proxy_->Next(1);
  // Only the sequence number has changed: one difference, at offset 2, by 1, against the newest entry, which follows
  // the client's connection answer.
  EXPECT_EQ(delta.bytes, std::string({char(proxy_->EventBase()), 2, 2, 0, 1, 1, 2, 1}));
}

// A reply that the output path cuts in two is coded as a whole. When its first part has gone out already, the rest
// follows as it is, and the reply is still cached on both sides.
TEST_F(LbxCachedData, AReplyCutAcrossTwoOutputBlocksIsCodedAsAWhole) {
  Start(true);
  xserver::lbx::LbxProxy& proxy = *xserver::lbx::lbxState.proxies.front();
  xserver::ClientRec& carried = *proxy.FindClient(1)->client;
  const auto reply = [](uint8_t last, uint32_t middle = 0x11223344) {
    base::ByteWriter out;
    out.U8(1).U8(0).U16(7).U32(2).Zeros(24).U32(middle).U8(5).U8(6).U8(7).U8(last);
    return std::string(base::AsText(out.View()));
  };
  const auto send = [&](const std::string& bytes, bool flushBetween) {
    xserver::WriteToClient(carried, base::AsBytes(bytes).first(32));
    proxy.ForceOutput();
    if (flushBetween) proxy.Flush();
    xserver::WriteToClient(carried, base::AsBytes(bytes).subspan(32));
    proxy.Flush();
  };
  const std::string first = reply(8);
  xserver::WriteToClient(carried, base::AsBytes(first));
  proxy.Flush();
  ASSERT_EQ(proxy_->Next(1).bytes, first);

  send(reply(9), false);
  const ProxyMessage delta = proxy_->Next(1);
  // One difference, at offset 39, by 1.
  EXPECT_EQ(delta.bytes.substr(0, 2), std::string({char(proxy_->EventBase()), 2}));
  EXPECT_EQ(std::tuple(delta.bytes.size(), delta.U8(4)), std::tuple(8u, 1));
  EXPECT_EQ(delta.bytes.substr(6, 2), std::string({39, 1}));

  send(reply(10), true);
  EXPECT_EQ(proxy_->Next(1).bytes, reply(10));
  send(reply(10), false);
  const ProxyMessage same = proxy_->Next(1);
  EXPECT_EQ(same.bytes.size(), 8u);  // no differences from the reply cached last
  EXPECT_EQ(same.U8(4), 0);

  // In three pieces, of which the first has gone to the compressor, the reply goes as it is and is cached whole.
  const std::string pieces = reply(11, 0x01020304);
  xserver::WriteToClient(carried, base::AsBytes(pieces).first(32));
  proxy.ForceOutput();
  xserver::WriteToClient(carried, base::AsBytes(pieces).subspan(32, 4));
  proxy.ForceOutput();
  xserver::WriteToClient(carried, base::AsBytes(pieces).subspan(36));
  proxy.Flush();
  EXPECT_EQ(proxy_->Next(1).bytes, pieces);
  xserver::WriteToClient(carried, base::AsBytes(pieces));
  proxy.Flush();
  EXPECT_EQ(proxy_->Next(1).bytes.size(), 8u);
}

TEST_F(LbxCachedData, EventsLoseTheBytesThatTheyDoNotUse) {
  Start(false, true);
  proxy_->ExpectTrimmed(XCB_EXPOSE, 20);
  const uint32_t window = MapOwnWindow(XCB_EVENT_MASK_EXPOSURE);
  const ProxyMessage expose = proxy_->Next(1);
  ASSERT_EQ(expose.U8(0), XCB_EXPOSE);
  ASSERT_EQ(expose.bytes.size(), 20u);
  EXPECT_EQ(expose.U32(4), window);
  EXPECT_EQ(std::tuple(expose.U16(12), expose.U16(14)), std::tuple(30, 20));
  EXPECT_EQ(expose.U16(18), 0);  // the padding, where the count of the core event was
}

TEST_F(LbxCachedData, AValueThatStaysWithTheProxyMustFitInARequest) {
  Start();
  const uint32_t window = other_.NewId();
  other_.Send(XCB_CREATE_WINDOW, 0,
              other_.Body().U32(window).U32(other_.Root()).U32(0).U16(10).U16(10).U16(0).U16(1).U32(0).U32(0));
  ASSERT_TRUE(other_.RoundTrip());
  const auto change = [&](uint8_t format, uint32_t units) {
    const ProxyMessage answer = Ask(kChangeProperty, base::ByteWriter{}
                                                         .U32(window)
                                                         .U32(XCB_ATOM_WM_NAME)
                                                         .U32(XCB_ATOM_STRING)
                                                         .U8(format)
                                                         .U8(XCB_PROP_MODE_REPLACE)
                                                         .U16(0)
                                                         .U32(units));
    return answer.U8(0) == 0 ? int{answer.U8(1)} : 0;
  };
  EXPECT_EQ(change(32, 0x3FFFFFFA), XCB_LENGTH);
  EXPECT_EQ(change(32, 0x3FFFFFF9), XCB_ALLOC);
  EXPECT_EQ(change(8, 100), 0);

  // A refused value leaves the one before it; asked for another type, the server tells its size without the proxy.
  EXPECT_EQ(change(32, 0x3FFFFFF9), XCB_ALLOC);
  const XPacket reply = other_.Ask(XCB_GET_PROPERTY, 0,
                                   other_.Body().U32(window).U32(XCB_ATOM_WM_NAME).U32(XCB_ATOM_INTEGER).U32(0).U32(0));
  EXPECT_EQ(reply.U8(1), 8);
  EXPECT_EQ(reply.U32(8), XCB_ATOM_STRING);
  EXPECT_EQ(reply.U32(12), 100);
}

// Widths 8 to 10, left bearings 0 to 1, right bearings 7 to 9, ascent 12 and descent 3, all inked in full.
std::vector<samples::SampleGlyph> NarrowGlyphs() {
  const auto block = [](size_t width) { return samples::Picture(15, std::string(width, '#')); };
  return {{'A', 8, 0, 3, block(7)}, {'B', 9, 1, 3, block(8)}, {'C', 10, 0, 3, block(8)}};
}

TEST_F(LbxCachedData, FontInformationIsPackedWhenItsFieldsAreSmall) {
  Start();
  std::vector<samples::SampleGlyph> wideGlyphs = NarrowGlyphs();
  wideGlyphs.push_back({'D', 40, 0, 3, samples::Picture(15, "#")});
  const std::unique_ptr<xserver::FontRec> narrow =
      samples::ReadBdf(samples::Bdf("-test-narrow--15-", 12, 3, NarrowGlyphs()));
  const std::unique_ptr<xserver::FontRec> wide = samples::ReadBdf(samples::Bdf("-test-wider--15-", 12, 3, wideGlyphs));
  ASSERT_TRUE(narrow && wide);
  const uint32_t narrowId = xserver::FakeClientID(0);
  const uint32_t wideId = xserver::FakeClientID(0);
  ASSERT_TRUE(xserver::AddResource(narrowId, xserver::kFontResource, narrow.get()));
  ASSERT_TRUE(xserver::AddResource(wideId, xserver::kFontResource, wide.get()));
  const auto query = [&](uint32_t id) { return Ask(kQueryFont, base::ByteWriter{}.U32(id)); };

  const ProxyMessage packed = query(narrowId);
  ASSERT_EQ(packed.U8(0), 1);
  EXPECT_EQ(packed.U8(1), 1);  // compressed
  const size_t properties = packed.U16(32 + 38);
  ASSERT_EQ(packed.U32(32 + 48), 3u);  // character infos
  EXPECT_EQ(packed.U32(4) * 4, (52 + 8 * properties + 4 * 3 + 3) / 4 * 4);
  EXPECT_EQ(packed.U32(32 + 52 + 8 * properties), 8u << 26 | 0u << 20 | 7u << 13 | 12u << 7 | 3u);  // "A"
  EXPECT_NE(packed.U32(8), 0u);
  const ProxyMessage again = query(narrowId);
  EXPECT_EQ(std::tuple(again.U32(4), again.U32(8)), std::tuple(0u, packed.U32(8)));

  const ProxyMessage plain = query(wideId);
  EXPECT_EQ(plain.U8(1), 0);
  EXPECT_EQ(plain.U32(4) * 4, 52 + 8 * size_t{plain.U16(32 + 38)} + 12 * 4);

  // A font whose characters all have the same ink is told by its bounds, without character infos.
  const std::unique_ptr<xserver::FontRec> even = samples::ReadBdf(
      samples::Bdf("-test-even--15-", 12, 3,
                   {{'A', 8, 0, 3, samples::Picture(15, "#######")}, {'B', 8, 0, 3, samples::Picture(15, "#######")}}));
  ASSERT_TRUE(even);
  const uint32_t evenId = xserver::FakeClientID(0);
  ASSERT_TRUE(xserver::AddResource(evenId, xserver::kFontResource, even.get()));
  const ProxyMessage bounds = query(evenId);
  const size_t evenProperties = bounds.U16(32 + 38);
  EXPECT_EQ(std::tuple(bounds.U8(1), bounds.U32(32 + 48), bounds.U32(4) * 4),
            std::tuple(0, 0u, 52 + 8 * evenProperties));
  xserver::FreeResource(evenId);

  // A GC without a font names none.
  const uint32_t gc = idBase_ + 9;
  proxy_->Send(1, XCB_CREATE_GC, 0, base::ByteWriter{}.U32(gc).U32(wire_.Root()).U32(0));
  const ProxyMessage none = query(gc);
  EXPECT_EQ(std::tuple(none.U8(0), none.U8(1), none.U32(4)), std::tuple(0, XCB_FONT, gc));
  xserver::FreeResource(narrowId);
  xserver::FreeResource(wideId);
}

TEST_F(LbxCachedData, MotionGoesOutOnlyAsAllowedAndAsSmallChanges) {
  Start(false, true);
  const uint32_t window = MapOwnWindow(XCB_EVENT_MASK_POINTER_MOTION);
  const uint16_t created = proxy_->Send(1, XCB_GET_INPUT_FOCUS, 0);
  ASSERT_EQ(proxy_->AnswerTo(1, created).U8(0), 1);
  const uint32_t start = xserver::GetTimeInMillis();
  // The pointer itself moves over the window.
  const auto move = [&](uint32_t time, int16_t x, int16_t y) {
    xserver::DeviceIntRec& pointer = *xserver::inputInfo.pointer;
    pointer.processInputProc({.type = xserver::EventType::MotionNotify, .time = start + time, .rootX = x, .rootY = y},
                             pointer);
    ASSERT_TRUE(other_.RoundTrip());
  };
  // A client sends one, which goes out as it was sent, whatever the allowance.
  const auto send = [&](uint32_t time) {
    base::ByteWriter body = other_.Body();
    body.U32(window).U32(XCB_EVENT_MASK_POINTER_MOTION);
    body.U8(XCB_MOTION_NOTIFY).U8(0).U16(0).U32(time).U32(other_.Root()).U32(window).U32(0);
    body.I16(9).I16(9).I16(9).I16(9).U16(0).U8(1).U8(0);
    other_.Send(XCB_SEND_EVENT, 0, body);
    ASSERT_TRUE(other_.RoundTrip());
  };
  move(1000, 5, 5);  // before any AllowMotion: dropped
  send(1500);
  proxy_->SendUncounted(1, proxy_->Major(), Code(Minor::AllowMotion), base::ByteWriter{}.U32(3));
  const uint16_t allowed = proxy_->Send(1, XCB_GET_INPUT_FOCUS, 0);
  const ProxyMessage early = proxy_->Next(1);
  ASSERT_EQ(early.bytes.size(), 32u);
  EXPECT_EQ(std::tuple(early.U8(0), early.U32(4), early.U16(24)), std::tuple(XCB_MOTION_NOTIFY | 0x80, 1500u, 9));
  ASSERT_EQ(proxy_->AnswerTo(1, allowed).U8(0), 1);
  move(2000, 5, 6);
  move(2003, 7, 6);
  move(2303, 7, 7);
  move(2400, 8, 7);  // beyond the allowance
  send(2500);
  const uint16_t done = proxy_->Send(1, XCB_GET_INPUT_FOCUS, 0);

  const auto next = [&] { return proxy_->Next(1); };
  const ProxyMessage full = next();
  ASSERT_EQ(full.bytes.size(), 32u);
  EXPECT_EQ(std::tuple(full.U8(0), full.U32(4), full.U16(20), full.U16(22)),
            std::tuple(XCB_MOTION_NOTIFY, start + 2000, 5, 6));
  const ProxyMessage quick = next();  // 3 ms later, 2 right, with the same sequence number
  EXPECT_EQ(quick.bytes, std::string({char(proxy_->EventBase() + 1), 3, 2, 0}));
  const ProxyMessage delta = next();  // 300 ms later, 1 down
  ASSERT_EQ(delta.bytes.size(), 8u);
  EXPECT_EQ(std::tuple(delta.U8(1), delta.U8(2), delta.U8(3), delta.U16(4), delta.U16(6)), std::tuple(7, 0, 1, 300, 0));
  const ProxyMessage late = next();  // sent with no allowance left, and not made a delta of the one before
  ASSERT_EQ(late.bytes.size(), 32u);
  EXPECT_EQ(std::tuple(late.U8(0), late.U32(4)), std::tuple(XCB_MOTION_NOTIFY | 0x80, 2500u));
  const ProxyMessage reply = next();
  EXPECT_EQ(std::tuple(reply.U8(0), reply.U16(2)), std::tuple(1, done));
}

// An allowance taken below zero lets no motion through until AllowMotion raises it above zero again.
TEST_F(LbxCachedData, AnAllowanceBelowZeroLetsNoMotionThrough) {
  Start();
  MapOwnWindow(XCB_EVENT_MASK_POINTER_MOTION);
  const uint32_t start = xserver::GetTimeInMillis();
  // The first message to the client after the pointer moved: its motion, or the reply that follows it.
  const auto moved = [&](int16_t x) {
    xserver::DeviceIntRec& pointer = *xserver::inputInfo.pointer;
    pointer.processInputProc(
        {.type = xserver::EventType::MotionNotify, .time = start + 100u * x, .rootX = x, .rootY = 5}, pointer);
    const uint16_t sync = proxy_->Send(1, XCB_GET_INPUT_FOCUS, 0);
    const ProxyMessage first = proxy_->Next(1);
    if (first.U8(0) != 1) EXPECT_EQ(proxy_->AnswerTo(1, sync).U8(0), 1);
    return first.U8(0);
  };
  const auto allow = [&](int32_t count) {
    proxy_->SendUncounted(1, proxy_->Major(), Code(Minor::AllowMotion), base::ByteWriter{}.U32(uint32_t(count)));
    ASSERT_EQ(proxy_->AnswerTo(1, proxy_->Send(1, XCB_GET_INPUT_FOCUS, 0)).U8(0), 1);
  };
  allow(-2);
  EXPECT_EQ(moved(3), 1);
  EXPECT_EQ(moved(4), 1);
  allow(3);
  EXPECT_EQ(moved(5), XCB_MOTION_NOTIFY);
  EXPECT_EQ(moved(6), 1);
}

TEST_F(LbxCachedData, MotionOfClientsOfBothByteOrdersIsCodedAgainstTheSameLastEvent) {
  Start(false, true);
  ASSERT_EQ(proxy_->AddClient(2, base::ByteOrder::Big).U8(0), 1);
  const uint32_t window = MapOwnWindow(XCB_EVENT_MASK_POINTER_MOTION);
  const base::ByteWriter wanted =
      base::ByteWriter{base::ByteOrder::Big}.U32(window).U32(XCB_CW_EVENT_MASK).U32(XCB_EVENT_MASK_POINTER_MOTION);
  proxy_->Send(2, XCB_CHANGE_WINDOW_ATTRIBUTES, 0, wanted);
  proxy_->Send(2, XCB_NO_OPERATION, 0);  // both have sent three requests then
  proxy_->SendUncounted(1, proxy_->Major(), Code(Minor::AllowMotion), base::ByteWriter{}.U32(2));
  ASSERT_EQ(proxy_->AnswerTo(1, proxy_->Send(1, XCB_GET_INPUT_FOCUS, 0)).U8(0), 1);
  proxy_->Send(2, XCB_GET_INPUT_FOCUS, 0);
  ASSERT_EQ(proxy_->Next(2).U8(0), 1);
  xserver::DeviceIntRec& pointer = *xserver::inputInfo.pointer;
  pointer.processInputProc(
      {.type = xserver::EventType::MotionNotify, .time = xserver::GetTimeInMillis() + 10, .rootX = 5, .rootY = 5},
      pointer);
  ASSERT_TRUE(other_.RoundTrip());
  // One goes out whole; the other, the same event in the other byte order, as a quick motion delta.
  std::vector<size_t> sizes;
  for (const uint32_t client : {1u, 2u}) sizes.push_back(proxy_->Next(client).bytes.size());
  std::ranges::sort(sizes);
  EXPECT_EQ(sizes, (std::vector<size_t>{4, 32}));
}

std::vector<std::string> traced;

// Has the trace record every client into `traced`; gives the hooks to put back.
xserver::TraceHooks TraceEveryClient() {
  const xserver::TraceHooks saved = xserver::traceHooks;
  xserver::traceHooks.TraceReply = [](xserver::ClientRec&, std::span<const uint8_t> fixed) {
    traced.emplace_back(base::AsText(fixed));
    return true;
  };
  xserver::traceHooks.TraceMessageData = [](xserver::ClientRec&, std::span<const uint8_t> data) {
    traced.emplace_back(base::AsText(data));
  };
  xserver::traceHooks.traceRunning = true;
  for (int index = 1; index < xserver::clientTable.currentMaxClients; ++index) {
    if (xserver::clientTable.slots[index]) xserver::clientTable.slots[index]->traced = true;
  }
  return saved;
}

TEST_F(LbxCachedData, TheTraceRecordsTheRepliesOfTracedClients) {
  Start();
  const xserver::TraceHooks saved = TraceEveryClient();
  const ProxyMessage map = Ask(kGetModifierMapping);
  xserver::traceHooks = saved;
  ASSERT_EQ(traced.size(), map.bytes.size() > 32 ? 2u : 1u);
  EXPECT_EQ(traced[0], map.bytes.substr(0, 32));
}

TEST_F(LbxCachedData, TheTraceRecordsRepliesInTheServersByteOrderForClientsOfEither) {
  Start();
  ASSERT_EQ(proxy_->AddClient(2, base::ByteOrder::Big).U8(0), 1);
  other_.Send(XCB_CHANGE_KEYBOARD_MAPPING, 2, other_.Body().U8(8).U8(1).U16(0).U32('a').U32('b'));
  ASSERT_TRUE(other_.RoundTrip());
  const xserver::TraceHooks saved = TraceEveryClient();
  // Two keys of the map: a part of it, which carries no tag, so that both clients get the key symbols.
  const base::ByteWriter keys = base::ByteWriter{}.U8(8).U8(2).Zeros(2);
  const ProxyMessage little = Ask(Code(Minor::GetKeyboardMapping), keys);
  proxy_->Send(2, proxy_->Major(), Code(Minor::GetKeyboardMapping), keys);
  traced.clear();
  ProxyMessage big;
  do {
    big = proxy_->Next(2);
  } while (!big.bytes.empty() && big.U8(0) != 1);
  xserver::traceHooks = saved;
  ASSERT_EQ(little.U8(0), 1);
  ASSERT_EQ(big.bytes.size(), little.bytes.size());
  ASSERT_GT(little.bytes.size(), 32u);
  ASSERT_EQ(traced.size(), 2u);
  EXPECT_EQ(traced[0].substr(4), little.bytes.substr(4, 28));
  EXPECT_EQ(traced[1], little.bytes.substr(32));
  EXPECT_NE(big.bytes.substr(32), little.bytes.substr(32));  // the client has its own order
}

}  // namespace
}  // namespace testing
