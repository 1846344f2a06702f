// What the host sends, what the user types and what the terminal echoes, in any order and of any bytes, as the
// recorder takes it in: the host history, the waits made from it, the typed lines and the finished script.
#include <cstdint>
#include <string>

#include "terminal/script/recorder/script/recorded_script.h"
#include "terminal/script/recorder/script/recorded_waits.h"

namespace {

enum class Event : uint8_t { Received, Typed, Echoed, Flush, Statement, ClearHistory };
constexpr int kEvents = 6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace terminal::recording;
  RecordedScript script{{}};
  script.KeepPasswords(false, nullptr);
  HostHistory history;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const auto byte = static_cast<char>(data[i + 1]);
    switch (static_cast<Event>(data[i] % kEvents)) {
      case Event::Received:
        script.Received(byte, {.skipEnq = (data[i] & 0x80) != 0});
        history.Add(data[i + 1], false);
        break;
      case Event::Typed:
        if (data[i] & 0x40) script.SetPrompt(std::string(data[i + 1] % 100, byte));
        script.Typed(byte);
        break;
      case Event::Echoed:
        script.Echoed(byte);
        history.Add(data[i + 1], true);
        break;
      case Event::Flush:
        script.Flush();
        break;
      case Event::Statement:
        script.Statement("Break");
        break;
      case Event::ClearHistory:
        script.ClearHistory();
        break;
    }
  }
  // Every wait is for text that the host sent.
  const std::string host = history.HostText();
  for (const WaitLine& line : WaitsFromHistory(history).lines) {
    if (line.kind == WaitLineKind::Wait && (line.text.empty() || host.find(line.text) == std::string::npos))
      __builtin_trap();
  }
  script.Flush();
  (void)script.Finish(Version::Inner);
  (void)script.Finish(Version::Outer, "name");
  return 0;
}
