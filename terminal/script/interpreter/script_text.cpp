/*
 * Takes a script from its stored bytes to statements that can be run or shown. DecodeScriptFile
 * checks the size, unscrambles a protected file and yields plain text; SplitScript cuts such text
 * into lines and records where the labels are. ExpandStatement then puts variable values into a
 * single statement, and MaskSecrets hides passwords in a statement's text. EncodeProtectedScript
 * is the reverse of the decoding and has to keep to the same header layout.
 */
#include "terminal/script/interpreter/script_text.h"

#include <cstdint>
#include <span>

#include "base/byte_reader.h"
#include "base/text.h"
#include "terminal/common/scrambler.h"
#include "terminal/common/settings/settings.h"
#include "terminal/script/interpreter/variables.h"

namespace terminal::ycl {
namespace {

constexpr char kEndOfText = 26;  // Ctrl-Z
constexpr size_t kLongestLabel = 16;
constexpr size_t kLargestScript = 65535;
// How many characters at the start of the decoded text are searched for a NUL; later ones are not
// looked at.
constexpr size_t kNulFreeStart = 160;

// The header of a protected script.
constexpr uint8_t kProtectedMark[] = {26, 0, 0, 2};
constexpr size_t kPasswordField = 30;
// Four bytes of mark, one start byte and the 30-byte password field make 35.
constexpr size_t kProtectedHeader = sizeof kProtectedMark + 1 + kPasswordField;

// A label's name: after the colon and one blank or tab, up to a blank; only blanks may follow.
std::optional<std::string> ReadLabel(std::string_view text) {
  if (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  const size_t end = std::min(text.find_first_of(kBlanks), text.size());
  if (text.substr(end).find_first_not_of(kBlanks) != std::string_view::npos) return std::nullopt;
  return base::ToUpper(text.substr(0, std::min(end, kLongestLabel)));
}

}  // namespace

// Returns nothing when the text is no label. A colon alone does count as one, with an empty name.
std::optional<std::string> LabelName(std::string_view text) {
  text = base::TrimLeft(text, kBlanks);
  if (!text.starts_with(':')) return std::nullopt;
  return ReadLabel(text.substr(1));
}

// Cuts the text at carriage returns. "A", ";note", ":X" and "B" on four lines give the three lines
// "A", ":X" and "B", with label X at index 1. The literal-escape setting is read once, so a later
// change does not affect a script already split.
Script SplitScript(std::string_view text) {
  Script script;
  std::string line;
  const auto finish = [&] {
    // Comments and blank lines are no statements.
    if (!line.empty() && !line.starts_with(';')) {
      // A label whose line holds a "$" could name something else at each run, so no jump finds it.
      const auto label = line.find('$') == std::string::npos ? LabelName(line) : std::nullopt;
      // The index is taken before the line is added, so it is that of the label's own line. Of two
      // labels with the same name, the first is kept.
      if (label) script.labels.emplace(*label, static_cast<int>(script.lines.size()));
      script.lines.push_back({std::move(line)});
    }
    // Needed after a move as well as after a skipped line, since a moved-from string has no
    // defined content.
    line.clear();
  };
  // From a quote, the literal-escape character, a brace or a "$" on, the rest of the line is taken as it stands.
  const char escape = static_cast<char>(GetSetting(SettingId::LiteralEscape));
  bool verbatim = false;
  for (const char c : text) {
    if (c == '\r') {
      finish();
      verbatim = false;
    } else if (verbatim) {
      line += c;
    } else if (c == kEndOfText) {
      // Ctrl-Z ends the script, but only outside a verbatim stretch; there it is kept as a
      // character.
      break;
    } else if (c != '\n' && !(line.empty() && IsBlank(c))) {
      line += c;
      verbatim = c == '"' || c == '\'' || c == '{' || c == '$' || (c == escape && escape != '\0');
    }
  }
  // The last line may have no carriage return after it, so it is finished here.
  finish();
  return script;
}

// Callers must look at the error first: the text stays empty for most errors but is filled in for
// NotText.
DecodedScript DecodeScriptFile(std::string contents, std::string_view password) {
  DecodedScript decoded;
  if (contents.size() > kLargestScript) {
    decoded.error = Error::ScriptTooLarge;
    return decoded;
  }
  // The first two bytes choose the protected path, and the full mark is checked after that. A file
  // that begins with Ctrl-Z and NUL but differs later is therefore refused rather than read as
  // plain text.
  if (contents.size() >= sizeof kProtectedMark && contents[0] == static_cast<char>(kProtectedMark[0]) &&
      contents[1] == '\0') {
    base::ByteReader in{base::AsBytes(contents)};
    const base::ByteSpan mark = in.Bytes(sizeof kProtectedMark);
    const uint8_t start = in.U8();
    const base::ByteSpan stored = in.Bytes(kPasswordField);
    // The reader is tested before the mark is compared, so a cut-off file is not compared. At
    // least one byte must follow the 35 of the header.
    if (!in || contents.size() <= kProtectedHeader || !std::equal(mark.begin(), mark.end(), kProtectedMark)) {
      decoded.error = Error::BadProtectedScript;
      return decoded;
    }
    std::vector<uint8_t> field(stored.begin(), stored.end());
    RotateBytes(Rotation::Unscramble, field, 0);
    // The password ends at its NUL or, in a damaged header, at the end of its field.
    const auto nul = std::find(field.begin(), field.end(), uint8_t{0});
    const std::string expected(field.begin(), nul);
    // A header with an empty password accepts whatever is given. Otherwise the comparison ignores
    // case.
    if (!expected.empty() && !base::EqualsIgnoringCase(expected, password)) {
      decoded.error = Error::WrongPassword;
      return decoded;
    }
    const base::ByteSpan rest = in.Rest();
    std::vector<uint8_t> body(rest.begin(), rest.end());
    // The body is turned from the start byte in the header, while the password field always starts
    // at 0.
    RotateBytes(Rotation::Unscramble, body, start);
    decoded.text.assign(body.begin(), body.end());
    decoded.isProtected = true;
  } else {
    decoded.text = std::move(contents);
  }
  if (decoded.text.substr(0, kNulFreeStart).find('\0') != std::string::npos) decoded.error = Error::NotText;
  return decoded;
}

std::string EncodeProtectedScript(std::string_view text, std::string_view password, uint8_t start) {
  std::string out(reinterpret_cast<const char*>(kProtectedMark), sizeof kProtectedMark);
  out += static_cast<char>(start);
  std::vector<uint8_t> field(kPasswordField, 0);
  // At most 29 characters are copied into the zeroed field, which leaves the NUL that ends the
  // password when it is read back.
  std::copy_n(password.begin(), std::min(password.size(), kPasswordField - 1), field.begin());
  RotateBytes(Rotation::Scramble, field, 0);
  out.append(field.begin(), field.end());
  std::vector<uint8_t> body(text.begin(), text.end());
  RotateBytes(Rotation::Scramble, body, start);
  out.append(body.begin(), body.end());
  return out;
}

// With "tea" in variable 1, "PRINT $1 costs $$5" becomes "PRINT tea costs $5". Inserted values are
// not expanded again, and a "$" before other characters or at the end stays. A comment gives an
// empty text.
Expansion ExpandStatement(std::string_view text) {
  Expansion expansion;
  text = base::TrimLeft(text, kBlanks);
  if (text.starts_with(';')) return expansion;
  std::string& out = expansion.text;
  for (size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
    const char c = text[i];
    if (c != '$' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    const char next = text[i + 1];
    if (next == '$') {
      out += '$';
      ++i;
    } else if (base::IsDigit(next)) {
      for (const char v : GetStringVariable(next - '0')) {
        // A NUL in a value is written as "^@", so the expanded statement holds no NUL from a
        // variable.
        if (v == '\0') {
          out += "^@";
        } else {
          out += v;
        }
      }
      expansion.usedVariables = true;
      ++i;
    } else {
      out += c;
    }
    // A value may be long; the statement is refused once it is longer than allowed.
    if (out.size() > kLongestStatement + 1) break;
  }
  return expansion;
}

// Positions are found in the upper-case copy but used on the original, which relies on both having
// the same length.
std::string MaskSecrets(Command command, const std::string& text) {
  static constexpr std::string_view kMask = "********";
  const std::string upper = base::ToUpper(text);
  // Replaces the next word, or a quoted text with its quotes, so PASSWORD "a b" X becomes PASSWORD
  // ******** X. A quote that is never closed hides the rest of the line.
  const auto maskAfter = [&](size_t at) {
    size_t start = upper.find_first_not_of(kBlanks, at);
    if (start == std::string::npos) return text;
    size_t end = text[start] == '"' || text[start] == '\'' ? text.find(text[start], start + 1)
                                                           : text.find_first_of(kBlanks, start);
    end = end == std::string::npos ? text.size() : end + (text[start] == '"' || text[start] == '\'' ? 1 : 0);
    return text.substr(0, start) + std::string{kMask} + text.substr(end);
  };
  // Gives the position after the first whole-word match. Blanks must surround it, so PASSWORD is
  // not found inside FTP-PASSWORD, and Set has to list each form.
  const auto wordAt = [&](std::string_view word) {
    for (size_t at = upper.find(word); at != std::string::npos; at = upper.find(word, at + 1)) {
      const bool before = at == 0 || IsBlank(upper[at - 1]);
      const size_t after = at + word.size();
      if (before && (after == upper.size() || IsBlank(upper[after]))) return after;
    }
    return std::string::npos;
  };
  switch (command) {
    case Command::Connect:
      if (const size_t at = wordAt("PASSWORD"); at != std::string::npos) return maskAfter(at);
      return text;
    case Command::Enable:
    case Command::Disable: {
      // The lock's password follows the feature word ENABLE, which follows the command's own word.
      const size_t keywordEnd = std::min(upper.find_first_of(kBlanks, upper.find_first_not_of(kBlanks)), upper.size());
      // Both positions are held to the text's length, because substr throws for a start beyond the
      // end.
      const size_t feature = std::min(upper.find_first_not_of(kBlanks, keywordEnd), upper.size());
      const std::string_view word =
          std::string_view{upper}.substr(feature, upper.find_first_of(kBlanks, feature) - feature);
      return word == "ENABLE" ? maskAfter(feature + word.size()) : text;
    }
    case Command::Set:
      for (const std::string_view word : {"PASSWORD", "CONNECTION-PASSWORD", "ENABLE-PASSWORD", "FTP-PASSWORD"}) {
        if (const size_t at = wordAt(word); at != std::string::npos) return maskAfter(at);
      }
      return text;
    default:
      break;
  }
  // The password of a protected script follows a slash directly after its name.
  for (size_t slash = text.find('/'); slash != std::string::npos; slash = text.find('/', slash + 1)) {
    // A slash at the start or after a blank does not follow a name, so the search goes on to the
    // next one.
    if (slash == 0 || IsBlank(text[slash - 1])) continue;
    if (command != Command::Call && command != Command::Chain && command != Command::Invoke &&
        command != Command::Unknown)
      break;
    const size_t end = std::min(text.find_first_of(" \t,", slash), text.size());
    return text.substr(0, slash + 1) + std::string{kMask} + text.substr(end);
  }
  return text;
}

}  // namespace terminal::ycl
