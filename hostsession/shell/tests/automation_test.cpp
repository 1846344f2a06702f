#include <windows.h>

#include <commdlg.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "base/com/ptr.h"
#include "base/com/variant.h"
#include "base/win/module.h"
#include "base/win/unicode.h"
#include "hostsession/shell/automation/document.h"
#include "hostsession/shell/tests/fake_core.h"

namespace hostsession::automation {
namespace {

using shell::CommandOrigin;
using shell::ParameterType;
using shell::testing::FakeCore;

// The type information of the session's interface, from the type library that the test carries as the program does.
com::Ptr<ITypeInfo> SessionTypeInfo() {
  const std::string path = win::ModulePath(nullptr);
  com::Ptr<ITypeLib> library;
  com::Ptr<ITypeInfo> info;
  if (SUCCEEDED(LoadTypeLibEx(std::wstring(path.begin(), path.end()).c_str(), REGKIND_NONE, library.Put()))) {
    library->GetTypeInfoOfGuid(kSessionInterfaceId, info.Put());
  }
  return info;
}

DISPID IdOf(IDispatch* object, const wchar_t* name) {
  std::wstring text = name;
  OLECHAR* names[] = {text.data()};
  DISPID id = DISPID_UNKNOWN;
  object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  return id;
}

const Member& SettingGetter(int setting) {
  for (const Member& member : Members()) {
    if (member.propertyGet && member.number == setting && member.kind != MemberKind::Command) return member;
  }
  throw std::runtime_error("no such setting");
}

class Automation : public ::testing::Test {
 protected:
  Automation() {
    document_ = new Document(core_, {GetCurrentProcessId(), nullptr, false}, nullptr);
    object_ = com::Ptr<IDispatch>{document_->Dispatch()};
    EXPECT_TRUE(document_->SetTypeInfo(SessionTypeInfo().Get()));
  }
  ~Automation() override { EXPECT_EQ(core_.allocations, 0); }

