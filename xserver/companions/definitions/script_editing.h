// Editing the lines of a login script as the client starter's editor does: a line's type brings its default prompt and
// flags, two prompt texts stand for the password and the no-prompt types, and a change marks the line as modified.
#pragma once

#include <string>

#include "xserver/companions/ztstart/script/login_script.h"

namespace xserver::definitions {

using ztstart::LineType;
using ztstart::ScriptLine;

// The prompts that stand for a line type rather than for a text of the host.
inline constexpr char kUserPromptText[] = "<User Prompt>";
inline constexpr char kPasswordPromptText[] = "<Password Prompt>";
inline constexpr char kTimeoutPromptText[] = "<Timeout>";

// A different type marks the line. With its defaults, the type also brings its prompt and flags.
void SetLineType(ScriptLine& line, LineType type, bool withDefaults);
// kPasswordPromptText and kTimeoutPromptText, in any case, give the line that type with its defaults; another text
// makes a line that waited for no prompt wait for this one.
void SetLinePrompt(ScriptLine& line, const std::string& text);
void SetLineResponse(ScriptLine& line, const std::string& text);
void SetLineOptional(ScriptLine& line, bool on);
void SetLineSecret(ScriptLine& line, bool on);
// The command's prompt must come: setting the flag clears the optional one.
void SetLineCommand(ScriptLine& line, bool on);

// Type, flags, prompt and response alike; what the engine learnt while playing the line does not count.
bool LinesEqual(const ScriptLine& one, const ScriptLine& other);

// The prompt of an ordinary line; for the other types the text that stands for the type.
std::string DisplayPrompt(const ScriptLine& line);

}  // namespace xserver::definitions
