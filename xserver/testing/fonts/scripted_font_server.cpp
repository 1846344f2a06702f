/*
 * Plays a font server on a thread of its own, serving one connection at a time. Serve cuts the
 * incoming bytes into requests and numbers them, and Answer builds the replies; the font name or
 * pattern selects an error, a truncated reply, a delay or silence. Replies can be withheld in two
 * ways: lateReplies_ waits for released_, while heldReply_ goes out behind the answer to the next
 * successful open.
 */
#include "xserver/testing/fonts/scripted_font_server.h"

#include <sys/socket.h>

#include <algorithm>

#include "xserver/fonts/testing/fs_script.h"

namespace xserver::samples {
namespace {

// Bounds each wait, so that a stop, a drop or a release is noticed soon.
constexpr testing::Duration kPoll{20};
constexpr size_t kPrefixSize = 8;
constexpr size_t kHeaderSize = 4;
constexpr int kReply = 0;
constexpr int kError = 1;
constexpr int kEvent = 2;
constexpr int kBadName = 7;

// The reader is taken by value, so looking at the pattern does not advance the caller's.
std::string_view PatternOf(base::ByteReader in) {
  in.Skip(sizeof(uint32_t));  // the maximum number of names
  const uint16_t length = in.U16();
  in.Skip(sizeof(uint16_t));
  return in.Text(length);
}

bool IsRefusedPattern(base::ByteReader in) { return PatternOf(in) == "refused"; }

}  // namespace

ScriptedFontServer::ScriptedFontServer(int port)
    : listener_(port), thread_([this](const std::stop_token& stop) {
        // The thread starts during construction, so the members it uses must be initialised before
        // it.
        while (!stop.stop_requested()) {
          if (auto connection = listener_.TryAccept(kPoll)) Serve(*connection, stop);
        }
      }) {}

// A new connection replaces the current one.
void ScriptedFontServer::Serve(testing::TcpConnection& connection, const std::stop_token& stop) {
  if (connection.Receive(kPrefixSize).size() != kPrefixSize) return;
  ++connections_;
  sequence_ = 0;
  silent_ = false;
  lateReplies_.clear();
  openFonts_.clear();
  connection.Send(FsSetup());

  std::string input;
  // The exchange consumes the request to drop, so it ends one connection and not the next as well.
  while (!stop.stop_requested() && !drop_.exchange(false)) {
    input += connection.ReceiveSome(kPoll);
    for (base::ByteReader in(base::AsBytes(input)); in.Remaining() >= kHeaderSize;
         in = base::ByteReader(base::AsBytes(input))) {
      const uint8_t opcode = in.U8();
      in.Skip(1);
      // The length counts 4-byte units including the header: 3 means 12 bytes, of which 8 are
      // body. If they have not all arrived, the reader fails and the input is kept for the next
      // round.
      const base::ByteReader body = in.Slice(in.U16() * 4 - kHeaderSize);
      if (!in) break;
      // Unanswered requests count too, as the sequence number follows the requests and not the
      // replies.
      ++sequence_;
      ++received_.at(opcode);  // before the answer, which a test may have waited for
      if (opcode == kListFontsWithXInfo && PatternOf(body) == "many")
        SendMany(connection);
      else if (!silent_)
        connection.Send(Answer(opcode, body));
      // Erasing invalidates the bytes under the reader, which is why the loop makes a new one.
      input.erase(0, in.Position());
    }
    if (released_ && !lateReplies_.empty()) connection.Send(std::exchange(lateReplies_, {}));
    if (auto next = listener_.TryAccept(testing::Duration{0})) return Serve(*next, stop);
  }
}

std::string ScriptedFontServer::Answer(uint8_t opcode, base::ByteReader in) {
  const auto reply = [this](base::ByteSpan body, size_t detail = 0) {
    return FsMessage(kReply, detail, sequence_, body);
  };
  switch (opcode) {
    case kCreateAC:
      return reply(base::ByteVector(4)) + FsMessage(kEvent, 0, sequence_, base::ByteVector(4));  // and a keep-alive
    case kListFonts:
      if (IsRefusedPattern(in)) return FsMessage(kError, kBadName, sequence_, base::ByteVector(8));
      return reply(FsListBody({"term", "wide"}));
    case kListFontsWithXInfo:
      if (IsRefusedPattern(in)) return FsMessage(kError, kBadName, sequence_, base::ByteVector(8));
      // The detail is the length of the name, 4 for both; a reply with detail 0 ends the list.
      return reply(FsListInfoBody(*terminal_, "term", 1), 4) + reply(FsListInfoBody(*wide_, "wide", 0), 4) + reply({});
    case kOpenBitmapFont:
      return AnswerOpen(in);
    case kQueryXInfo: {
      const uint32_t id = in.U32();
      base::ByteVector body = FsInfoBody(FontOf(id));
      if (openFonts_[id] == "corrupt") body.resize(body.size() / 2);
      if (openFonts_[id] != "held") return reply(body);
      // Keeps the sequence number of this query, so it later arrives out of order, after the reply
      // to a newer request.
      heldReply_ = reply(body);
      return {};
    }
    case kQueryXExtents16:
      return reply(FsExtentsBody(FontOf(in.U32())));
    case kQueryXBitmaps16:
      return AnswerBitmaps(in);
    case kCloseFont:
      openFonts_.erase(in.U32());
      return {};
    default:
      return {};
  }
}

// One reply at a time, with little kept by the system, so that the count says how far the reader has got.
void ScriptedFontServer::SendMany(testing::TcpConnection& connection) {
  constexpr int kSmallBuffer = 16 << 10;
  setsockopt(static_cast<int>(connection.Descriptor()), SOL_SOCKET, SO_SNDBUF, &kSmallBuffer, sizeof kSmallBuffer);
  const std::string name(kManyFontsNameLength, 'm');
  for (int following = kManyFonts - 1; following >= 0; --following) {
    // A failed send means that the reader has gone, so the count stops at what was sent.
    if (!connection.Send(FsMessage(kReply, name.size(), sequence_, FsListInfoBody(*wide_, name, following)))) return;
    ++manySent_;
  }
  connection.Send(FsMessage(kReply, 0, sequence_));
}

std::string ScriptedFontServer::AnswerOpen(base::ByteReader in) {
  const uint32_t id = in.U32();
  in.Skip(2 * sizeof(uint32_t));
  const std::string name(in.Text(in.U8()));
  if (name == "silent") {
    silent_ = true;
    // Stops after 10 bytes, in the middle of the message, and Answer is not called again on this
    // connection.
    return FsMessage(kReply, 0, sequence_, FsOpenBody()).substr(0, 10);
  }
  const std::string_view known[] = {"term", kTerminalName, "wide", kWideName, "partial", "late", "corrupt", "held"};
  if (std::ranges::find(known, name) == std::end(known))
    return FsMessage(kError, kBadName, sequence_, base::ByteVector(8));

  // Searched before the new id is entered, or it would find itself. If \"term\" is open as 5 and
  // is opened again as 9, the reply names 5.
  const auto other = std::ranges::find_if(openFonts_, [&name](const auto& open) { return open.second == name; });
  const uint32_t otherId = other == openFonts_.end() ? 0 : other->first;
  openFonts_[id] = name;
  return FsMessage(kReply, otherId != 0, sequence_, FsOpenBody(otherId)) + std::exchange(heldReply_, {});
}

std::string ScriptedFontServer::AnswerBitmaps(base::ByteReader in) {
  const uint32_t id = in.U32();
  const bool wholeCells = in.U32() & bitmap_format::kImageRectMax;
  // A count of 0 asks for the whole font; otherwise the codes come from the ranges that follow.
  const bool all = in.U32() == 0;
  std::vector<unsigned> codes = all ? AllCodes(FontOf(id)) : std::vector<unsigned>{};
  for (in.SetOrder(base::ByteOrder::Big); !in.AtEnd();) {
    // The ranges are pairs with the high byte first: 0x0020 and 0x0022 give 32, 33 and 34. The
    // counter is wider than 16 bits, so a range up to 0xFFFF ends.
    for (unsigned code = in.U16(), last = in.U16(); code <= last; ++code) codes.push_back(code);
  }
  const bool byRange = openFonts_[id] == "partial" || openFonts_[id] == "late";
  const bool partial = all && byRange;
  // 63 - 32 + 1 keeps the first 32 codes, so the reader has to ask for the others by range.
  if (partial) codes.resize('?' - ' ' + 1);
  std::string reply = FsMessage(kReply, 0, sequence_, FsBitmapsBody(FontOf(id), codes, wholeCells, partial));
  // Requests for the whole font are answered at once; ranges of \"late\" pile up in order until
  // Serve sees released_.
  if (all || openFonts_[id] != "late" || released_) return reply;
  lateReplies_ += reply;
  return {};
}

const FontRec& ScriptedFontServer::FontOf(uint32_t id) const {
  // Throws for an id that is not open.
  const std::string& name = openFonts_.at(id);
  return name == "wide" || name == kWideName || name == "partial" || name == "late" ? *wide_ : *terminal_;
}

}  // namespace xserver::samples
