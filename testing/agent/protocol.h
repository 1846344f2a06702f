// What the test driver asks of the Windows side, and how the questions and answers travel.
#pragma once

#include <string>

#include "base/byte_reader.h"
#include "base/byte_writer.h"

namespace testing::agent {

// The comments give the request's numbers; its text; -> the answer.
enum class Verb : uint8_t {
  Reset,          // Ends the programs under test and removes their registry keys.
  Start,          // ; command line, folder -> process id
  ExitCode,       // process id -> the code, or nothing while it runs
  Kill,           // process id
  Usage,          // process id -> working set, processor ms, threads
  ListWindows,    // parent or 0 -> handles, front to back
  Describe,       // window -> Description's numbers, class
  Text,           // window -> text
  Send,           // window, message, wParam, lParam; optional text for lParam -> result
  Post,           // window, message, wParam, lParam
  Activate,       // window
  Move,           // window, x, y, width, height
  Focused,        // -> window
  KeyEvent,       // key, down
  Type,           // ; text
  MoveMouse,      // x, y
  ButtonEvent,    // button, down
  Wheel,          // notches
  GetClipboard,   // -> text, or nothing
  SetClipboard,   // ; text
  ReadRegistry,   // ; key, name -> the value as text, or nothing
  WriteRegistry,  // a number and whether it is stored as bytes, or nothing; key, name, a text or nothing

  // These work only inside the window's own process, and are passed on to the probe there.
  Pixels,     // window, with frame -> width, height, the pixels
  Items,      // window -> texts
  Select,     // window; the item's text -> whether it is there
  MenuItems,  // window -> command, enabled, checked of each; its path
  ItemPlace,  // window; a list view item's first cell -> the middle of its label on the screen, or nothing
};

enum Description { kId, kStyle, kVisible, kProcess, kParent, kFrame, kClient = kFrame + 4 };

struct Packet {
  std::vector<int64_t> numbers;
  std::vector<std::string> texts;
  Verb verb{};
};

inline base::ByteVector Encode(const Packet& packet) {
  base::ByteWriter out;
  out.U8(static_cast<uint8_t>(packet.verb)).U32(packet.numbers.size()).U32(packet.texts.size());
  for (const int64_t number : packet.numbers) out.U64(number);
  for (const std::string& text : packet.texts) out.U32(text.size()).Text(text);
  return out.Take();
}

inline Packet Decode(base::ByteSpan bytes) {
  base::ByteReader in{bytes};
  Packet packet{.verb = Verb{in.U8()}};
  packet.numbers.resize(in.U32());
  packet.texts.resize(in.U32());
  for (int64_t& number : packet.numbers) number = in.U64();
  for (std::string& text : packet.texts) text = in.Text(in.U32());
  return packet;
}

// Carries out a request on the Windows side.
Packet Execute(const Packet& request);

}  // namespace testing::agent