  // Arguments in call order.
  HRESULT Call(DISPID id, WORD flags, std::vector<VARIANT> arguments, VARIANT* result = nullptr) {
    std::reverse(arguments.begin(), arguments.end());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{arguments.data(), flags == DISPATCH_PROPERTYPUT ? &put : nullptr, UINT(arguments.size()),
                          flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    SysFreeString(exception_.bstrDescription);
    SysFreeString(exception_.bstrSource);
    exception_ = {};
    return object_->Invoke(id, IID_NULL, 0, flags, &parameters, result, &exception_, nullptr);
  }

  static VARIANT Long(LONG value) {
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = value;
    return v;
  }

  FakeCore core_;
  DWORD mainThread_ = GetCurrentThreadId();
  Document* document_;
  com::Ptr<IDispatch> object_;
  EXCEPINFO exception_{};
};

TEST_F(Automation, ABooleanPropertyStoresOneAndReadsMinusOne) {
  const Member& getter = SettingGetter(29);
  core_.booleans = {29};
  VARIANT truth{};
  truth.vt = VT_BOOL;
  truth.boolVal = VARIANT_TRUE;
  ASSERT_EQ(Call(getter.id, DISPATCH_PROPERTYPUT, {truth}), S_OK);
  EXPECT_EQ(core_.numbers[29], 1);
  com::Variant value;
  ASSERT_EQ(Call(getter.id, DISPATCH_PROPERTYGET, {}, value.Put()), S_OK);
  EXPECT_EQ(value.vt, VT_I4);
  EXPECT_EQ(value.lVal, -1);

  core_.numbers[29] = 0;
  ASSERT_EQ(Call(getter.id, DISPATCH_PROPERTYGET, {}, value.Put()), S_OK);
  EXPECT_EQ(value.lVal, 0);
  // A setting that is no boolean keeps -1.
  const Member& other = SettingGetter(30);
  ASSERT_EQ(Call(other.id, DISPATCH_PROPERTYPUT, {Long(-1)}), S_OK);
  EXPECT_EQ(core_.numbers[30], -1);
}

TEST_F(Automation, ATextPropertyGoesThroughTheCoreBothWays) {
  const Member& getter = SettingGetter(43);
  com::Variant text{"C:\\sessions\\a.q7"};
  ASSERT_EQ(Call(getter.id, DISPATCH_PROPERTYPUT, {text}), S_OK);
  EXPECT_EQ(core_.strings[43], "C:\\sessions\\a.q7");
  core_.strings[43] = std::string(300, 'x');
  com::Variant value;
  ASSERT_EQ(Call(getter.id, DISPATCH_PROPERTYGET, {}, value.Put()), S_OK);
  EXPECT_EQ(SysStringLen(value.bstrVal), 260u);
}

TEST_F(Automation, WithoutPermissionEveryOutsideCallRaises4915) {
  core_.permitted = false;
  core_.errorTexts[4915] = "Automation is not permitted.";
  EXPECT_EQ(Call(0x60028005, DISPATCH_METHOD, {}), DISP_E_EXCEPTION);
  EXPECT_EQ(exception_.wCode, 4915);
  EXPECT_EQ(com::BstrText(exception_.bstrDescription), "Automation is not permitted.");
  EXPECT_EQ(com::BstrText(exception_.bstrSource), "Vantorel for IBM");
  EXPECT_EQ(Call(SettingGetter(29).id, DISPATCH_PROPERTYGET, {}), DISP_E_EXCEPTION);
  EXPECT_EQ(exception_.wCode, 4915);
  // Through the interface table too.
  using Command1 = void(STDMETHODCALLTYPE*)(IDispatch*);
  auto table = *reinterpret_cast<void* const* const*>(object_.Get());
  reinterpret_cast<Command1>(table[16])(object_.Get());
  EXPECT_TRUE(core_.commands.empty());
}

TEST_F(Automation, DirectCommandIdsRunTheirCommandWithTheirOrigin) {
  EXPECT_EQ(Call(0x60028000 + 0x4000 + 5, DISPATCH_METHOD, {Long(7)}), S_OK);
  ASSERT_EQ(core_.commands.size(), 1u);
  EXPECT_EQ(core_.commands[0].command, 5);
  EXPECT_EQ(core_.commands[0].origin, CommandOrigin::Internal);
  EXPECT_EQ(core_.commands[0].words[0], 7);
  EXPECT_EQ(Call(0x60028005, DISPATCH_METHOD, {}), S_OK);
  EXPECT_EQ(core_.commands[1].origin, CommandOrigin::Outside);

  for (const DISPID id : {DISPID(0x60018000), DISPID(0x60038000), DISPID(0x8000)}) {
    EXPECT_EQ(Call(id, DISPATCH_METHOD, {}), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(exception_.wCode, 0);
  }
  EXPECT_EQ(core_.commands.size(), 2u);
}

TEST_F(Automation, ADirectCommandPassesOnlyElevenArguments) {
  std::vector<VARIANT> arguments;
  for (int i = 1; i <= 12; ++i) arguments.push_back(Long(i));
  ASSERT_EQ(Call(0x60028009, DISPATCH_METHOD, arguments), S_OK);
  ASSERT_EQ(core_.commands.size(), 1u);
  const auto& words = core_.commands[0].words;
  ASSERT_EQ(words.size(), 11u);
  EXPECT_EQ(words[0], 1);
  EXPECT_EQ(words[10], 11);
}

TEST_F(Automation, ADirectCommandChecksTypesAndBoundsItsBuffers) {
  core_.parameters[7] = {ParameterType::Number, ParameterType::Text};
  EXPECT_EQ(Call(0x60028007, DISPATCH_METHOD, {Long(1), Long(2)}), DISP_E_EXCEPTION);
  EXPECT_EQ(exception_.wCode, 4133);
  EXPECT_TRUE(core_.commands.empty());

  core_.parameters[8] = {ParameterType::TextBuffer, ParameterType::Address};
  core_.writes[8] = "abcdefgh";
  com::Bstr text{SysAllocString(L"12")};
  LONG count = 5;
  VARIANT byText{};
  byText.vt = VT_BYREF | VT_BSTR;
  BSTR held = text.Release();
  byText.pbstrVal = &held;
  VARIANT byCount{};
  byCount.vt = VT_BYREF | VT_I4;
  byCount.plVal = &count;
  ASSERT_EQ(Call(0x60028008, DISPATCH_METHOD, {byText, byCount}), S_OK);
  EXPECT_EQ(com::BstrText(held), "abcde");
  count = -1;
  EXPECT_EQ(Call(0x60028008, DISPATCH_METHOD, {byText, byCount}), DISP_E_EXCEPTION);
  EXPECT_EQ(exception_.wCode, 4133);
  SysFreeString(held);
}

TEST_F(Automation, ACommandMemberFillsItsWordsAndReturnsItsResult) {
  // Slot 179 runs command 172 with (n n t* c): the last parameter sizes the text.
  core_.parameters[172] = {ParameterType::Number, ParameterType::Number, ParameterType::TextBuffer,
                           ParameterType::Address};
  core_.writes[172] = "0123456789ABCDEF";
  com::Variant text;
  ASSERT_EQ(Call(179, DISPATCH_METHOD, {Long(1), Long(2), Long(10)}, text.Put()), S_OK);
  EXPECT_EQ(com::BstrText(text.bstrVal), "0123456789");
  EXPECT_EQ(Call(179, DISPATCH_METHOD, {Long(1), Long(2), Long(-1)}, text.Put()), DISP_E_EXCEPTION);
  EXPECT_EQ(exception_.wCode, 4134);

  // Slot 9 is boolean: command 157's 1 comes back as -1, through the interface table as through Invoke.
  core_.parameters[157] = {ParameterType::Text,    ParameterType::Number,  ParameterType::Number, ParameterType::Number,
                           ParameterType::Address, ParameterType::Address, ParameterType::Address};
  core_.results[157] = 1;
  using Slot9 = LONG(STDMETHODCALLTYPE*)(IDispatch*, BSTR, LONG, LONG, LONG, LONG, LONG, LONG);
  auto table = *reinterpret_cast<void* const* const*>(object_.Get());
  com::Bstr name{SysAllocString(L"host")};
  EXPECT_EQ(reinterpret_cast<Slot9>(table[9])(object_.Get(), name, 1, 2, 3, 4, 5, 6), -1);
  EXPECT_EQ(core_.commands.back().words[3], 0);
  core_.results[157] = 2;
  com::Variant value;
  EXPECT_EQ(Call(9, DISPATCH_METHOD, {com::Variant{"host"}, Long(1), Long(2)}, value.Put()), DISP_E_BADPARAMCOUNT);
  ASSERT_EQ(Call(9, DISPATCH_METHOD, {com::Variant{"host"}, Long(1), Long(2), Long(0), Long(0), Long(0), Long(0)},
                 value.Put()),
            S_OK);
  EXPECT_EQ(value.lVal, 2);
}

TEST_F(Automation, TheErrorOfACommandBecomesTheException) {
  core_.failures[16] = 4200;
  core_.errorTexts[4200] = std::string(200, 'e');
  EXPECT_EQ(Call(31, DISPATCH_METHOD, {}), DISP_E_EXCEPTION);
  EXPECT_EQ(exception_.wCode, 4200);
  EXPECT_EQ(SysStringLen(exception_.bstrDescription), 131u);
  // The member that asks for an error's text answers from a buffer of 129 bytes.
  com::Variant text;
  ASSERT_EQ(Call(IdOf(object_.Get(), L"ErrorText"), DISPATCH_METHOD, {Long(4200)}, text.Put()), S_OK);
  EXPECT_EQ(SysStringLen(text.bstrVal), 128u);
}

TEST_F(Automation, TheClipboardTextKeepsItsTerminator) {
  auto place = [](const char* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    if (text) {
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
      strcpy(static_cast<char*>(GlobalLock(block)), text);
      GlobalUnlock(block);
      SetClipboardData(CF_TEXT, block);
    }
    CloseClipboard();
  };
  place("abc");
  com::Variant text;
  ASSERT_EQ(Call(7, DISPATCH_PROPERTYGET, {}, text.Put()), S_OK);
  ASSERT_EQ(text.vt, VT_BSTR);
  EXPECT_EQ(SysStringLen(text.bstrVal), 4u);
  EXPECT_EQ(std::wstring(text.bstrVal, 3), L"abc");
  place("");
  ASSERT_EQ(Call(7, DISPATCH_PROPERTYGET, {}, text.Put()), S_OK);
  EXPECT_EQ(SysStringLen(text.bstrVal), 1u);
  place(nullptr);
  ASSERT_EQ(Call(7, DISPATCH_PROPERTYGET, {}, text.Put()), S_OK);
  EXPECT_EQ(text.bstrVal, nullptr);
}

TEST_F(Automation, TheFileDialogsReportTheirArgumentsAndACancelIsNoError) {
  // An object cannot become a filter text.
  VARIANT object{};
  object.vt = VT_UNKNOWN;
  object.punkVal = nullptr;
  EXPECT_EQ(Call(11, DISPATCH_METHOD, {object}), DISP_E_EXCEPTION);
  EXPECT_EQ(exception_.wCode, 4132);
  EXPECT_EQ(Call(12, DISPATCH_METHOD, {com::Variant{"a.txt"}, object}), DISP_E_EXCEPTION);
  EXPECT_EQ(exception_.wCode, 4133);

  // The open dialog is cancelled from another thread as soon as it shows.
  std::atomic<bool> done = false;
  std::thread canceller([&] {
    while (!done) {
      HWND dialog = nullptr;
      EnumThreadWindows(
          mainThread_,
          [](HWND window, LPARAM found) {
            char name[16] = {};
            GetClassNameA(window, name, sizeof name);
            if (lstrcmpA(name, "#32770") == 0) *reinterpret_cast<HWND*>(found) = window;
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&dialog));
      if (dialog) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      Sleep(20);
    }
  });
  com::Variant name;
  EXPECT_EQ(Call(11, DISPATCH_METHOD, {com::Variant{"Text,*.txt,All,*.*"}}, name.Put()), S_OK);
  done = true;
  canceller.join();
  EXPECT_EQ(name.vt, VT_BSTR);
  EXPECT_EQ(name.bstrVal, nullptr) << com::BstrText(name.bstrVal);
}

// A dialog opened while another one waits leaves the waiting one its own check of the name.
TEST_F(Automation, ANestedFileDialogLeavesTheOuterOneItsCheck) {
  using Self = std::remove_pointer_t<decltype(this)>;
  static Self* fixture = nullptr;
  fixture = this;
  auto dialogTitled = [&](const char* title) {
    struct Search {
      const char* title;
      HWND found;
    } search{title, nullptr};
    EnumThreadWindows(
        mainThread_,
        [](HWND window, LPARAM context) {
          auto* s = reinterpret_cast<Search*>(context);
          char name[16] = {};
          char text[32] = {};
          GetClassNameA(window, name, sizeof name);
          GetWindowTextA(window, text, sizeof text);
          if (lstrcmpA(name, "#32770") == 0 && lstrcmpA(text, s->title) == 0) s->found = window;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  };
  std::atomic<bool> done = false;
  std::atomic<bool> innerClosed = false;
  std::thread user([&] {
    while (!done && !innerClosed) {
      if (HWND inner = dialogTitled("Inner")) PostMessageA(inner, WM_COMMAND, IDCANCEL, 0);
      Sleep(20);
    }
    while (!done) {
      if (HWND outer = dialogTitled("Outer")) {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(outer, CDM_SETCONTROLTEXT, 1152, reinterpret_cast<LPARAM>("checked.txt"), SMTO_BLOCK, 1000,
                            &ignored);
        PostMessageA(outer, WM_COMMAND, IDOK, 0);
      }
      Sleep(50);
    }
  });
  // Once the outer dialog waits, the timer opens the inner one inside its loop.
  static std::atomic<bool>* closed = nullptr;
  closed = &innerClosed;
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    com::Variant inner;
    fixture->Call(12, DISPATCH_METHOD, {com::Variant{""}, com::Variant{"All,*.*"}, Long(1), com::Variant{"Inner"}},
                  inner.Put());
    *closed = true;
  });
  ASSERT_NE(timer, 0u);
  com::Variant chosen;
  EXPECT_EQ(Call(12, DISPATCH_METHOD, {com::Variant{""}, com::Variant{"All,*.*"}, Long(1), com::Variant{"Outer"}},
                 chosen.Put()),
            S_OK);
  done = true;
  user.join();
  EXPECT_TRUE(innerClosed);
  EXPECT_EQ(core_.fileChecks, 1);
  EXPECT_EQ(chosen.vt, VT_BSTR);
}

// Two transfers run at once, each reports its own end, and an object released before they end is no longer told.
TEST_F(Automation, EachTransferReportsItsEndAndAReleasedObjectHearsNoMore) {
  constexpr DISPID kUpload = 0x60028000 + 222;
  constexpr DISPID kDownload = 0x60028000 + 223;
  constexpr int kProgress = 236;
  auto ends = [&] {
    int count = 0;
    for (const auto& record : core_.commands) count += record.command == kProgress;
    return count;
  };
  EXPECT_EQ(Call(kUpload, DISPATCH_METHOD, {}), S_OK);
  EXPECT_EQ(Call(kDownload, DISPATCH_METHOD, {}), S_OK);
  ASSERT_EQ(core_.queued.size(), 2u);
  EXPECT_FALSE(core_.watchers.empty());
  core_.commands.clear();
  core_.queued[0].done(core_.queued[0].context, 7);
  ASSERT_EQ(ends(), 1);
  EXPECT_EQ(core_.commands.back().words[0], 7);
  EXPECT_FALSE(core_.watchers.empty()) << "the second transfer still reports its progress";
  core_.queued[1].done(core_.queued[1].context, 8);
  ASSERT_EQ(ends(), 2);
  EXPECT_EQ(core_.commands.back().words[0], 8);
  EXPECT_TRUE(core_.watchers.empty());

  core_.queued.clear();
  EXPECT_EQ(Call(kUpload, DISPATCH_METHOD, {}), S_OK);
  ASSERT_EQ(core_.queued.size(), 1u);
  object_.Reset();
  EXPECT_TRUE(core_.watchers.empty()) << "no routine keeps the released object";
  core_.commands.clear();
  core_.queued[0].done(core_.queued[0].context, 9);
  EXPECT_EQ(ends(), 0);
}

// A transfer runs after the call that started it has returned: its file names must still be there.
TEST_F(Automation, TheTextsOfAQueuedTransferLiveUntilItEnds) {
  constexpr DISPID kUpload = 0x60028000 + 222;
  core_.parameters[222] = {ParameterType::Text, ParameterType::Text, ParameterType::Number};
  EXPECT_EQ(Call(kUpload, DISPATCH_METHOD, {com::Variant{"C:\\local\\a.txt"}, com::Variant{"/remote/a.txt"}, Long(1)}),
            S_OK);
  EXPECT_EQ(Call(kUpload, DISPATCH_METHOD, {com::Variant{"C:\\local\\b.txt"}, com::Variant{"/remote/b.txt"}, Long(2)}),
            S_OK);
  ASSERT_EQ(core_.queued.size(), 2u);
  auto text = [&](size_t transfer, size_t word) {
    return std::string{reinterpret_cast<const char*>(core_.queued[transfer].words.at(word))};
  };
  EXPECT_EQ(text(0, 0), "C:\\local\\a.txt");
  EXPECT_EQ(text(0, 1), "/remote/a.txt");
  EXPECT_EQ(core_.queued[0].words[2], 1);
  EXPECT_EQ(text(1, 0), "C:\\local\\b.txt");
  for (const auto& transfer : core_.queued) transfer.done(transfer.context, 0);
}

TEST_F(Automation, TheObjectMembersReturnTheObject) {
  for (const DISPID id : {219, 220}) {
    com::Variant value;
    ASSERT_EQ(Call(id, DISPATCH_PROPERTYGET, {}, value.Put()), S_OK);
    ASSERT_EQ(value.vt, VT_DISPATCH);
    EXPECT_EQ(value.pdispVal, object_.Get());
  }
}

// The BASIC engine hears the internal object's errors.
struct RecordingEngine : shell::BasicEngine {
  std::vector<int> errors;
  int aborts = 0;
  void ReportError(int error) override { errors.push_back(error); }
  void AbortScript() override { ++aborts; }
};

// An outside client that closes the session as the engine's stops the running script too; its own errors stay its own.
TEST(InternalAutomation, AnOutsideCloseAsTheEnginesStopsTheScript) {
  FakeCore core;
  RecordingEngine engine;
  auto* document = new Document(core, {GetCurrentProcessId(), nullptr, false}, nullptr);
  com::Ptr<IDispatch> object{document->Dispatch()};
  ASSERT_TRUE(document->SetTypeInfo(SessionTypeInfo().Get()));
  document->SetBasicEngine(&engine);
  DISPPARAMS none{};
  EXPECT_EQ(
      object->Invoke(0x60028000 + FakeCore::kClose, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
      S_OK);
  EXPECT_EQ(engine.aborts, 0) << "a plain close leaves the script alone";
  EXPECT_EQ(core.commands.back().origin, shell::CommandOrigin::Outside);
  EXPECT_EQ(object->Invoke(0x60028000 + 0x4000 + FakeCore::kClose, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr,
                           nullptr, nullptr),
            S_OK);
  EXPECT_EQ(engine.aborts, 1);
  EXPECT_EQ(engine.errors, std::vector<int>{-1005});
  EXPECT_EQ(core.commands.back().origin, shell::CommandOrigin::Menu);
}

TEST(InternalAutomation, TheEnginesObjectIsNeverRefusedAndHandsItselfOutToNobody) {
  FakeCore core;
  core.permitted = false;
  RecordingEngine engine;
  auto* document = new Document(core, {GetCurrentProcessId(), nullptr, true}, &engine);
  com::Ptr<IDispatch> object{document->Dispatch()};
  ASSERT_TRUE(document->SetTypeInfo(SessionTypeInfo().Get()));
  DISPPARAMS none{};
  EXPECT_EQ(object->Invoke(0x60028005, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
  ASSERT_EQ(core.commands.size(), 1u);
  EXPECT_EQ(core.commands[0].origin, shell::CommandOrigin::Internal);

  com::Variant self;
  EXPECT_EQ(object->Invoke(219, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, self.Put(), nullptr, nullptr), S_OK);
  EXPECT_EQ(self.vt, VT_EMPTY);
  EXPECT_EQ(engine.errors, std::vector<int>{4914});

  // Closing the session stops the running script first, and the close runs from the menu's origin.
  EXPECT_EQ(
      object->Invoke(0x60028000 + FakeCore::kClose, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
      S_OK);
  EXPECT_EQ(engine.aborts, 1);
  EXPECT_EQ(core.commands.back().origin, shell::CommandOrigin::Menu);
  EXPECT_EQ(engine.errors.back(), -1005);

  // Its members are found by their names, without regard to case.
  std::wstring names[] = {L"setting91", L"Command24", L"ClipboardText", L"Nothing"};
  for (const auto& [name, id] : {std::pair{0, 409}, std::pair{1, 39}, std::pair{2, 7}}) {
    OLECHAR* one[] = {names[name].data()};
    DISPID found = 0;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, one, 1, 0, &found), S_OK) << win::ToAnsi(names[name]);
    EXPECT_EQ(found, id) << win::ToAnsi(names[name]);
  }
  OLECHAR* unknown[] = {names[3].data()};
  DISPID found = 0;
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, unknown, 1, 0, &found), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(found, DISPID_UNKNOWN);
}

TEST(AutomationTypeLibrary, EachFunctionSitsInItsMembersSlot) {
  com::Ptr<ITypeLib> library;
  const std::wstring path = [] {
    const std::string narrow = win::ModulePath(nullptr);
    return std::wstring(narrow.begin(), narrow.end());
  }();
  ASSERT_EQ(LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.Put()), S_OK);
  com::Ptr<ITypeInfo> dispatch;
  ASSERT_EQ(library->GetTypeInfoOfGuid(kSessionInterfaceId, dispatch.Put()), S_OK);
  // The interface-table side of the dual interface.
  HREFTYPE table = 0;
  ASSERT_EQ(dispatch->GetRefTypeOfImplType(UINT(-1), &table), S_OK);
  com::Ptr<ITypeInfo> info;
  ASSERT_EQ(dispatch->GetRefTypeInfo(table, info.Put()), S_OK);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  const UINT functions = attributes->cFuncs;
  info->ReleaseTypeAttr(attributes);
  EXPECT_EQ(functions, Members().size());
  for (UINT i = 0; i < functions; ++i) {
    FUNCDESC* function = nullptr;
    ASSERT_EQ(info->GetFuncDesc(i, &function), S_OK);
    const Member* member = MemberAtSlot(function->oVft / int(sizeof(void*)));
    ASSERT_NE(member, nullptr) << function->memid;
    EXPECT_EQ(function->memid, member->id);
    EXPECT_EQ(function->invkind == INVOKE_PROPERTYPUT, member->propertyPut);
    EXPECT_EQ(function->cParams, SHORT(member->parameters.size()));
    EXPECT_EQ(function->memid & 0x8000, 0);
    info->ReleaseFuncDesc(function);
  }
  com::Bstr name{SysAllocString(L"Setting480")};
  OLECHAR* names[] = {name.Get()};
  MEMBERID id = 0;
  ASSERT_EQ(dispatch->GetIDsOfNames(names, 1, &id), S_OK);
  EXPECT_EQ(id, 893);
}

}  // namespace
}  // namespace hostsession::automation
