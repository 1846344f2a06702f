// The shell's command line: the switches read before the session exists, the removal of a switch with its value,
// and the words of the second pass, which names files and commands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hostsession::shell {

struct StartSwitches {
  // "Automation" or "Embedding": started by COM.
  bool automation = false;
  bool splash = true;
  // The current folder becomes the user's folder of the framework.
  bool userFolder = false;
};

StartSwitches ParseSwitches(std::string_view commandLine);

// Finds the switch (given in lower case) in a lower-cased copy of the line; its value is the next token after the
// separators, or a quoted text without its quotes, taken from the lower-cased copy. With stripPath only the part
// after the last backslash remains, which is empty for a path that ends in a backslash; the second byte of a
// double-byte character is never taken for a backslash. The switch and its value leave the line. False when the
// switch or a value is missing.
using LeadBytePredicate = bool (*)(unsigned char byte);
// The first byte of a double-byte character of the system's code page.
bool SystemLeadByte(unsigned char byte);
bool GetSwitchValue(std::string& commandLine, std::string& value, std::string_view pattern, std::string_view separators,
                    bool stripPath, LeadBytePredicate isLeadByte = &SystemLeadByte);

// The words of the second pass, in order. A switch other than the known ones ends the line.
struct CommandLineWord {
  enum class Kind { File, Command, PrintOff, Unknown };
  Kind kind;
  std::string text;
};
// A double-byte character is copied as a pair, so that its second byte is never taken for a quote, blank or slash.
std::vector<CommandLineWord> SecondPassWords(std::string_view commandLine,
                                             LeadBytePredicate isLeadByte = &SystemLeadByte);

// A command text with its marks for a comma and parentheses made real; it runs to a blank or to the parenthesis
// that closes its argument list. The second byte of a double-byte character is never taken for a backslash, quote or
// parenthesis.
std::string CommandText(std::string_view text, size_t& consumed, LeadBytePredicate isLeadByte = &SystemLeadByte);

}  // namespace hostsession::shell
