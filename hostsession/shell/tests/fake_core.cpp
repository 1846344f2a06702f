/*
 * Stands in for the core: it records each command it is told to run and answers from tables that a
 * test fills beforehand. RunCommand records first, then applies a planned failure, and only then
 * handles the command. Setting commands work on the shared numbers and strings, while other
 * commands can return a planned result or text through the pointers in their words, located by the
 * parameter types listed for that command.
 */
#include "hostsession/shell/tests/fake_core.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace hostsession::shell::testing {

bool FakeCore::GetString(int setting, std::span<char> buffer) {
  const auto found = strings.find(setting);
  // The empty check also protects the next line, where size() - 1 would wrap around to a huge
  // count.
  if (found == strings.end() || buffer.empty()) return false;
  // Leaves room for the terminator: "Session" in a buffer of 4 becomes "Ses".
  const size_t count = std::min(found->second.size(), buffer.size() - 1);
  std::memcpy(buffer.data(), found->second.data(), count);
  buffer[count] = '\0';
  return true;
}

CommandIds FakeCore::Commands() {
  CommandIds ids;
  ids.setNumber = kSetNumber;
  ids.setString = kSetString;
  ids.getNumber = kGetNumber;
  ids.getString = kGetString;
  ids.close = kClose;
  ids.passThrough = kPassThrough;
  ids.openFile = kOpenFile;
  return ids;
}

void FakeCore::RunCommand(int command, CommandOrigin origin, CommandMode, CommandWords words) {
  // Words are copied as raw values, so a pointer among them is not followed and its text must
  // outlive the call to be readable later.
  commands.push_back({command, origin, {words.begin(), words.end()}});
  if (const auto failure = failures.find(command); failure != failures.end()) {
    // An error that is already set stays; the return then leaves all outputs untouched.
    if (!error) error = failure->second;
    return;
  }
  switch (command) {
    case kSetNumber:
      numbers[int(words[0])] = int(words[1]);
      break;
    case kGetNumber:
      *reinterpret_cast<intptr_t*>(words[1]) = numbers[int(words[0])];
      break;
    case kSetString:
      strings[int(words[0])] = reinterpret_cast<const char*>(words[1]);
      break;
    case kGetString: {
      // Word 2 points to the capacity rather than holding it.
      const size_t room = size_t(*reinterpret_cast<intptr_t*>(words[2]));
      std::span<char> buffer{reinterpret_cast<char*>(words[1]), room};
      GetString(int(words[0]), buffer);
      break;
    }
    default:
      if (const auto result = results.find(command); result != results.end()) {
        const auto& types = parameters[command];
        // Searches from the back, so the result goes to the last Address parameter: with addresses
        // at 0 and 2, words[2] is used.
        for (size_t i = types.size(); i-- > 0;) {
          if (types[i] != ParameterType::Address) continue;
          *reinterpret_cast<intptr_t*>(words[i]) = result->second;
          break;
        }
      }
      if (const auto write = writes.find(command); write != writes.end()) {
        // The text goes into the first text buffer, whose room the next word holds.
        const auto& types = parameters[command];
        // Stops one short of the end because the room is read from the word after the buffer.
        for (size_t i = 0; i + 1 < types.size(); ++i) {
          if (types[i] != ParameterType::TextBuffer) continue;
          auto* buffer = reinterpret_cast<char*>(words[i]);
          // The room is a 32-bit count, or the low half of a capacity word.
          const size_t room = size_t(*reinterpret_cast<LONG*>(words[i + 1]));
          // Copies at most the room and adds no terminator: 6 bytes into a room of 4 gives 4.
          const size_t count = std::min(room, write->second.size());
          std::memcpy(buffer, write->second.data(), count);
          break;
        }
      }
      break;
  }
}

bool FakeCore::SettingIsBoolean(int setting) { return std::ranges::find(booleans, setting) != booleans.end(); }

char* FakeCore::Allocate(size_t size) {
  ++allocations;
  // Zeroed memory makes a new block read as an empty text.
  return static_cast<char*>(std::calloc(size, 1));
}

void FakeCore::Free(char* text) {
  --allocations;
  std::free(text);
}

// The block stays one allocation, so the count does not change. Added bytes are not zeroed, unlike
// those from Allocate.
char* FakeCore::Resize(char* text, size_t size) { return static_cast<char*>(std::realloc(text, size)); }

}  // namespace hostsession::shell::testing
