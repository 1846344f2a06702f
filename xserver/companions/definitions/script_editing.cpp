/*
 * Changes script lines in place and keeps their modified mark, which these setters raise but never
 * clear. Prompt and response go through one helper and the flags through another, so that the rule
 * for marking stays the same for each kind of field. A prompt text that stands for a type is
 * turned into a type change before anything is stored, and the display function goes the opposite
 * way.
 */
#include "xserver/companions/definitions/script_editing.h"

#include "base/text.h"
#include "xserver/companions/definitions/message_text.h"

namespace xserver::definitions {
namespace {

constexpr size_t kLongestPrompt = 260;

std::string DefaultPrompt(Message message) { return DefinitionTexts().Text(message).substr(0, kLongestPrompt); }

// A text that was there and is replaced by another marks the line; one written where there was none does not.
void Replace(ScriptLine& line, std::string& field, const std::string& text) {
  if (!field.empty() && field != text) line.modified = true;
  field = text;
}

void SetFlag(ScriptLine& line, bool& flag, bool on) {
  if (flag != on) line.modified = true;
  flag = on;
}

}  // namespace

void SetLineType(ScriptLine& line, LineType type, bool withDefaults) {
  if (line.type != type) line.modified = true;
  line.type = type;
  // Without defaults the prompt and flags stay as they were. The defaults below are assigned
  // directly, so only a change of type marks the line here.
  if (!withDefaults) return;
  // The user name and password cases also clear the command flag; the other two leave it alone, so
  // a command line can change between waiting for a prompt and waiting for none.
  switch (type) {
    case LineType::PromptAndResponse:
      line.prompt = DefaultPrompt(Message::DefaultPrompt);
      line.secret = false;
      line.optional = true;
      break;
    case LineType::UserName:
      line.prompt = DefaultPrompt(Message::DefaultUserPrompt);
      line.secret = false;
      line.optional = false;
      line.command = false;
      break;
    case LineType::Password:
      line.prompt = DefaultPrompt(Message::DefaultPasswordPrompt);
      line.secret = true;
      line.optional = true;
      line.command = false;
      break;
    case LineType::NoPrompt:
      line.prompt.clear();
      line.secret = false;
      line.optional = false;
      break;
  }
}

void SetLinePrompt(ScriptLine& line, const std::string& text) {
  if (base::EqualsIgnoringCase(text, kPasswordPromptText)) return SetLineType(line, LineType::Password, true);
  if (base::EqualsIgnoringCase(text, kTimeoutPromptText)) return SetLineType(line, LineType::NoPrompt, true);
  // The type is set directly because the defaults of SetLineType would replace the flags the line
  // already has.
  if (line.type == LineType::NoPrompt && !text.empty()) line.type = LineType::PromptAndResponse;
  Replace(line, line.prompt, text);
}

void SetLineResponse(ScriptLine& line, const std::string& text) { Replace(line, line.response, text); }

void SetLineOptional(ScriptLine& line, bool on) { SetFlag(line, line.optional, on); }

void SetLineSecret(ScriptLine& line, bool on) { SetFlag(line, line.secret, on); }

void SetLineCommand(ScriptLine& line, bool on) {
  SetFlag(line, line.command, on);
  // Switching the command flag off later does not bring the optional flag back.
  if (on) line.optional = false;
}

// The modified mark is not compared, so an edited line that was changed back equals its unedited
// copy.
bool LinesEqual(const ScriptLine& one, const ScriptLine& other) {
  return one.type == other.type && one.optional == other.optional && one.secret == other.secret &&
         one.command == other.command && one.prompt == other.prompt && one.response == other.response;
}

std::string DisplayPrompt(const ScriptLine& line) {
  switch (line.type) {
    case LineType::PromptAndResponse:
      return line.prompt;
    case LineType::UserName:
      return kUserPromptText;
    case LineType::Password:
      return kPasswordPromptText;
    case LineType::NoPrompt:
      return kTimeoutPromptText;
  }
  return "";
}

}  // namespace xserver::definitions
