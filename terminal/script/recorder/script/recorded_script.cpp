#include "terminal/script/recorder/script/recorded_script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "terminal/script/recorder/script/recorded_waits.h"

namespace terminal::recording {
namespace {

constexpr size_t kLongestTyped = 132;
constexpr size_t kLongestDisplayed = 132;
constexpr size_t kLongestPrompt = 79;
constexpr char kBackspace = 8;
constexpr char kDelete = 127;
constexpr char kEnq = 5;
constexpr char kEscape = 27;

struct ControlName {
  uint8_t byte;
  const char* name;
  const char* constant;
};
constexpr ControlName kControlNames[] = {
    {0, "NUL", "vcNUL"},  {7, "BEL", "vcBEL"},   {8, "BS", "vcBS"},    {9, "HT", "vcHT"},  {10, "LF", "vcLF"},
    {12, "FF", "vcFF"},   {13, "CR", "vcCR"},    {14, "SO", "vcSO"},   {15, "SI", "vcSI"}, {17, "DC1", "vcDC1"},
    {27, "ESC", "vcESC"}, {127, "DEL", "vcDEL"}, {155, "CSI", "vcCSI"}};

const ControlName* FindControlName(uint8_t byte) {
  for (const ControlName& control : kControlNames) {
    if (control.byte == byte) return &control;
  }
  return nullptr;
}

bool IsPrintable(char c) {
  const auto byte = static_cast<uint8_t>(c);
  return byte >= 32 && byte < 127;
}

bool IsControl(char c) {
  const auto byte = static_cast<uint8_t>(c);
  return byte < 32 || byte == 127;
}

bool HasEightBitBytes(std::string_view text) {
  return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Backspaces take back what was typed before them; with nothing to take back the text stays as it is.
std::string WithoutBackspaces(std::string_view text) {
  std::string result;
  for (const char c : text) {
    if (c != kBackspace && c != kDelete) {
      result += c;
      continue;
    }
    if (result.empty()) return std::string{text};
    result.pop_back();
  }
  return result;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  if (end.size() > text.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

std::string Upper(std::string_view text) {
  std::string upper{text};
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

std::string InsertTexts(std::string_view text, std::initializer_list<std::string_view> inserts) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t number = i + 1 < text.size() ? static_cast<size_t>(text[i + 1] - '1') : inserts.size();
    if (text[i] != '%' || number >= inserts.size()) {
      out += text[i];
      continue;
    }
    out += *(inserts.begin() + number);
    ++i;
  }
  return out;
}

RecordedScript::RecordedScript(const Texts& texts) : texts_(texts) {
  for (Sections* sections : {&inner_, &outer_}) {
    Line(*sections, &Sections::declarations, 0, "' " + InsertTexts(texts_.recordedOn, {texts_.dateAndTime}));
    Line(*sections, &Sections::declarations, 0, "' " + InsertTexts(texts_.recordedBy, {texts_.product, "6.00"}));
    Line(*sections, &Sections::declarations, 0, "Option Explicit");
    Line(*sections, &Sections::declarations, 0, "Sub Main");
  }
  Line(outer_, &Sections::declarations, 1, "Dim Vantorel as Object");
  Line(outer_, &Sections::body, 1, "' " + texts_.hostHidden);
  Line(outer_, &Sections::body, 1, "Vantorel.ProcessDatacomm = False");
  Line(outer_, &Sections::body, 0, "");
  for (const ControlName& control : kControlNames) variables_ += std::string{control.name} + "\r";
  variables_ += "VANTOREL\rDIALOG_TITLE\rNEVER_TIME_OUT\r";
}

void RecordedScript::Line(Sections& sections, std::string Sections::*section, int indent, std::string_view text) const {
  std::string& out = sections.*section;
  out.append(static_cast<size_t>(std::max(indent, 0)), '\t');
  out += text;
  out += "\r\n";
}

void RecordedScript::BodyLines(std::string_view inner, std::string_view outer, bool prefixed) {
  const int loop = inLoop_ ? 1 : 0;
  Line(inner_, &Sections::body, 2 + loop, (prefixed ? "." : "") + std::string{inner});
  Line(outer_, &Sections::body, 1 + loop, (prefixed ? "Vantorel." : "") + std::string{outer});
}

void RecordedScript::LoopLine(std::string_view inner, std::string_view outer) {
  Line(inner_, &Sections::body, 2, inner);
  Line(outer_, &Sections::body, 1, outer);
}

// The user pressed one control key again and again, and the host has answered none of it yet: the script is to
// press it until the host's text comes.
bool RecordedScript::StartsLoop() const {
  if (inLoop_ || typed_.size() < 2 || IsPrintable(typed_[0]) || typed_[1] != typed_[0]) return false;
  return sinceTyping_.find(WithoutBackspaces(typed_)) == std::string::npos;
}

void RecordedScript::Statement(std::string_view text) { Statement(text, text); }

void RecordedScript::Statement(std::string_view inner, std::string_view outer) {
  Flush();
  WriteCommandComment(std::exchange(commandComment_, {}));
  BodyLines(inner, outer, true);
}

void RecordedScript::LocalStatement(std::string_view text) {
  EmitDisplayed();
  std::string comment = std::exchange(commandComment_, {});
  if (!typed_.empty()) return localStatements_.push_back({std::move(comment), std::string{text}});
  WriteCommandComment(comment);
  BodyLine(text, true);
}

void RecordedScript::Comment(std::string_view text) {
  EmitDisplayed();
  WriteCommandComment(std::exchange(commandComment_, {}));
  BodyLine("' " + std::string{text}, false);
}

void RecordedScript::WriteCommandComment(std::string_view comment) {
  if (!comment.empty()) BodyLine("' " + std::string{comment}, false);
}

void RecordedScript::ConnectStatement() {
  Flush();
  Line(inner_, &Sections::body, 2, "If .Connected = FALSE Then");
  Line(inner_, &Sections::body, 3, ".Connect");
  Line(inner_, &Sections::body, 2, "End If");
  Line(outer_, &Sections::body, 1, "If Vantorel.Connected = FALSE Then");
  Line(outer_, &Sections::body, 2, "Vantorel.Connect");
  Line(outer_, &Sections::body, 1, "End If");
  connected_ = true;
}

void RecordedScript::ConnectionBlock(std::optional<std::string_view> type, const std::vector<std::string>& settings) {
  if (!type && settings.empty()) return;
  Flush();
  Line(inner_, &Sections::body, 2, "If .Connected = FALSE Then");
  Line(outer_, &Sections::body, 1, "If Vantorel.Connected = FALSE Then");
  const auto both = [&](const std::string& statement) {
    Line(inner_, &Sections::body, 3, "." + statement);
    Line(outer_, &Sections::body, 2, "Vantorel." + statement);
  };
  if (type) both("ConnectionType = " + Literal(*type));
  for (const std::string& setting : settings) both("ConnectionSettings = " + Literal(setting));
  Line(inner_, &Sections::body, 2, "End If");
  Line(outer_, &Sections::body, 1, "End If");
}

std::string RecordedScript::Literal(std::string_view text) {
  if (text.empty()) return "\"\"";
  std::string out;
  std::string run;
  const auto piece = [&](const std::string& part) {
    if (!out.empty()) out += " & ";
    out += part;
  };
  const auto closeRun = [&] {
    if (run.empty()) return;
    piece("\"" + run + "\"");
    run.clear();
  };
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (IsPrintable(c)) {
      run += c == '"' ? std::string{"\"\""} : std::string{c};
      continue;
    }
    closeRun();
    if (const ControlName* control = FindControlName(byte)) {
      namedUsed_.set(byte);
      piece(control->name);
    } else {
      piece("Chr$(" + std::to_string(byte) + ")");
    }
  }
  closeRun();
  return out;
}

std::string RecordedScript::EscapedLiteral(std::string_view text, bool& escaped) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string out = "\"";
  escaped = false;
  for (const char c : text) {
    if (IsPrintable(c) && c != '"' && c != '\\') {
      out += c;
      continue;
    }
    // The wait's decoder takes three hexadecimal digits, the first of them 0.
    const auto byte = static_cast<uint8_t>(c);
    out += "\\x0";
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
    escaped = true;
  }
  return out + "\"";
}

void RecordedScript::Received(char byte, HostByteFilter filter) {
  if (byte == kEnq && filter.skipEnq) return;
  if ((byte == '\0' || byte == kDelete) && filter.skipNulsAndDels) return;
  if (filter.national) {
    byte = static_cast<char>((*filter.national)[static_cast<uint8_t>(byte)]);
    if (byte == '\0') return;
  }
  EmitDisplayed();
  // An escape begins a control sequence, which no wait is for.
  history_.Add(static_cast<uint8_t>(byte), byte == kEscape);
  if (typed_.empty()) return;
  sinceTyping_ += byte;
  typedHistory_.Add(static_cast<uint8_t>(byte), false);
  // While the host echoes what was typed, the typed text waits for more.
  if (EndsWithIgnoringCase(sinceTyping_, WithoutBackspaces(typed_))) return;
  if (StartsLoop()) {
    // The repeats become one press.
    const size_t run = std::min(typed_.find_first_not_of(typed_[0]), typed_.size());
    typed_.erase(0, run - 1);
    LoopLine("Do", "Do");
    inLoop_ = true;
  }
  EmitTyped();
}

void RecordedScript::SetPrompt(std::string_view prompt) { prompt_ = prompt.substr(0, kLongestPrompt); }

void RecordedScript::Echoed(char character) {
  history_.Add(static_cast<uint8_t>(character), true);
  if (!typed_.empty()) typedHistory_.Add(static_cast<uint8_t>(character), true);
}

void RecordedScript::ClearHistory() {
  history_.Clear();
  typedHistory_.Clear();
  sinceTyping_.clear();
}

// One statement for each line, and one for each escape sequence, as the user typed them.
void RecordedScript::Displayed(char character) {
  if (displayed_.size() >= kLongestDisplayed || (character == kEscape && !displayed_.empty())) EmitDisplayed();
  displayed_ += character;
  if (IsControl(character) && character != kEscape) EmitDisplayed();
}

void RecordedScript::EmitDisplayed() {
  if (displayed_.empty()) return;
  // A command's comment, when one waits, belongs to the command's statement that follows.
  BodyLine("Display " + Literal(std::exchange(displayed_, {})), true);
}

void RecordedScript::Typed(char character) {
  EmitDisplayed();
  if (typed_.size() > kLongestTyped) EmitTyped();
  if (typed_.empty()) {
    WaitFromHistory();
    sinceTyping_.clear();
    typedHistory_.Clear();
  }
  typed_ += character;
}

void RecordedScript::Flush() {
  EmitDisplayed();
  if (!typed_.empty()) EmitTyped();
}

// What the host sent last is what the script waits for before it types.
void RecordedScript::WaitFromHistory() {
  const HistoryWaits waits = WaitsFromHistory(history_);
  history_.Clear();
  bool statusShown = false;
  for (const WaitLine& line : waits.lines) {
    switch (line.kind) {
      case WaitLineKind::NotUniqueComment:
        WriteCommandComment(texts_.notUnique);
        break;
      case WaitLineKind::DigitsComment:
        WriteCommandComment(texts_.digits);
        break;
      case WaitLineKind::CommentedWait:
        usesNeverTimeOut_ = true;
        WriteCommandComment("WaitForString " + WaitArguments(line.text, "NEVER_TIME_OUT"));
        break;
      case WaitLineKind::Wait:
        WriteWait(line.text, statusShown);
        break;
    }
  }
  if (statusShown) BodyLine("StatusBar = \"\"", true);
}

std::string RecordedScript::WaitArguments(const std::string& text, std::string_view timeOut) {
  bool escaped = false;
  const std::string literal = doubleByte_ ? EscapedLiteral(text, escaped) : Literal(text);
  // The host's 8-bit bytes are waited for as they come, not as the local character set has them.
  const bool eightBit = HasEightBitBytes(text);
  return literal + ", " + std::string{timeOut} + ", vcAllowKeystrokes" + (eightBit ? " + vcNoTranslation" : "") +
         (escaped ? " + vcHexData" : "");
}

void RecordedScript::WriteWait(const std::string& text, bool& statusShown) {
  if (!prompt_.empty() && !statusShown) {
    BodyLine("StatusBar = " + Literal(texts_.waitingFor + prompt_), true);
    statusShown = true;
  }
  if (inLoop_) {
    // The wait ends the loop: the key is pressed again until the text has come.
    const std::string until = "WaitForString(" + WaitArguments(text, "1") + ")";
    inLoop_ = false;
    LoopLine("Loop Until ." + until, "Loop Until Vantorel." + until);
  } else {
    usesNeverTimeOut_ = true;
    BodyLine("WaitForString " + WaitArguments(text, "NEVER_TIME_OUT"), true);
  }
}

std::string RecordedScript::Untranslated(std::string_view text, std::string_view more) const {
  if (doubleByte_ || !HasEightBitBytes(text)) return more.empty() ? "" : ", " + std::string{more};
  return ", vcNoTranslation" + (more.empty() ? "" : " + " + std::string{more});
}

std::string RecordedScript::NewVariable() {
  std::string base = texts_.passwordVariable.substr(0, 40);
  // A variable is told apart from the automation object's members, which begin with a capital.
  if (!base.empty() && std::isupper(static_cast<unsigned char>(base[0]))) {
    for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  for (int number = 0;; ++number) {
    std::string name = base;
    if (number > 0) {
      const std::string suffix = std::to_string(number);
      name = base.substr(0, 40 - suffix.size()) + suffix;
    }
    const std::string key = Upper(name) + "\r";
    if (variables_.find("\r" + key) == std::string::npos && !variables_.starts_with(key)) {
      variables_ += key;
      return name;
    }
  }
}

void RecordedScript::EmitTyped() {
  std::string typed = std::exchange(typed_, {});
  const std::string sent = WithoutBackspaces(typed);
  if (sent.empty()) {
    history_.Clear();
    return;
  }
  if (typed.size() == 3 && typed[0] == typed[1] && typed[1] == typed[2]) BodyLine("Wait 1", true);
  // The host answered the whole line with a single line end: it did not echo, so this was a password.
  const bool password = sinceTyping_.size() == 1 && (sinceTyping_[0] == '\r' || sinceTyping_[0] == '\n') &&
                        typed.size() >= 3 && std::any_of(typed.begin(), typed.end(), IsPrintable);
  if (password) {
    std::string secret = sent;
    std::string ending;
    while (!secret.empty() && !IsPrintable(secret.back()) && ending.size() < 9) {
      ending.insert(ending.begin(), secret.back());
      secret.pop_back();
    }
    const std::string name = NewVariable();
    const bool keep = keepPasswords_ && scramble_;
    usesDialogTitle_ = true;
    for (Sections* sections : {&inner_, &outer_}) {
      Line(*sections, &Sections::declarations, 1, "Dim " + name + " As String");
      if (keep) {
        Line(*sections, &Sections::assignments, 1, "' " + texts_.passwordKept);
        Line(*sections, &Sections::assignments, 1, name + " = " + Literal(scramble_(secret)));
      } else {
        Line(*sections, &Sections::assignments, 1, "' " + texts_.passwordNotKept);
        Line(*sections, &Sections::assignments, 1, name + " = \"\"");
      }
    }
    // The dialog is a member of the object, like every statement of the script.
    const std::string ask = "PasswordBox(" + Literal(prompt_.empty() ? "Password:" : prompt_) + ", DIALOG_TITLE)";
    if (keep) {
      BodyLine("' " + InsertTexts(texts_.passwordKeptAsk, {name}), false);
      BodyLines("' " + name + " = ." + ask, "' " + name + " = Vantorel." + ask, false);
    } else {
      BodyLine("' " + texts_.passwordAsked, false);
      BodyLines(name + " = ." + ask, name + " = Vantorel." + ask, false);
      Line(inner_, &Sections::body, 2, "If " + name + " = \"\" Then Exit Sub");
      Line(outer_, &Sections::body, 1, "If " + name + " = \"\" Then Exit Sub");
    }
    // A kept password holds the bytes that were typed; one asked for is in the local code page, like any text.
    BodyLine("Transmit " + name + Untranslated(keep ? secret : "", "vcDecodePassword"), true);
    if (!ending.empty()) BodyLine("Transmit " + Literal(ending) + Untranslated(ending), true);
  } else {
    const std::string text = typed.size() > 1 ? sent : typed;
    BodyLine("Transmit " + Literal(text) + Untranslated(text), true);
  }
  // What the host sent after the echo stays, for the next wait; the echo stays too, since the script's next wait
  // sees it go by, and must not take it for the text that it waits for.
  history_ = std::exchange(typedHistory_, {});
  const size_t echo = sinceTyping_.find(sent);
  if (echo != std::string::npos) {
    size_t after = 0;
    for (size_t hostBytes = 0; after < history_.size() && hostBytes < echo + sent.size(); ++after) {
      if (!history_[after].echo) ++hostBytes;
    }
    history_.StartLinesAt(after);
  }
  sinceTyping_.clear();
  for (const LocalLine& local : std::exchange(localStatements_, {})) {
    WriteCommandComment(local.comment);
    BodyLine(local.statement, true);
  }
}

std::string RecordedScript::Finish(Version version, std::string_view description) const {
  Sections sections = version == Version::Inner ? inner_ : outer_;
  // A loop that no host text ended runs once, as it was recorded.
  if (inLoop_) sections.body += std::string(version == Version::Inner ? 2 : 1, '\t') + "Loop Until TRUE\r\n";
  std::string declarations;
  std::string values;
  // A description is a file's name, which holds neither quotes nor control characters.
  const std::string title = "\"" + std::string{description} + "\"";
  const bool eightBit = std::ranges::any_of(description, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (usesDialogTitle_ && !description.empty() && !eightBit) {
    declarations += "\tConst DIALOG_TITLE = " + title + "\r\n";
  } else if (usesDialogTitle_) {
    declarations += "\tDim DIALOG_TITLE As String\r\n";
    values += "\tDIALOG_TITLE = " +
              (!description.empty()
                   ? title
                   : std::string{version == Version::Inner ? "Application" : "Vantorel"} + ".SettingsTitle") +
              "\r\n";
  }
  if (usesNeverTimeOut_) declarations += "\tConst NEVER_TIME_OUT = 0\r\n";
  for (const ControlName& control : kControlNames) {
    if (!namedUsed_.test(control.byte)) continue;
    // The comment tells the reader which character the name stands for.
    const std::string number = std::to_string(control.byte);
    declarations += "\tDim " + std::string{control.name} + " As String ' Chr$(" + control.constant + ") = Chr$(" +
                    number + ")" + (control.byte < 32 ? " = Control-" + std::string(1, char('@' + control.byte)) : "") +
                    "\r\n";
    values += "\t" + std::string{control.name} + " = Chr$(" + control.constant + ")\r\n";
  }
  std::string text = sections.declarations + declarations;
  if (version == Version::Outer) {
    const char* created = "\tSet Vantorel = CreateObject(\"Kesta.Application\")\r\n";
    const char* attached = "\tSet Vantorel = GetObject(, \"Kesta.Application\")\r\n";
    const auto comment = [&](size_t index) { text += "\t' " + texts_.objectComments[index] + "\r\n"; };
    const size_t first = connected_ ? 0 : 2;
    comment(first);
    text += connected_ ? created : attached;
    comment(first + 1);
    text += "\t' " + std::string{connected_ ? attached + 1 : created + 1};
    for (size_t index = 4; index < texts_.objectComments.size(); ++index) comment(index);
    text += "\tVantorel.Visible = TRUE\r\n";
  } else {
    text += "\tWith Application\r\n";
  }
  text += values + sections.assignments + sections.body;
  if (version == Version::Outer) {
    text += "\r\n\t' " + texts_.hostShown + "\r\n\tVantorel.ProcessDatacomm = True\r\n";
  } else {
    text += "\tEnd With\r\n";
  }
  text += "End Sub\r\n' " + InsertTexts(texts_.ended, {texts_.endTime}) + "\r\n";
  return text;
}

}  // namespace terminal::recording
