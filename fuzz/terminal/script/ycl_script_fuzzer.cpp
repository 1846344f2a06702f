// Command-language text of any shape, as automation clients, the host and script files hand it in: protected headers,
// the splitting into statements, the lexer and the whole interpreter with its control flow. Nothing reaches outside.
#include <cstdint>
#include <string>

#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/script/interpreter/variables.h"

namespace terminal::ycl {
namespace {

class TwoFiles final : public FileSearch {
 public:
  std::optional<std::string> Next() override {
    if (left_ == 0) return std::nullopt;
    return std::string(1, static_cast<char>('a' + --left_));
  }

 private:
  int left_ = 2;
};

bool Prepare() {
  LoadSettingTable();
  ResetSettings(CurrentSettings(), DefaultSet::BuiltIn, StoreFlag::Internal);
  InstallControlFlow();
  Platform().ReadScriptFile = [](Statement& s, const std::string&, const std::string&,
                                 bool) -> std::optional<ScriptFile> {
    s.FailAtRuntime();
    return std::nullopt;
  };
  Platform().SearchFiles = [](const std::string&) -> std::shared_ptr<FileSearch> {
    return std::make_shared<TwoFiles>();
  };
  return true;
}

}  // namespace
}  // namespace terminal::ycl

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace terminal::ycl;
  static const bool prepared = Prepare();
  (void)prepared;
  const std::string text(reinterpret_cast<const char*>(data), size);
  EvaluateExpression(text);
  const DecodedScript decoded = DecodeScriptFile(text, "PW");
  // A script that loops for ever is the script's own business; the run is bounded by stopping after a while.
  static int statements = 0;
  statements = 0;
  terminal::Shell().ShouldYield = [] { return true; };
  Platform().Pump = [] { return ++statements > 2000; };
  RunCommandLine(decoded.text);
  UnwindAll();
  return 0;
}
