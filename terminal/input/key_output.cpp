/*
 * Takes the characters and strings that keys produce and puts them on the host channel or into the
 * emulator's display. A typed character and each byte of a key string share one path to the host,
 * where recording, the channel write and local echo happen in that order. KeysGoToHost makes the
 * basic choice between host and display. A user-defined key skips that path and is written as one
 * whole string.
 */
#include "terminal/input/key_output.h"

#include "base/scope_guard.h"
#include "base/text.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/engine/ascii.h"
#include "terminal/engine/emulator.h"
#include "terminal/input/input_hooks.h"

namespace terminal {
namespace {

bool IsOnline() { return IsSettingOn(SettingId::Online); }

// Unless the emulator sends 8-bit controls, a Plain C1 control becomes ESC and a 7-bit character:
// 0x9B goes out as ESC [. With any other code the byte passes unchanged.
std::string InLineForm(uint8_t character, Keystroke::Code code) {
  if (code != Keystroke::Code::Plain || !ascii::IsC1(character) || Engine().Sends8BitControls())
    return {static_cast<char>(character)};
  return {ascii::kEsc, static_cast<char>(character - ascii::kC1Offset)};
}

// Typed text is in the local code page while a double-byte set is in use, whatever the host's code set.
void EchoLocally(std::string_view bytes) {
  // Outlives the call because the two bytes of a character arrive in separate calls: the first
  // call only stores the lead byte, and the next one draws the pair.
  static std::string lead;
  const Translation& translation = Engine().translation;
  if (bytes.size() == 1 && lead.empty() && translation.IsDbcsLeadByte(static_cast<uint8_t>(bytes[0]))) {
    lead = bytes;
  } else if (!lead.empty()) {
    Engine().screen.PutDoubleByte(static_cast<uint8_t>(lead[0]), static_cast<uint8_t>(bytes[0]),
                                  Engine().AttributeWord());
    lead.clear();
  } else {
    Engine().ProcessLocalInput(bytes);
  }
}

void EchoCharLocally(uint8_t character, Keystroke::Code code) {
  EchoLocally(InLineForm(Engine().translation.TranslateCharacter(character), code));
}

bool SendCharToHost(uint8_t character, Keystroke::Code code) {
  const std::string bytes = InLineForm(character, code);
  if (Scripts().IsRecording() && !Scripts().recordingSuppressed) {
    for (const char byte : bytes) InputUp().RecordCharacter(static_cast<uint8_t>(byte));
  }
  // A refused write returns before the local echo, so the display does not show a character that
  // the channel did not take.
  if (!HostChannelWrite(bytes, code == Keystroke::Code::Plain ? Convert::No : Convert::Yes)) return false;
  if (IsSettingOn(SettingId::LocalEcho)) EchoCharLocally(character, code);
  return true;
}

// The recorder has the key itself, and does not want its bytes.
bool SendCountedKeyString(std::string_view bytes, bool toHost) {
  // The earlier value comes back on both returns, also when a byte is refused halfway through the
  // string.
  const base::ScopedValue unrecorded{Scripts().recordingSuppressed, true};
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (IsSettingOn(SettingId::EventTrace)) Scripts().TraceEvent(TraceType::LocalDisplay, byte);
    if (!toHost) {
      Engine().ShowLocalText(InLineForm(byte, Keystroke::Code::Plain));
    } else if (!SendCharToHost(byte, Keystroke::Code::Plain)) {
      Shell().TerminalBeep();
      return false;
    }
  }
  return true;
}

std::string WithLineFeeds(std::string_view bytes) {
  return IsSettingOn(SettingId::AutoLineFeed) ? base::ReplaceAll(bytes, "\r", "\r\n") : std::string{bytes};
}

}  // namespace

bool KeysGoToHost() { return IsOnline() && !IsSettingOn(SettingId::WyseBlockMode); }

bool SendOrEchoCharacter(uint8_t character, Keystroke::Code code) {
  if (KeysGoToHost()) return SendCharToHost(character, code);
  EchoCharLocally(character, code);
  return true;
}

bool TransmitKeyString(const KeyBytes& key) {
  // A WyseEdit key stays in the display while local editing is on, even when other keys go to the
  // host.
  const bool toHost = KeysGoToHost() && !(key.way == KeyBytes::Way::WyseEdit && IsSettingOn(SettingId::WyseLocalEdit));
  if (key.way == KeyBytes::Way::Line) return SendCountedKeyString(WithLineFeeds(key.bytes), toHost);
  // What was typed before goes first. Shown locally, the key may switch the display of controls; it is put back.
  FlushChannel(kHostChannel);
  const bool showControls = IsSettingOn(SettingId::ShowControlCharacters);
  const bool sent = SendCountedKeyString(key.bytes, toHost);
  if (IsSettingOn(SettingId::ShowControlCharacters) != showControls)
    SetSetting(SettingId::ShowControlCharacters, showControls);
  return sent;
}

bool SendFunctionKeyString(int index) {
  const FunctionKeyString key = Engine().functionKeys.GetFunctionKeyString(index);
  // A key that still has its default text is sent as Remote, whatever mode is stored for it.
  switch (key.isDefault ? KeyDirection::Remote : key.mode) {
    case KeyDirection::Normal:
      return SendCountedKeyString(key.text, KeysGoToHost());
    case KeyDirection::Remote:
      // Offline, the text is dropped and the result is still true, so the caller does not take it
      // for a refusal.
      return !IsOnline() || SendCountedKeyString(key.text, true);
    case KeyDirection::Local:
      return SendCountedKeyString(key.text, false);
  }
  return true;
}

bool SendUserDefinedKey(int index) {
  const std::string text = Engine().userKeys[index];
  if (IsOnline()) return HostChannelWrite(text, Convert::Yes);
  // With a quiet display the text is neither traced nor shown.
  if (IsSettingOn(SettingId::QuietDisplay)) return true;
  TraceTraffic(TraceType::LocalDisplay, text);
  Engine().ProcessLocalInput(text);
  return true;
}

}  // namespace terminal
