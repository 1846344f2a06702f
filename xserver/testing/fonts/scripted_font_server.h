// A font server on the loopback address, in a thread of the test. It serves the terminal sample as "term" and under
// its full name, and the wide sample as "wide". Other names make it misbehave:
//
//   "partial"  the wide sample, whose bitmaps come only when they are asked for by range
//   "silent"   half a reply, and then nothing more on this connection
//   "corrupt"  information that is cut short
//   "held"     the terminal sample, whose information waits until a second client has opened it too
//   "late"     as "partial", but the bitmaps asked for by range wait until the test releases them
//
// Listing the pattern "refused", with or without information, gets an error. Listing "many" with information gets
// kManyFonts copies of the wide sample, each under a long name, sent as fast as they are read.
#pragma once

#include <atomic>
#include <map>
#include <thread>

#include "base/byte_reader.h"
#include "testing/tcp.h"
#include "xserver/fonts/testing/sample_fonts.h"

namespace xserver::samples {

class ScriptedFontServer {
 public:
  enum Request : uint8_t {
    kNoop = 0,
    kCreateAC = 8,
    kListFonts = 13,
    kListFontsWithXInfo = 14,
    kOpenBitmapFont = 15,
    kQueryXInfo = 16,
    kQueryXExtents16 = 18,
    kQueryXBitmaps16 = 20,
    kCloseFont = 21,
    kRequestCount,
  };

  static constexpr int kManyFonts = 60'000;  // fewer than a client can ask for
  static constexpr size_t kManyFontsNameLength = 200;

  // Port 0 is any free one.
  explicit ScriptedFontServer(int port = 0);

  std::string Element() const { return "tcp/127.0.0.1:" + std::to_string(listener_.Port()); }
  int Received(Request request) const { return received_[request]; }
  int Connections() const { return connections_; }
  // How many of the "many" fonts have been sent so far.
  int ManySent() const { return manySent_; }
  void DropConnection() { drop_ = true; }
  // Sends the bitmaps of "late" that have been asked for, and those asked for later at once.
  void ReleaseLateBitmaps() { released_ = true; }

 private:
  void Serve(testing::TcpConnection& connection, const std::stop_token& stop);
  std::string Answer(uint8_t opcode, base::ByteReader in);
  std::string AnswerOpen(base::ByteReader in);
  std::string AnswerBitmaps(base::ByteReader in);
  void SendMany(testing::TcpConnection& connection);
  const FontRec& FontOf(uint32_t id) const;

  testing::TcpListener listener_;
  const std::unique_ptr<FontRec> terminal_ = ReadBdf(TerminalBdf());
  const std::unique_ptr<FontRec> wide_ = ReadBdf(WideBdf());
  std::array<std::atomic<int>, kRequestCount> received_{};
  std::atomic<int> connections_ = 0;
  std::atomic<int> manySent_ = 0;
  std::atomic<bool> drop_ = false;
  std::atomic<bool> released_ = false;

  // Of the current connection.
  int sequence_ = 0;
  bool silent_ = false;
  std::string heldReply_;
  std::string lateReplies_;
  std::map<uint32_t, std::string> openFonts_;

  std::jthread thread_;  // last, so that it ends first
};

}  // namespace xserver::samples
