// The text of a recording: what the user typed as Transmit statements, the host text before each typed line as
// WaitForString statements, and other statements as they come. Two versions grow side by side: one that runs inside
// the terminal's BASIC engine, and one that drives the terminal from outside through its automation object.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/script/recorder/script/host_history.h"

namespace terminal::recording {

enum class Version { Inner = 1, Outer = 2 };

// The texts that the script holds besides its statements, each as the language library has it: %1 and %2 stand
// for what the text names.
struct Texts {
  std::string dateAndTime;
  std::string product = "Kesta";
  std::string endTime;
  std::string recordedOn = "Recorded on %1";
  std::string recordedBy = "Recorded by %1 %2";
  std::string ended = "Recording ended at %1";
  // Around the outer program's body, which keeps the terminal from showing the host's text while it runs.
  std::string hostHidden = "The terminal shows nothing of the host's output while this program runs.";
  std::string hostShown = "The terminal shows the host's output again.";
  // Before the prompt line, in the status line while a wait is on.
  std::string waitingFor = "Waiting for: ";
  std::string passwordVariable = "Password";
  std::string passwordNotKept = "The password is not kept in the script.";
  std::string passwordKept = "The password is kept scrambled.";
  std::string passwordKeptAsk = "%1 holds the password, kept scrambled; to ask for it instead:";
  std::string passwordAsked = "The script asks for the password when it runs:";
  std::string notUnique = "The host sent this text more than once before; the script waits for a longer one:";
  std::string digits = "The host's text held digits, which may differ from one run to the next:";
  // Around the outer program's object: why it is created or attached, the other way, and what Visible does.
  std::array<std::string, 7> objectComments = {
      "A connection was made while recording, so the program starts a terminal of its own.",
      "To work with a terminal that runs already, use this statement instead:",
      "The connection was there before the recording, so the program works with a terminal that runs.",
      "To start a terminal of its own, use this statement instead:",
      "The terminal is shown while the program runs it.",
      "To run it unseen, remove the next statement;",
      "the terminal then stays hidden until the program ends.",
  };
};

// The text with the inserts in place of %1 to %9.
std::string InsertTexts(std::string_view text, std::initializer_list<std::string_view> inserts);

struct HostByteFilter {
  bool skipEnq = false;
  bool skipNulsAndDels = false;
  // While a 7-bit national set is active, what each byte stands for; 0 for a byte that stands for nothing.
  const std::array<std::uint8_t, 256>* national = nullptr;
};

class RecordedScript {
 public:
  explicit RecordedScript(const Texts& texts);

  // A statement of the automation object, such as "Disconnect"; it takes the object's prefix in each version.
  void Statement(std::string_view text);
  // A statement that the two versions write differently: the outer one brackets a member whose name is also a word
  // of the language, as in "[Clear] vcScreen".
  void Statement(std::string_view inner, std::string_view outer);
  // A statement of a command that sends nothing to the host: it follows the typed text that is still waiting,
  // so that a selection or a copy in the middle of a typed line does not cut the line, nor a password, in two.
  void LocalStatement(std::string_view text);
  void Comment(std::string_view text);
  // A comment that names the command whose statement comes next; it goes before that statement, or before nothing
  // when the command writes none.
  void CommandComment(std::string_view text) { commandComment_ = text; }
  // Connects only when the terminal is not connected yet.
  void ConnectStatement();
  // Before that, and likewise only when not connected: the connection type when it changed, and each changed
  // connection setting as a "keyword value" text.
  void ConnectionBlock(std::optional<std::string_view> type, const std::vector<std::string>& settings);
  // What the host sent, and what the user typed while connected.
  void Received(char byte, HostByteFilter filter = {});
  void Typed(char character);
  // What the user typed while offline, which the terminal only shows.
  void Displayed(char character);
  // What the terminal showed of a typed character itself: the host never sends it, so that no wait is for it.
  void Echoed(char character);
  // What the host sent while nothing was recorded is no part of any wait, and neither is what came before it.
  void ClearHistory();
  // Emits what is waiting.
  void Flush();
  // Once connected during the recording, the outer version creates its own terminal rather than attaching to one.
  void NoteConnected() { connected_ = true; }
  bool WasConnected() const { return connected_; }
  void SetEndTime(std::string_view time) { texts_.endTime = time; }
  // The prompt line of the screen when a wait is written.
  void SetPrompt(std::string_view prompt);
  // With double-byte characters in use, a wait's text is one quoted string with escapes, which the wait decodes.
  void UseDoubleByteText(bool on) { doubleByte_ = on; }
  // Whether passwords are kept, scrambled by `scramble`, or asked for when the script runs.
  void KeepPasswords(bool keep, std::string (*scramble)(std::string_view)) {
    keepPasswords_ = keep;
    scramble_ = scramble;
  }

  // The whole script of one version, with its declarations; the recording itself is left as it is. A description
  // becomes the title of the script's dialogs.
  std::string Finish(Version version, std::string_view description = {}) const;

  // A BASIC expression that gives the text: quoted runs, control characters by name or as Chr$.
  std::string Literal(std::string_view text);
  // The same as one quoted string, with each byte that cannot stand in it as a backslash escape; `escaped` tells
  // whether there was one.
  static std::string EscapedLiteral(std::string_view text, bool& escaped);

 private:
  struct Sections {
    std::string declarations;
    std::string assignments;
    std::string body;
  };

  void Line(Sections& sections, std::string Sections::*section, int indent, std::string_view text) const;
  void BodyLine(std::string_view text, bool prefixed) { BodyLines(text, text, prefixed); }
  void BodyLines(std::string_view inner, std::string_view outer, bool prefixed);
  // A line at the body's own level, outside any loop: the loop's first and last lines.
  void LoopLine(std::string_view inner, std::string_view outer);
  bool StartsLoop() const;
  void WaitFromHistory();
  void WriteWait(const std::string& text, bool& statusShown);
  // The wanted text and the options that a wait for it takes.
  std::string WaitArguments(const std::string& text, std::string_view timeOut);
  void WriteCommandComment(std::string_view comment);
  void EmitTyped();
  void EmitDisplayed();
  // The option that keeps Transmit from translating typed bytes, which are in the host's set already.
  std::string Untranslated(std::string_view text, std::string_view more = {}) const;
  std::string NewVariable();

  Texts texts_;
  Sections inner_;
  Sections outer_;
  HostHistory history_;         // what the host sent since the last statement
  std::string typed_;           // typed and not yet written
  std::string displayed_;       // typed while offline and not yet written
  std::string sinceTyping_;     // what the host sent since the typing began
  HostHistory typedHistory_;    // the same with the terminal's own echo, which becomes the history once it is written
  std::bitset<256> namedUsed_;  // control characters that the script names
  std::string variables_;       // names already used, upper case, each ended by CR
  struct LocalLine {
    std::string comment;
    std::string statement;
  };
  std::vector<LocalLine> localStatements_;
  std::string commandComment_;
  std::string prompt_;
  bool connected_ = false;
  bool doubleByte_ = false;
  bool inLoop_ = false;  // a Do loop is open, which the next wait ends
  bool usesDialogTitle_ = false;
  bool usesNeverTimeOut_ = false;
  bool keepPasswords_ = false;
  std::string (*scramble_)(std::string_view) = nullptr;
};

}  // namespace terminal::recording
