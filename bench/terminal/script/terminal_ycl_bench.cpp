// term.ycl: a counting loop of the command language against the same loop in bash. The script has many other
// statements before the loop, whose number must not slow the loop down.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/ratio.h"
#include "terminal/common/settings/settings.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/script/interpreter/variables.h"

namespace {

constexpr int kCount = 100000;
constexpr int kOtherStatements = 5000;

std::string LoopScript() {
  std::string script;
  for (int i = 0; i < kOtherStatements; ++i) script += "GOTO start" + std::to_string(i % 7) + "\r";
  script += ":start0\r:start1\r:start2\r:start3\r:start4\r:start5\r:start6\r";
  script += "LET V1 = \"0\"\r:loop\rLET V1 = V1 + 1\rIF V1 < " + std::to_string(kCount) + "\rGOTO loop\rENDIF\r";
  return script;
}

}  // namespace

int main() {
  using namespace terminal;
  LoadSettingTable();
  ResetSettings(CurrentSettings(), DefaultSet::BuiltIn, StoreFlag::Internal);
  SetSettingInternal(SettingId::EnableYcl, true);
  ycl::InstallControlFlow();
  const std::string script = LoopScript();
  const double ours = bench::Rate(kCount, [&] {
    ycl::RunCommandLine(script);
    if (ycl::GetStringVariable(1) != std::to_string(kCount)) std::abort();
  });
  const std::string loop = "bash -c 'i=0; while [ $i -lt " + std::to_string(kCount) + " ]; do i=$((i+1)); done'";
  const double baseline = bench::Rate(kCount, [&] {
    if (std::system(loop.c_str()) != 0) std::abort();
  });
  bench::PrintRatio("term.ycl", ours, baseline);
}
