/*
 * Creates a small stock of windows, pixmaps, GCs and other resources on the server, then turns
 * arbitrary input bytes into requests that mostly name them. Send looks up the shape of an opcode,
 * a string with one letter for each word, and AddWord spends input bytes to fill in each letter.
 * The id lists do not change after construction, so a request depends only on them, the client,
 * the opcode and the bytes read.
 */
#include "xserver/testing/request_soup.h"

#include <xcb/xproto.h>

#include <algorithm>
#include <bit>
#include <map>

namespace testing {
namespace {

// The constructor takes 15 ids from NewId, which counts up from 1, so ids from 100 on stay clear
// of them even when the owner itself sends the soup.
constexpr uint32_t kIdsForNewResources = 100;
constexpr int kMostExtraWords = 12;

// The words behind the header of the core requests: Window, Pixmap, Drawable, GC, Other resource, New id, number, pair
// of coordinates, 0, value mask with its values, anything; * is any number of words more.
const std::map<std::string_view, std::vector<uint8_t>> kShapes{
    {"NWpp00m", {1}},
    {"Wm", {2, 12}},
    {"W", {3, 4, 5, 6, 8, 9, 10, 11, 13, 15, 21, 38, 83}},
    {"WWp", {7, 40}},
    {"D", {14}},
    {"n", {17, 23, 27, 32, 35, 101}},
    {"Wnn??*", {18}},
    {"Wn", {19, 29, 34, 42}},
    {"Wnnnn", {20}},
    {"Wn0", {22, 31, 39}},
    {"Wnnn0", {24}},
    {"W?n???????", {25}},
    {"WnWO0", {26, 28}},
    {"O0n", {30}},
    {"W?n", {33}},
    {"", {36, 37, 43, 44, 52, 99, 103, 104, 106, 108, 110, 112, 115, 117, 119}},
    {"WWppp", {41}},
    {"O", {46, 47, 79, 81, 82, 95}},
    {"O*", {48, 85, 88, 89, 90, 91, 92}},
    {"NDp", {53}},
    {"P", {54}},
    {"NDm", {55}},
    {"Gm", {56}},
    {"GG?", {57}},
    {"Gp*", {58, 59}},
    {"G", {60}},
    {"Wpp", {61}},
    {"DDGppp", {62}},
    {"DDGpppn", {63}},
    {"DG*", {64, 65, 66, 67, 68, 70, 71}},
    {"DGn*", {69}},
    {"DGpp?*", {72}},
    {"Dpp?", {73}},
    {"DGp*", {74, 75, 76, 77}},
    {"NWO", {78}},
    {"NO", {80}},
    {"O??", {84, 87}},
    {"Op", {86}},
    {"NPP???p", {93}},
    {"NOOp???", {94}},
    {"O???", {96}},
    {"Dp", {97}},
    {"m", {102}},
    {"p?", {105, 107}},
    {"Wp*", {114}},
};

// Opcodes that are not in the table, among them those of extensions, get a bare list of words. The
// view points into the static table and so outlives the call.
std::string_view ShapeOf(uint8_t opcode) {
  for (const auto& [shape, opcodes] : kShapes) {
    if (std::ranges::count(opcodes, opcode) != 0) return shape;
  }
  return "*";
}

// The list must not be empty, or the remainder would divide by zero; the constructor puts
// something in each of the four.
uint32_t Pick(const std::vector<uint32_t>& ids, base::ByteReader& in) { return ids[in.U8() % ids.size()]; }

}  // namespace

RequestSoup::RequestSoup(RawClient& owner) : windows_{owner.Root()} {
  // These are indices into windows_, where 0 is the root: window 1 lies in the root, 2 and 3 in
  // window 1, 4 in window 2, and 5 in the root again. The nesting lets requests meet parents,
  // siblings and descendants.
  for (const size_t parent : {0, 1, 1, 2, 0}) {
    const uint32_t window = owner.NewId();
    const auto offset = static_cast<int16_t>(10 * windows_.size());
    owner.Send(
        XCB_CREATE_WINDOW, 0,
        owner.Body().U32(window).U32(windows_[parent]).I16(offset).I16(offset).U16(120).U16(90).U16(1).Zeros(10));
    owner.Send(XCB_MAP_WINDOW, 0, owner.Body().U32(window));
    windows_.push_back(window);
  }
  const XPacket attributes = owner.Ask(XCB_GET_WINDOW_ATTRIBUTES, 0, owner.Body().U32(owner.Root()));
  const uint8_t rootDepth = owner.Ask(XCB_GET_GEOMETRY, 0, owner.Body().U32(owner.Root())).U8(1);
  // Two pixmaps share the root's depth and one has depth 1, so requests can pair drawables and GCs
  // of equal or different depth. The bitmap must stay last, because the cursor below takes
  // pixmaps_.back() as its source, which has to be of depth 1.
  for (const uint8_t depth : {rootDepth, rootDepth, uint8_t{1}}) {
    pixmaps_.push_back(owner.NewId());
    owner.Send(XCB_CREATE_PIXMAP, depth, owner.Body().U32(pixmaps_.back()).U32(owner.Root()).U16(24).U16(20));
    gcs_.push_back(owner.NewId());
    owner.Send(XCB_CREATE_GC, 0, owner.Body().U32(gcs_.back()).U32(pixmaps_.back()).U32(0));
  }
  const uint32_t visual = attributes.U32(offsetof(xcb_get_window_attributes_reply_t, visual));
  others_ = {owner.NewId(), owner.NewId(), owner.NewId(), owner.NewId(), visual, XCB_NONE};
  owner.Send(XCB_CREATE_COLORMAP, 0, owner.Body().U32(others_[0]).U32(owner.Root()).U32(visual));
  owner.Send(XCB_CREATE_COLORMAP, 0, owner.Body().U32(others_[1]).U32(owner.Root()).U32(visual + 1));
  owner.Send(XCB_OPEN_FONT, 0, owner.Body().U32(others_[2]).U16(5).U16(0).Text("fixed"));
  owner.Send(XCB_CREATE_CURSOR, 0, owner.Body().U32(others_[3]).U32(pixmaps_.back()).Zeros(20));
  // Waits until the server has handled all of the above, so that another client can name these
  // resources at once.
  owner.RoundTrip();
}

// Writes one word, or for 'm' a mask and its values. The choice byte is read even when the kind is
// already fixed.
void RequestSoup::AddWord(const RawClient& client, char kind, base::ByteReader& in, base::ByteWriter& body) const {
  // About one coordinate in 64 is any 16-bit number; the others lie between -10 and 149, near the
  // edges of the windows made above.
  const auto coordinate = [&] { return in.U8() < 4 ? in.I16() : static_cast<int16_t>(in.U8() % 160 - 10); };
  const uint8_t choice = in.U8();
  // The string has 16 letters, so repeated ones are likelier: a choice of 89 gives 89 % 16 = 9, a
  // window. A choice of 249 also gives 9, but is from 240 up and so turns into 'N' below.
  if (kind == '?') kind = "nnnnn0pppWPGON!!"[choice % 16];
  if (kind == 'D') kind = choice % 2 == 0 ? 'W' : 'P';
  // Now and then a word names something that an earlier request made, or is nonsense.
  if (choice >= 240 && kind != 'm') kind = choice < 252 ? 'N' : '!';
  switch (kind) {
    case 'W':
      body.U32(Pick(windows_, in));
      break;
    case 'P':
      body.U32(Pick(pixmaps_, in));
      break;
    case 'G':
      body.U32(Pick(gcs_, in));
      break;
    case 'O':
      body.U32(Pick(others_, in));
      break;
    case 'N':
      // There are only eight such ids, so a later request has a fair chance of naming what an
      // earlier one created.
      body.U32(client.IdBase() + kIdsForNewResources + in.U8() % 8);
      break;
    case 'n':
      // The shift favours small numbers: 200 shifted by 3 gives 25.
      body.U32(in.U8() >> in.U8() % 8);
      break;
    case 'p':
      body.I16(coordinate()).I16(coordinate());
      break;
    case '0':
      body.U32(0);
      break;
    case 'm': {
      const uint32_t mask = 1u << in.U8() % 23 | 1u << in.U8() % 7;
      body.U32(mask);
      // One value follows for each bit set: bits 12 and 3 call for two values, bit 3 drawn twice
      // for one. '?' never turns into 'm', so this recursion goes one level deep.
      for (int count = std::popcount(mask); count > 0; --count) AddWord(client, '?', in, body);
      break;
    }
    default:
      body.U32(in.U32());
  }
}

void RequestSoup::Send(RawClient& client, uint8_t opcode, base::ByteReader& in) const {
  // For extension opcodes, from 128 up, this byte usually selects the request within the
  // extension, so it is kept to 0 to 47. For core ones a shift of up to 8 makes small values and 0
  // common.
  const uint8_t data = opcode < 128 ? in.U8() >> in.U8() % 9 : in.U8() % 48;
  base::ByteWriter body = client.Body();
  for (const char kind : ShapeOf(opcode)) {
    const char listKind = in.U8() % 2 == 0 && opcode < 128 ? 'p' : '?';
    for (int count = kind == '*' ? in.U8() % kMostExtraWords : 1; count > 0; --count)
      AddWord(client, kind == '*' ? listKind : kind, in, body);
  }
  // One request in 16 loses up to four words from its end. RawClient::Send counts the length
  // afresh, so the request is too short for its opcode but the stream stays in step. A cut of 12
  // from a body of 8 bytes leaves it empty.
  const size_t cut = in.U8() < 16 ? std::min<size_t>(body.Size(), 4 * (1 + in.U8() % 4)) : 0;
  client.Send(opcode, data, client.Body().Bytes(body.View().first(body.Size() - cut)));
}

}  // namespace testing
