// BASIC text of any shape, as scripts and the host send it: compiled, and when it compiles, run against a host that
// has no objects and ends every script after a while.
#include <cstdint>
#include <string_view>

#include "terminal/companions/nb230ex/language/program.h"

namespace {

class EmptyHost final : public nb::Host {
 public:
  std::optional<nb::ObjectRef> GlobalObject(std::string_view) override { return std::nullopt; }
  std::optional<nb::Value> Invoke(nb::ObjectRef, std::string_view, std::vector<nb::Value>&, nb::Access,
                                  std::string&) override {
    return std::nullopt;
  }
  std::optional<int64_t> Constant(std::string_view name) override {
    return name == "VCTRUE" ? std::optional<int64_t>{-1} : std::nullopt;
  }
  bool MayGoOn() override { return ++steps_ < 5000; }
  int ShowMessage(const std::string&, const std::string&, int) override { return 1; }
  void SendKeys(const std::string&) override {}

 private:
  int steps_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nb::ScriptError error;
  const auto program = nb::Program::Compile({reinterpret_cast<const char*>(data), size}, error);
  if (!program) return 0;
  EmptyHost host;
  program->Run(host, "both");
  return 0;
}
