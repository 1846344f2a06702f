// Login scripts of remote X client definitions: lines that name a prompt to wait for and a response to send, their
// stored form "type,secret,prompt,response,optional,command", and the playing of a script against a host's output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ztstart {

enum class LineType : int32_t { PromptAndResponse = 0, UserName = 1, Password = 2, NoPrompt = 3 };

struct ScriptLine {
  LineType type = LineType::NoPrompt;
  bool secret = false;
  std::string prompt;
  std::string response;
  bool optional = false;
  bool command = false;
  bool modified = false;  // edited since the definition was last read or written
};

// Commas and backslashes in the texts are escaped with a backslash. A secret response is stored as given: the caller
// keeps the secret out of the file.
std::string FormatScriptLine(const ScriptLine& line);
// Of a prompt or a response, at most this many characters are read back; the rest is dropped.
inline constexpr size_t kLongestScriptField = 255;
// Nothing when a field is missing.
std::optional<ScriptLine> ParseScriptLine(std::string_view stored);

// The last line marked as the command; else the last line when it waits for no prompt or an ordinary one.
const ScriptLine* FindCommandLine(const std::vector<ScriptLine>& script);

// Plays a script against what the host sends: a line waits until its prompt has been seen and is then answered; a
// line without a prompt is answered at once; an optional line is skipped when a later prompt comes first.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<ScriptLine> script);

  // The responses to send now, each ended by a line end that the caller chooses.
  std::vector<std::string> Receive(std::string_view text);
  // The host has said nothing for the response time: an optional line is given up.
  std::vector<std::string> TimedOut();
  bool Done() const { return next_ >= script_.size(); }
  // The line that waits, or null.
  const ScriptLine* Waiting() const { return Done() ? nullptr : &script_[next_]; }

 private:
  std::vector<std::string> Advance();

  std::vector<ScriptLine> script_;
  size_t next_ = 0;
  std::string seen_;  // since the last answer
};

}  // namespace ztstart
