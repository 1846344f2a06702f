#include "xserver/companions/ztstart/script/login_script.h"

#include "base/text.h"
#include "xserver/companions/ztstart/script/escaped_text.h"

namespace ztstart {
namespace {

constexpr size_t kFields = 6;
constexpr size_t kLongestSeen = 4096;
constexpr EscapeRule kFieldEscapes{'\\', ',', ','};
// Limits are for reading; a longer text is still written whole.
constexpr size_t kAnySize = std::string::npos;

std::string Escape(std::string_view text) { return *EscapeText(text, kFieldEscapes, kAnySize); }

// At the commas that follow an even number of backslashes; each field without its escapes.
std::vector<std::string> SplitFields(std::string_view stored) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t at = 0; at <= stored.size(); ++at) {
    if (at < stored.size() && stored[at] == kFieldEscapes.escape && at + 1 < stored.size()) {
      ++at;
    } else if (at == stored.size() || stored[at] == kFieldEscapes.special) {
      std::string field = *UnescapeText(stored.substr(start, at - start), kFieldEscapes, kAnySize);
      if (field.size() > kLongestScriptField) field.resize(kLongestScriptField);
      fields.push_back(std::move(field));
      start = at + 1;
    }
  }
  return fields;
}

std::optional<int> Flag(const std::string& field) { return base::ParseNumber(base::Trim(field)); }

}  // namespace

std::string FormatScriptLine(const ScriptLine& line) {
  return base::Format("%d,%d,%s,%s,%d,%d", static_cast<int>(line.type), line.secret ? 1 : 0,
                      Escape(line.prompt).c_str(), Escape(line.response).c_str(), line.optional ? 1 : 0,
                      line.command ? 1 : 0);
}

std::optional<ScriptLine> ParseScriptLine(std::string_view stored) {
  const std::vector<std::string> fields = SplitFields(stored);
  if (fields.size() < kFields) return std::nullopt;
  const auto type = Flag(fields[0]);
  const auto secret = Flag(fields[1]);
  const auto optional = Flag(fields[4]);
  const auto command = Flag(fields[5]);
  if (!type || *type < 0 || *type > 3 || !secret || !optional || !command) return std::nullopt;
  return ScriptLine{LineType{*type}, *secret != 0, fields[2], fields[3], *optional != 0, *command != 0, false};
}

const ScriptLine* FindCommandLine(const std::vector<ScriptLine>& script) {
  for (auto line = script.rbegin(); line != script.rend(); ++line)
    if (line->command) return &*line;
  if (script.empty()) return nullptr;
  const LineType last = script.back().type;
  return last == LineType::PromptAndResponse || last == LineType::NoPrompt ? &script.back() : nullptr;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptLine> script) : script_(std::move(script)) {}

std::vector<std::string> ScriptPlayer::Receive(std::string_view text) {
  seen_.append(text);
  if (seen_.size() > kLongestSeen) seen_.erase(0, seen_.size() - kLongestSeen);
  return Advance();
}

std::vector<std::string> ScriptPlayer::TimedOut() {
  if (!Done() && script_[next_].optional) ++next_;
  return Advance();
}

std::vector<std::string> ScriptPlayer::Advance() {
  std::vector<std::string> responses;
  while (!Done()) {
    const ScriptLine& line = script_[next_];
    if (line.type == LineType::NoPrompt || line.prompt.empty()) {
      responses.push_back(line.response);
      ++next_;
      continue;
    }
    const size_t found = seen_.find(line.prompt);
    // An optional prompt that did not come is passed over when the next line's prompt is there.
    if (found == std::string::npos && line.optional && next_ + 1 < script_.size() &&
        !script_[next_ + 1].prompt.empty() && seen_.find(script_[next_ + 1].prompt) != std::string::npos) {
      ++next_;
      continue;
    }
    if (found == std::string::npos) break;
    seen_.erase(0, found + line.prompt.size());
    responses.push_back(line.response);
    ++next_;
  }
  return responses;
}

}  // namespace ztstart
