// The engine's host for a script: objects are the Automation objects of the program, reached by late binding.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <map>
#include <string>
#include <vector>

#include "terminal/companions/nb230ex/engine_api.h"
#include "terminal/companions/nb230ex/language/program.h"

namespace nb230ex {

struct SessionState {
  HWND owner = nullptr;
  terminal::nb::YieldCallback yield = nullptr;
  void* hostContext = nullptr;
  std::map<std::string, int64_t> constants;  // names in upper case
  IDispatch** application = nullptr;         // the host's variable, which may be set later
  std::optional<nb::ScriptError> lastError;
  std::optional<int> raisedError;  // raised by the program during the member call in progress
  bool errorReported = false;
  HWND editor = nullptr;
};

// Asks the program for a service (see terminal::nb::ServiceRequest), with what the request carries; nothing when there
// is no program to ask.
std::optional<terminal::nb::ServiceRecord> AskProgram(const SessionState& session, terminal::nb::ServiceRequest kind,
                                                      const terminal::nb::ServiceRecord& request = {});
// The program's name, for the captions of the engine's boxes.
std::string ProgramName(const SessionState& session);

// The arrays that member calls in progress were given, by the number that their Variants carry. The array services
// read them only while the call lasts; a number that is not lent names nothing.
const nb::ArrayRef* FindLentArray(const VARIANT& array);
// An array's element as a Variant, a text as a BSTR and nothing as an empty text.
VARIANT ElementVariant(const nb::Value& value);

class DispatchHost final : public nb::Host {
 public:
  explicit DispatchHost(SessionState& session) : session_(session) {}
  ~DispatchHost() override;

  std::optional<nb::ObjectRef> GlobalObject(std::string_view name) override;
  std::optional<nb::Value> Invoke(nb::ObjectRef object, std::string_view member, std::vector<nb::Value>& arguments,
                                  nb::Access access, std::string& error) override;
  int LastFailureNumber() override { return failureNumber_; }
  std::optional<int64_t> Constant(std::string_view name) override;
  bool MayGoOn() override;
  int ShowMessage(const std::string& text, const std::string& title, int style) override;
  void SendKeys(const std::string& keys) override;

 private:
  SessionState& session_;
  std::vector<IDispatch*> held_;
  int failureNumber_ = nb::kErrorObjectFailed;  // objects that members gave, released at the end of the run
};

}  // namespace nb230ex
