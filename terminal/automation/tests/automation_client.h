// A late-bound automation client of the terminal, as a script host would be: it finds members by name and calls them
// through IDispatch.
#pragma once

#include <string>
#include <vector>

#include "base/com/ptr.h"
#include "base/com/variant.h"

namespace terminal::automation {

struct Answer {
  HRESULT result = E_FAIL;
  com::Variant value;
  WORD code = 0;  // the error number of an exception
  SCODE scode = 0;

  bool Raised(WORD number) const { return result == DISP_E_EXCEPTION && code == number; }
  std::string Text() const;
  int Number() const;
};

class AutomationClient {
 public:
  explicit AutomationClient(com::Ptr<IDispatch> object) : object_(std::move(object)) {}

  // Creates the object as a script's CreateObject would.
  static AutomationClient Create(const char* progId = "Kesta.Application");
  // The object of a session that runs already.
  static AutomationClient Running();

  Answer Get(const std::string& name) const;
  Answer Put(const std::string& name, const com::Variant& value) const;
  // Arguments in their order; a left-out one is made by LeftOut().
  Answer Call(const std::string& name, std::vector<com::Variant> arguments = {}) const;
  Answer Invoke(DISPID id, WORD flags, std::vector<com::Variant> arguments) const;
  DISPID IdOf(const std::string& name) const;

  IDispatch* Object() const { return object_.Get(); }
  void Release() { object_.Reset(); }

 private:
  com::Ptr<IDispatch> object_;
};

com::Variant LeftOut();

}  // namespace terminal::automation
