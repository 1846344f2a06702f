// The engine's host for a script: objects are the Automation objects of the program, reached by late binding.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <map>
#include <string>
#include <vector>

#include "terminal/companions/nb230ex/language/program.h"
#include "terminal/script/basic/engine_api.h"

namespace nb230ex {

struct SessionState {
  HWND owner = nullptr;
  terminal::nb::YieldCallback yield = nullptr;
  void* hostContext = nullptr;
  std::map<std::string, int64_t> constants;  // names in upper case
  IDispatch** application = nullptr;         // the host's variable, which may be set later
  std::optional<nb::ScriptError> lastError;
  bool errorReported = false;
  HWND editor = nullptr;
};

class DispatchHost final : public nb::Host {
 public:
  explicit DispatchHost(SessionState& session) : session_(session) {}
  ~DispatchHost() override;

  std::optional<nb::ObjectRef> GlobalObject(std::string_view name) override;
  std::optional<nb::Value> Invoke(nb::ObjectRef object, std::string_view member, std::vector<nb::Value>& arguments,
                                  nb::Access access, std::string& error) override;
  std::optional<int64_t> Constant(std::string_view name) override;
  bool MayGoOn() override;
  int ShowMessage(const std::string& text, const std::string& title, int style) override;
  void SendKeys(const std::string& keys) override;

 private:
  SessionState& session_;
  std::vector<IDispatch*> held_;  // objects that members gave, released at the end of the run
};

}  // namespace nb230ex
