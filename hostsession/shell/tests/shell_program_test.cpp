// The shell program from outside: started plainly, by COM, and with a settings password.
#include <gtest/gtest.h>
#include <ole2.h>

#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/com/ptr.h"
#include "base/com/variant.h"
#include "base/command_line.h"
#include "base/text.h"
#include "base/win/module.h"
#include "base/win/process.h"
#include "base/win/unicode.h"
#include "hostsession/companions/framework/q7rom.h"
#include "testing/temp_folder.h"
#include "testing/wait.h"

namespace hostsession::shell {
namespace {

using ::testing::Eventually;

// {FE48A0A1-4A75-101C-9596-04022400A427}
constexpr CLSID kSessionClass = {0xFE48A0A1, 0x4A75, 0x101C, {0x95, 0x96, 0x04, 0x02, 0x24, 0x00, 0xA4, 0x27}};
constexpr const char* kMainWindowClass = "VANTOREL_SEVEN";

std::string Program() { return win::ProgramFolder() + "\\..\\dist\\q7win.exe"; }

// Writes a profile in the user's folder of the framework.
void WriteProfile(const std::string& name, const std::string& session) {
  char folder[MAX_PATH] = {};
  ASSERT_NE(q7::GetUserDirectory(folder, sizeof folder), 0u);
  const std::string path = std::string{folder} + name + ".q7p";
  DeleteFileA(path.c_str());
  for (const std::string_view line : base::Split(session, ';')) {
    const size_t equals = line.find('=');
    ASSERT_NE(equals, std::string_view::npos);
    const std::string key{line.substr(0, equals)};
    const std::string value{line.substr(equals + 1)};
    ASSERT_TRUE(WritePrivateProfileStringA("Session", key.c_str(), value.c_str(), path.c_str()));
  }
}

HWND WindowOf(DWORD process, const char* className) {
  struct Search {
    DWORD process;
    const char* className;
    HWND found;
  } search{process, className, nullptr};
  EnumWindows(
      [](HWND window, LPARAM context) {
        auto* s = reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        char name[64] = {};
        GetClassNameA(window, name, sizeof name);
        if (owner == s->process && lstrcmpA(name, s->className) == 0) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A control of another process answers WM_GETTEXT itself.
std::string Text(HWND window) {
  char text[512] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied);
  return text;
}

// The text of a message box: its static control.
std::string MessageText(HWND box) {
  std::string text;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM context) {
        char name[32] = {};
        GetClassNameA(child, name, sizeof name);
        if (lstrcmpiA(name, "Static") == 0) *reinterpret_cast<std::string*>(context) += Text(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

DWORD ExitCode(const win::Process& process) {
  if (WaitForSingleObject(process.handle, DWORD(::testing::kPatience.count())) != WAIT_OBJECT_0) return DWORD(-1);
  DWORD code = 0;
  GetExitCodeProcess(process.handle, &code);
  return code;
}

BOOL CALLBACK AddWindowText(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<std::pair<DWORD, std::string>*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (owner == search->first && IsWindowVisible(window))
    search->second += std::string("\n  ") + name + " '" + Text(window) + "' " + MessageText(window);
  return TRUE;
}

// What a process shows, for a test that waited in vain.
std::string ShownWindows(DWORD process) {
  std::pair<DWORD, std::string> search{process, ""};
  EnumWindows(&AddWindowText, reinterpret_cast<LPARAM>(&search));
  return search.second;
}

// The question that a shown session asks before it ends.
HWND ExitQuestion(DWORD process) {
  const HWND dialog = FindWindowA("#32770", "End Session");
  DWORD owner = 0;
  if (dialog) GetWindowThreadProcessId(dialog, &owner);
  return owner == process ? dialog : nullptr;
}

// Closes the main window as the user would, and agrees when the session asks; the exit code, or -1.
DWORD CloseAndAgree(const win::Process& process, HWND main) {
  PostMessageA(main, WM_CLOSE, 0, 0);
  const bool ended = Eventually([&] {
    if (HWND question = ExitQuestion(process.id)) PostMessageA(question, WM_COMMAND, IDOK, 0);
    return WaitForSingleObject(process.handle, 0) == WAIT_OBJECT_0;
  });
  return ended ? ExitCode(process) : DWORD(-1);
}

class ShellProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto registered = win::StartProgram(Program(), "/RegServer");
    ASSERT_TRUE(registered);
    ASSERT_EQ(ExitCode(*registered), 0u);
  }

  ShellProgram() { OleInitialize(nullptr); }
  ~ShellProgram() override {
    if (process_ && WaitForSingleObject(process_->handle, 0) == WAIT_TIMEOUT) {
      const HWND main = WindowOf(process_->id, kMainWindowClass);
      if (!main || CloseAndAgree(*process_, main) == DWORD(-1)) TerminateProcess(process_->handle, 9);
    }
    OleUninitialize();
  }

  HWND Start(const std::string& arguments) {
    process_ = win::StartProgram(Program(), arguments);
    EXPECT_TRUE(process_);
    HWND main = nullptr;
    EXPECT_TRUE(Eventually([&] { return (main = WindowOf(process_->id, kMainWindowClass)) != nullptr; }));
    return main;
  }

  std::optional<win::Process> process_;
};

com::Ptr<IDispatch> RunningObject(const std::string& name) {
  com::Ptr<IRunningObjectTable> table;
  if (FAILED(GetRunningObjectTable(0, table.Put()))) return {};
  const std::wstring wide = win::ToWide(name);
  com::Ptr<IMoniker> moniker;
  if (FAILED(CreateFileMoniker(wide.c_str(), moniker.Put()))) return {};
  com::Ptr<IUnknown> object;
  if (table->GetObject(moniker.Get(), object.Put()) != S_OK) return {};
  return com::Query<IDispatch>(object.Get(), IID_IDispatch);
}

HRESULT Put(IDispatch* object, DISPID id, LONG value) {
  VARIANT argument{};
  argument.vt = VT_I4;
  argument.lVal = value;
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS parameters{&argument, &named, 1, 1};
  return object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &parameters, nullptr, nullptr, nullptr);
}

TEST_F(ShellProgram, APlainStartIsInTheRunningObjectTableByItsWindow) {
  WriteProfile("plain", "Automation=1");
  HWND main = Start("/n /profile=plain");
  ASSERT_NE(main, nullptr);
  const std::string name = base::Format("_VHWND_%d", int(reinterpret_cast<INT_PTR>(main)));
  com::Ptr<IDispatch> session;
  ASSERT_TRUE(Eventually([&] { return bool(session = RunningObject(name)); }));

  // A boolean setting put as -1 reads -1; setting 476 is a number of 0 or 1.
  OLECHAR name476[] = L"Setting476";
  OLECHAR* names[] = {name476};
  DISPID setting476 = 0;
  ASSERT_EQ(session->GetIDsOfNames(IID_NULL, names, 1, 0, &setting476), S_OK);
  ASSERT_EQ(Put(session.Get(), setting476, -1), S_OK);
  com::Variant value;
  DISPPARAMS none{};
  ASSERT_EQ(session->Invoke(setting476, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, value.Put(), nullptr, nullptr), S_OK);
  EXPECT_EQ(value.vt, VT_I4);
  EXPECT_EQ(value.lVal, -1);
  session.Reset();
  EXPECT_EQ(CloseAndAgree(*process_, main), 0u);
}

DISPID IdOf(IDispatch* object, const wchar_t* name) {
  std::wstring text{name};
  OLECHAR* names[] = {text.data()};
  DISPID id = DISPID_UNKNOWN;
  object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  return id;
}

TEST_F(ShellProgram, TheSettingsFileNamesTheSessionAndThePasswordStaysOffTheCommandLine) {
  WriteProfile("plain", "Automation=1");
  HWND main = Start("/n /profile=plain /password=hidden");
  ASSERT_NE(main, nullptr);
  com::Ptr<IDispatch> session;
  const std::string name = base::Format("_VHWND_%d", int(reinterpret_cast<INT_PTR>(main)));
  ASSERT_TRUE(Eventually([&] { return bool(session = RunningObject(name)); }));

  com::Variant line;
  DISPPARAMS none{};
  ASSERT_EQ(session->Invoke(IdOf(session.Get(), L"Setting435"), IID_NULL, 0, DISPATCH_PROPERTYGET, &none, line.Put(),
                            nullptr, nullptr),
            S_OK);
  const std::string copy = com::BstrText(line.bstrVal);
  EXPECT_NE(copy.find("/n /profile=plain"), std::string::npos) << copy;
  EXPECT_EQ(copy.find("hidden"), std::string::npos) << copy;

  // A new settings file name re-registers the session under it.
  com::Variant file{"C:\\sessions\\renamed.q7p"};
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS put{&file, &named, 1, 1};
  ASSERT_EQ(session->Invoke(IdOf(session.Get(), L"Setting43"), IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr,
                            nullptr, nullptr),
            S_OK);
  EXPECT_TRUE(RunningObject("C:\\sessions\\renamed.q7p"));
}

// A member with one number, as automation clients call it.
com::Variant CallWithNumber(IDispatch* session, const wchar_t* name, LONG number) {
  VARIANT argument{};
  argument.vt = VT_I4;
  argument.lVal = number;
  DISPPARAMS parameters{&argument, nullptr, 1, 0};
  com::Variant result;
  EXPECT_EQ(session->Invoke(IdOf(session, name), IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &parameters,
                            result.Put(), nullptr, nullptr),
            S_OK)
      << "member " << win::ToAnsi(name);
  return result;
}

TEST_F(ShellProgram, TheCoresTextsNumbersAndHelpReachAutomationClients) {
  WriteProfile("plain", "Automation=1");
  HWND main = Start("/n /profile=plain /c SetNumber(91^~^ 2323)");
  ASSERT_NE(main, nullptr);
  com::Ptr<IDispatch> session;
  const std::string name = base::Format("_VHWND_%d", int(reinterpret_cast<INT_PTR>(main)));
  ASSERT_TRUE(Eventually([&] { return bool(session = RunningObject(name)); }));
  EXPECT_EQ(com::BstrText(CallWithNumber(session.Get(), L"CoreText", 16001).bstrVal), "Vantorel Host Session");
  EXPECT_EQ(CallWithNumber(session.Get(), L"CoreNumber", 91).lVal, 2323);
  const std::string help = com::BstrText(CallWithNumber(session.Get(), L"LongText", 0).bstrVal);
  EXPECT_TRUE(base::StartsWithIgnoringCase(help, "This is the help of the host session.")) << help;
  EXPECT_GT(help.size(), 200u) << "the whole topic";
  session.Reset();
  EXPECT_EQ(CloseAndAgree(*process_, main), 0u);
}

// A file named on the command line goes to the session's open command. No component of this suite opens files, so
// the session says so, names the file, and goes on.
TEST_F(ShellProgram, AFileThatNoPartOpensIsReported) {
  WriteProfile("plain", "Automation=1");
  HWND main = Start("/n /profile=plain C:\\nowhere\\keys.map");
  ASSERT_NE(main, nullptr);
  HWND box = nullptr;
  ASSERT_TRUE(Eventually([&] { return (box = WindowOf(process_->id, "#32770")) && !MessageText(box).empty(); }));
  EXPECT_NE(MessageText(box).find("C:\\nowhere\\keys.map"), std::string::npos) << MessageText(box);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(Eventually([&] { return !IsWindow(box); }));
  EXPECT_EQ(CloseAndAgree(*process_, main), 0u);
}

// A switch that the command line does not know is named in the message, and the files after it stay closed.
TEST_F(ShellProgram, AnUnknownSwitchIsNamedAndEndsTheLine) {
  WriteProfile("plain", "Automation=1");
  HWND main = Start("/n /profile=plain /q C:\\nowhere\\keys.map");
  ASSERT_NE(main, nullptr);
  HWND box = nullptr;
  ASSERT_TRUE(Eventually([&] { return (box = WindowOf(process_->id, "#32770")) && !MessageText(box).empty(); }));
  EXPECT_EQ(MessageText(box),
            "The switch /q of the command line is not known; the rest of the command line is ignored.");
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(Eventually([&] { return !IsWindow(box); }));
  EXPECT_EQ(WindowOf(process_->id, "#32770"), nullptr) << "the file after the switch is not opened";
  EXPECT_EQ(CloseAndAgree(*process_, main), 0u);
}

TEST_F(ShellProgram, CommandsOfTheCommandLineRunWithTheirArguments) {
  WriteProfile("plain", "Automation=1");
  HWND main =
      Start("/n /profile=plain /c SetNumber(91^~^ 2424) /c Session.SetText(203, \"alpha (host)\") /c Nothing(1)");
  ASSERT_NE(main, nullptr);
  com::Ptr<IDispatch> session;
  const std::string name = base::Format("_VHWND_%d", int(reinterpret_cast<INT_PTR>(main)));
  ASSERT_TRUE(Eventually([&] { return bool(session = RunningObject(name)); }));
  DISPPARAMS none{};
  com::Variant port;
  ASSERT_EQ(session->Invoke(IdOf(session.Get(), L"Setting91"), IID_NULL, 0, DISPATCH_PROPERTYGET, &none, port.Put(),
                            nullptr, nullptr),
            S_OK);
  EXPECT_EQ(port.lVal, 2424) << "the marks stand for a comma";
  com::Variant host;
  ASSERT_EQ(session->Invoke(IdOf(session.Get(), L"Setting203"), IID_NULL, 0, DISPATCH_PROPERTYGET, &none, host.Put(),
                            nullptr, nullptr),
            S_OK);
  EXPECT_EQ(com::BstrText(host.bstrVal), "alpha (host)") << "a quoted text keeps its parentheses";
  EXPECT_EQ(CloseAndAgree(*process_, main), 0u)
      << "a command that the core does not know ends the line, not the session";
}

com::Variant GetProperty(IDispatch* session, const wchar_t* name) {
  DISPPARAMS none{};
  com::Variant value;
  EXPECT_EQ(
      session->Invoke(IdOf(session, name), IID_NULL, 0, DISPATCH_PROPERTYGET, &none, value.Put(), nullptr, nullptr),
      S_OK)
      << win::ToAnsi(name);
  return value;
}

// Calls a member with its arguments in call order; the error code that it raised, 0 when none.
int CallError(IDispatch* session, const wchar_t* name, const std::vector<com::Variant>& arguments) {
  // Automation takes the last argument first.
  std::vector<com::Variant> reversed(arguments.rbegin(), arguments.rend());
  DISPPARAMS parameters{reversed.data(), nullptr, UINT(reversed.size()), 0};
  EXCEPINFO exception{};
  const HRESULT result =
      session->Invoke(IdOf(session, name), IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, &exception, nullptr);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  return result == DISP_E_EXCEPTION ? exception.wCode : result == S_OK ? 0 : -1;
}

// The members of the help command and of the command that queues a statement give the words that the core's
// commands take: a help file, a topic and a keyword; one statement.
TEST_F(ShellProgram, TheHelpAndQueueMembersGiveTheirCommandsTheirWords) {
  WriteProfile("plain", "Automation=1");
  HWND main = Start("/n /profile=plain");
  ASSERT_NE(main, nullptr);
  com::Ptr<IDispatch> session;
  const std::string name = base::Format("_VHWND_%d", int(reinterpret_cast<INT_PTR>(main)));
  ASSERT_TRUE(Eventually([&] { return bool(session = RunningObject(name)); }));

  EXPECT_EQ(
      CallError(session.Get(), L"Command24", {com::Variant{""}, com::Variant{0}, com::Variant{"Running a script"}}), 0);
  HWND help = nullptr;
  ASSERT_TRUE(Eventually([&] { return (help = WindowOf(process_->id, "Q7HelpWindow")) != nullptr; }));
  EXPECT_TRUE(Eventually([&] { return Text(help) == "Vantorel Host Session Help - Running a script"; })) << Text(help);
  EXPECT_EQ(CallError(session.Get(), L"Command24", {com::Variant{""}, com::Variant{101}, com::Variant{""}}), 0);
  EXPECT_TRUE(Eventually([&] { return Text(help) == "Vantorel Host Session Help - Opening settings"; })) << Text(help);
  PostMessageA(help, WM_CLOSE, 0, 0);

  EXPECT_EQ(CallError(session.Get(), L"Command56", {com::Variant{"SetNumber(91, 2727)"}}), 0);
  EXPECT_TRUE(Eventually([&] { return GetProperty(session.Get(), L"Setting91").lVal == 2727; }));
  EXPECT_EQ(CallError(session.Get(), L"Command56", {com::Variant{"Nothing(1)"}}), 4132) << "no command of that name";
  EXPECT_EQ(CallError(session.Get(), L"Command28", {}), 4100) << "no command of the core takes that number";
  session.Reset();
  EXPECT_EQ(CloseAndAgree(*process_, main), 0u);
}

// The core's value commands lie where their members give them their words: a setting and a value, a setting and a
// text, a setting and a result, a setting and a text result; the pass-through command takes a command and its words.
TEST_F(ShellProgram, TheValueCommandsGetTheirWordsFromTheirMembers) {
  WriteProfile("plain", "Automation=1");
  HWND main = Start("/n /profile=plain");
  ASSERT_NE(main, nullptr);
  com::Ptr<IDispatch> session;
  const std::string name = base::Format("_VHWND_%d", int(reinterpret_cast<INT_PTR>(main)));
  ASSERT_TRUE(Eventually([&] { return bool(session = RunningObject(name)); }));

  EXPECT_EQ(CallError(session.Get(), L"Command107", {com::Variant{91}, com::Variant{2626}}), 0);
  EXPECT_EQ(GetProperty(session.Get(), L"Setting91").lVal, 2626);
  EXPECT_EQ(CallWithNumber(session.Get(), L"Command211", 91).lVal, 2626);
  EXPECT_EQ(CallError(session.Get(), L"Command112", {com::Variant{203}, com::Variant{"member host"}}), 0);
  EXPECT_EQ(com::BstrText(GetProperty(session.Get(), L"Setting203").bstrVal), "member host");
  EXPECT_EQ(com::BstrText(CallWithNumber(session.Get(), L"Command213", 203).bstrVal), "member host");
  std::vector<com::Variant> passed{com::Variant{107}, com::Variant{91}, com::Variant{2525}};
  for (int i = 0; i < 8; ++i) passed.emplace_back(0);
  EXPECT_EQ(CallError(session.Get(), L"Command65", passed), 0);
  EXPECT_EQ(GetProperty(session.Get(), L"Setting91").lVal, 2525);
  // The members of the lowest numbers give no words, or one number; the core has no command there.
  for (const wchar_t* member : {L"Command1", L"Command2", L"Command3"}) {
    EXPECT_EQ(CallError(session.Get(), member, {}), 4100) << win::ToAnsi(member);
  }
  EXPECT_EQ(CallError(session.Get(), L"Command4", {com::Variant{0}}), 4100);
  session.Reset();
  EXPECT_EQ(CloseAndAgree(*process_, main), 0u);
}

// A BASIC script named on the command line runs in the engine, and reaches the session through its Application.
TEST_F(ShellProgram, AScriptFileOnTheCommandLineRuns) {
  testing::TempFolder folder;
  folder.Write("setup.nbs",
               "Sub Main\r\n"
               "  Application.Setting91 = 2828\r\n"
               "  Application.Setting203 = \"script host\"\r\n"
               "End Sub\r\n");
  WriteProfile("basic", "Automation=1;Basic=1");
  HWND main = Start("/n /profile=basic \"" + folder.WindowsPath("setup.nbs") + "\"");
  ASSERT_NE(main, nullptr);
  com::Ptr<IDispatch> session;
  const std::string name = base::Format("_VHWND_%d", int(reinterpret_cast<INT_PTR>(main)));
  ASSERT_TRUE(Eventually([&] { return bool(session = RunningObject(name)); }));
  EXPECT_EQ(GetProperty(session.Get(), L"Setting91").lVal, 2828);
  EXPECT_EQ(com::BstrText(GetProperty(session.Get(), L"Setting203").bstrVal), "script host");

  // The script command by its number: its arguments are texts, and a number in their place runs nothing.
  std::vector<com::Variant> mistaken{com::Variant{2}, com::Variant{folder.WindowsPath("setup.nbs").c_str()}};
  DISPPARAMS direct{mistaken.data(), nullptr, 2, 0};
  EXCEPINFO refused{};
  EXPECT_EQ(session->Invoke(0x60028000 + 29, IID_NULL, 0, DISPATCH_METHOD, &direct, nullptr, &refused, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(refused.wCode, 4133);
  SysFreeString(refused.bstrDescription);
  SysFreeString(refused.bstrSource);

  // The script command, by its member: a script that fails says where, and the caller hears it.
  folder.Write("broken.nbs", "Sub Main\r\n  Application.NoSuchMember 1\r\nEnd Sub\r\n");
  std::vector<com::Variant> arguments{com::Variant{folder.WindowsPath("broken.nbs").c_str()}};
  DISPPARAMS parameters{arguments.data(), nullptr, 1, 0};
  const DISPID run = IdOf(session.Get(), L"Command29");
  IStream* marshalled = nullptr;
  ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_IDispatch, session.Get(), &marshalled), S_OK);
  // The member waits for the script, and the script waits for the box.
  std::thread caller([&] {
    OleInitialize(nullptr);
    com::Ptr<IDispatch> here;
    ASSERT_EQ(CoGetInterfaceAndReleaseStream(marshalled, IID_IDispatch, here.PutVoid()), S_OK);
    EXCEPINFO exception{};
    EXPECT_EQ(here->Invoke(run, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, &exception, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(exception.wCode, 4107);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    here.Reset();
    OleUninitialize();
  });
  HWND box = nullptr;
  EXPECT_TRUE(Eventually([&] { return (box = WindowOf(process_->id, "#32770")) && !MessageText(box).empty(); }));
  EXPECT_NE(MessageText(box).find("broken.nbs"), std::string::npos) << MessageText(box);
  EXPECT_NE(base::ToUpper(MessageText(box)).find("NOSUCHMEMBER"), std::string::npos) << MessageText(box);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  caller.join();
  session.Reset();
  EXPECT_EQ(CloseAndAgree(*process_, main), 0u);
}

// Closing the window stops a running script at its next statement; then the session asks and ends.
TEST_F(ShellProgram, ClosingTheWindowStopsARunningScript) {
  testing::TempFolder folder;
  // The loop calls no member, so nothing but the stop lets the waiting close run.
  folder.Write("forever.nbs",
               "Sub Main\r\n  Application.Setting91 = 4040\r\n  Do\r\n    x = x + 1\r\n  Loop\r\nEnd Sub\r\n");
  WriteProfile("basic", "Automation=1;Basic=1");
  HWND main = Start("/n /profile=basic");
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(Eventually([&] { return IsWindowVisible(main) != FALSE; }));
  com::Ptr<IDispatch> session;
  const std::string name = base::Format("_VHWND_%d", int(reinterpret_cast<INT_PTR>(main)));
  ASSERT_TRUE(Eventually([&] { return bool(session = RunningObject(name)); }));
  IStream* marshalled = nullptr;
  ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_IDispatch, session.Get(), &marshalled), S_OK);
  const DISPID run = IdOf(session.Get(), L"Command29");
  const std::string script = folder.WindowsPath("forever.nbs");
  std::promise<void> returned;
  std::future<void> callReturned = returned.get_future();
  std::thread caller([&] {
    OleInitialize(nullptr);
    com::Ptr<IDispatch> here;
    if (CoGetInterfaceAndReleaseStream(marshalled, IID_IDispatch, here.PutVoid()) == S_OK) {
      com::Variant file{script.c_str()};
      DISPPARAMS parameters{&file, nullptr, 1, 0};
      EXCEPINFO exception{};
      here->Invoke(run, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, &exception, nullptr);
      SysFreeString(exception.bstrDescription);
      SysFreeString(exception.bstrSource);
    }
    here.Reset();
    OleUninitialize();
    returned.set_value();
  });
  // A session that is stuck must fail the test, not hold it: the call returns once the session is gone.
  const auto endTheCall = [&] {
    if (callReturned.wait_for(::testing::kPatience) != std::future_status::ready) {
      ADD_FAILURE() << "the script's call did not return; shown:" << ShownWindows(process_->id);
      TerminateProcess(process_->handle, 9);
    }
    caller.join();
  };
  const bool runs = Eventually([&] { return GetProperty(session.Get(), L"Setting91").lVal == 4040; });
  EXPECT_TRUE(runs) << "the script runs";
  session.Reset();
  if (runs) {
    EXPECT_EQ(CloseAndAgree(*process_, main), 0u) << "shown:" << ShownWindows(process_->id);
  }
  // The close ran before the call returned, so the call reports the close's outcome, not the script's.
  endTheCall();
}

// The script of the command line runs before the window shows; when it fails the user hears it all the same.
TEST_F(ShellProgram, AScriptOfTheCommandLineThatFailsSaysWhere) {
  testing::TempFolder folder;
  folder.Write("start.nbs", "Sub Main\r\n  Application.Setting91 = 1\r\n  Application.Missing\r\nEnd Sub\r\n");
  WriteProfile("basic", "Automation=1;Basic=1");
  process_ = win::StartProgram(Program(), "/n /profile=basic \"" + folder.WindowsPath("start.nbs") + "\"");
  ASSERT_TRUE(process_);
  HWND box = nullptr;
  ASSERT_TRUE(Eventually([&] { return (box = WindowOf(process_->id, "#32770")) && !MessageText(box).empty(); }));
  EXPECT_NE(MessageText(box).find("start.nbs: Line 3"), std::string::npos) << MessageText(box);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  HWND main = nullptr;
  ASSERT_TRUE(Eventually([&] { return (main = WindowOf(process_->id, kMainWindowClass)) && IsWindowVisible(main); }))
      << "the session goes on";
  EXPECT_EQ(CloseAndAgree(*process_, main), 0u);
}

TEST_F(ShellProgram, ASessionWithTheBasicEngineAndDdeStartsAndEnds) {
  WriteProfile("basic", "Automation=0;Basic=1;Dde=1");
  HWND main = Start("/n /profile=basic");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(CloseAndAgree(*process_, main), 0u);
}

TEST_F(ShellProgram, RequestsWithPointersAreRefusedFromOtherProcesses) {
  WriteProfile("plain", "Automation=1");
  HWND main = Start("/n /profile=plain");
  ASSERT_NE(main, nullptr);
  // Type 2 would answer setting 253, which is 1 while the window shows.
  int setting = 253;
  struct {
    INT_PTR type;
    INT_PTR reserved;
    void* argument;
  } request{2, 0, &setting};
  DWORD_PTR answer = 99;
  ASSERT_TRUE(SendMessageTimeoutA(main, RegisterWindowMessageA("Q7SessionRequestB"), 0,
                                  reinterpret_cast<LPARAM>(&request), SMTO_ABORTIFHUNG, 10000, &answer));
  EXPECT_EQ(answer, 0u);
}

// Another program that changed a setting in the session's profile tells the session, which takes the stored value.
TEST_F(ShellProgram, ASettingNoticeTakesTheValueThatTheProfileNowHolds) {
  constexpr WPARAM kSettingNotice = 23;
  constexpr LPARAM kPort = 91;
  WriteProfile("plain", "Automation=1");
  HWND main = Start("/n /profile=plain");
  ASSERT_NE(main, nullptr);
  com::Ptr<IDispatch> session;
  const std::string name = base::Format("_VHWND_%d", int(reinterpret_cast<INT_PTR>(main)));
  ASSERT_TRUE(Eventually([&] { return bool(session = RunningObject(name)); }));
  EXPECT_EQ(GetProperty(session.Get(), L"Setting91").lVal, 23) << "the profile holds no port yet";
  char folder[MAX_PATH] = {};
  ASSERT_NE(q7::GetUserDirectory(folder, sizeof folder), 0u);
  const std::string profile = std::string{folder} + "plain.q7p";
  ASSERT_TRUE(WritePrivateProfileStringA("Settings", "Port", "3131", profile.c_str()));
  DWORD_PTR answer = 0;
  ASSERT_TRUE(
      SendMessageTimeoutA(main, q7::GetRequestMessageA(), kSettingNotice, kPort, SMTO_ABORTIFHUNG, 10000, &answer));
  EXPECT_EQ(answer, 1u);
  EXPECT_EQ(GetProperty(session.Get(), L"Setting91").lVal, 3131);
  session.Reset();
  EXPECT_EQ(CloseAndAgree(*process_, main), 0u);
}

// A right click on the minimise or maximise button and a right double click on the caption are the session's own;
// elsewhere Windows acts.
TEST_F(ShellProgram, RightClicksOnTheFrameButtonsAndCaptionAreTheSessions) {
  WriteProfile("plain", "Automation=1");
  HWND main = Start("/n /profile=plain");
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(Eventually([&] { return IsWindowVisible(main) != FALSE; }));
  const struct {
    UINT message;
    WPARAM hitTest;
    DWORD_PTR result;
  } cases[] = {
      {WM_NCRBUTTONDOWN, HTREDUCE, 1},    {WM_NCRBUTTONDOWN, HTZOOM, 1},     {WM_NCRBUTTONDOWN, HTBORDER, 0},
      {WM_NCRBUTTONDBLCLK, HTCAPTION, 1}, {WM_NCRBUTTONDBLCLK, HTCLIENT, 0},
  };
  for (const auto& [message, hitTest, result] : cases) {
    DWORD_PTR answer = 99;
    ASSERT_TRUE(SendMessageTimeoutA(main, message, hitTest, 0, SMTO_ABORTIFHUNG, 5000, &answer));
    EXPECT_EQ(answer, result) << message << ' ' << hitTest;
  }
  EXPECT_EQ(CloseAndAgree(*process_, main), 0u);
}

// A posted request is refused too, even when its addresses lie in the shell's own memory: there a transfer record
// of an upload would get the session's owner and connection and its state word cleared.
TEST_F(ShellProgram, RequestsPostedToTheShellAreNotHonoured) {
  constexpr WPARAM kHelpContents = 24;
  constexpr INT_PTR kUpload = 9;
  constexpr size_t kRecordSize = 798, kState = 776, kRequestAt = 1024;
  constexpr uint16_t kUntouched = 0xABCD;
  WriteProfile("plain", "Automation=1");
  HWND main = Start("/n /profile=plain");
  ASSERT_NE(main, nullptr);
  BYTE* remote =
      static_cast<BYTE*>(VirtualAllocEx(process_->handle, nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(remote, nullptr);
  std::string record(kRecordSize, '\0');
  std::memcpy(&record[kState], &kUntouched, sizeof kUntouched);
  const struct {
    INT_PTR type;
    INT_PTR reserved;
    void* argument;
  } request{kUpload, 0, nullptr};
  ASSERT_TRUE(WriteProcessMemory(process_->handle, remote, record.data(), record.size(), nullptr));
  ASSERT_TRUE(WriteProcessMemory(process_->handle, remote + kRequestAt, &request, sizeof request, nullptr));
  PostMessageA(main, RegisterWindowMessageA("Q7SessionRequestB"), WPARAM(remote), LPARAM(remote + kRequestAt));
  // The help window opens once the message posted before it has been handled.
  PostMessageA(main, WM_COMMAND, kHelpContents, 0);
  HWND help = nullptr;
  ASSERT_TRUE(Eventually([&] { return (help = WindowOf(process_->id, "Q7HelpWindow")) != nullptr; }));
  uint16_t state = 0;
  ASSERT_TRUE(ReadProcessMemory(process_->handle, remote + kState, &state, sizeof state, nullptr));
  EXPECT_EQ(state, kUntouched);
  PostMessageA(help, WM_CLOSE, 0, 0);
  EXPECT_EQ(CloseAndAgree(*process_, main), 0u);
}

TEST_F(ShellProgram, WithoutPermissionADirectCommandRaises4915) {
  WriteProfile("closed", "Automation=0;DocumentServer=1");
  HWND main = Start("/n /profile=closed");
  ASSERT_NE(main, nullptr);
  com::Ptr<IDispatch> session;
  const std::string name = base::Format("_VHWND_%d", int(reinterpret_cast<INT_PTR>(main)));
  ASSERT_TRUE(Eventually([&] { return bool(session = RunningObject(name)); }));
  DISPPARAMS none{};
  EXCEPINFO exception{};
  EXPECT_EQ(session->Invoke(0x60028005, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, &exception, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(exception.wCode, 4915);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  // The session is still there: the command did not run.
  EXPECT_TRUE(IsWindow(main));
}

// The error code that a direct command raises, 0 when it raised none.
int DirectCommandError(IDispatch* session, int command) {
  DISPPARAMS none{};
  EXCEPINFO exception{};
  const HRESULT result =
      session->Invoke(0x60028000 + command, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, &exception, nullptr);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  return result == DISP_E_EXCEPTION ? exception.wCode : 0;
}

// The command that places the main window moves it and keeps its place; its enabling lets the user drag the caption.
TEST_F(ShellProgram, ThePlaceCommandMovesTheMainWindow) {
  WriteProfile("plain", "Automation=1");
  HWND main = Start("/n /profile=plain");
  ASSERT_NE(main, nullptr);
  com::Ptr<IDispatch> session;
  const std::string name = base::Format("_VHWND_%d", int(reinterpret_cast<INT_PTR>(main)));
  ASSERT_TRUE(Eventually([&] { return bool(session = RunningObject(name)); }));
  EXPECT_EQ(CallError(session.Get(), L"Command119",
                      {com::Variant{30}, com::Variant{40}, com::Variant{500}, com::Variant{300}}),
            0);
  RECT place{};
  ASSERT_TRUE(GetWindowRect(main, &place));
  EXPECT_EQ(place.left, 30);
  EXPECT_EQ(place.top, 40);
  EXPECT_EQ(place.right, 530);
  EXPECT_EQ(place.bottom, 340);
  EXPECT_EQ(
      CallError(session.Get(), L"Command119", {com::Variant{0}, com::Variant{0}, com::Variant{-5}, com::Variant{9}}),
      4134)
      << "no window has a negative width";
  session.Reset();
  EXPECT_EQ(CloseAndAgree(*process_, main), 0u);
}

// A command whose words are addresses takes none from plain numbers of an outside caller: the password box reads a
// prompt and a title and writes the typed text through its words.
TEST_F(ShellProgram, ThePasswordBoxTakesNoNumbersForItsAddresses) {
  WriteProfile("plain", "Automation=1");
  HWND main = Start("/n /profile=plain");
  ASSERT_NE(main, nullptr);
  com::Ptr<IDispatch> session;
  const std::string name = base::Format("_VHWND_%d", int(reinterpret_cast<INT_PTR>(main)));
  ASSERT_TRUE(Eventually([&] { return bool(session = RunningObject(name)); }));
  constexpr int kPasswordBox = 27;
  std::vector<com::Variant> numbers{com::Variant{16}, com::Variant{32}, com::Variant{48}, com::Variant{64}};
  std::vector<com::Variant> reversed(numbers.rbegin(), numbers.rend());
  DISPPARAMS parameters{reversed.data(), nullptr, UINT(reversed.size()), 0};
  EXCEPINFO exception{};
  EXPECT_EQ(session->Invoke(0x60028000 + kPasswordBox, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, &exception,
                            nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(exception.wCode, 4132);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  // Nor through the pass-through command, which hands its words on as they are.
  std::vector<com::Variant> passed{com::Variant{kPasswordBox}};
  passed.insert(passed.end(), numbers.begin(), numbers.end());
  while (passed.size() < 11) passed.emplace_back(0);
  EXPECT_EQ(CallError(session.Get(), L"Command65", passed), 4133) << "the prompt, the second word";
  EXPECT_TRUE(IsWindow(main));
  session.Reset();
  EXPECT_EQ(CloseAndAgree(*process_, main), 0u);
}

int PutError(IDispatch* session, const wchar_t* name, LONG value) {
  VARIANT argument{};
  argument.vt = VT_I4;
  argument.lVal = value;
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS parameters{&argument, &named, 1, 1};
  EXCEPINFO exception{};
  const HRESULT result = session->Invoke(IdOf(session, name), IID_NULL, 0, DISPATCH_PROPERTYPUT, &parameters, nullptr,
                                         &exception, nullptr);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  return result == DISP_E_EXCEPTION ? exception.wCode : 0;
}

// The visible setting, put by an automation client, hides and shows the session's window.
TEST_F(ShellProgram, TheVisibleSettingShowsAndHidesTheWindow) {
  WriteProfile("plain", "Automation=1");
  HWND main = Start("/n /profile=plain");
  ASSERT_NE(main, nullptr);
  com::Ptr<IDispatch> session;
  const std::string name = base::Format("_VHWND_%d", int(reinterpret_cast<INT_PTR>(main)));
  ASSERT_TRUE(Eventually([&] { return bool(session = RunningObject(name)); }));
  ASSERT_TRUE(IsWindowVisible(main));
  EXPECT_EQ(PutError(session.Get(), L"Setting253", 0), 0);
  EXPECT_FALSE(IsWindowVisible(main));
  EXPECT_EQ(PutError(session.Get(), L"Setting253", VARIANT_TRUE), 0);
  EXPECT_TRUE(IsWindowVisible(main));
  session.Reset();
  EXPECT_EQ(CloseAndAgree(*process_, main), 0u);
}

TEST_F(ShellProgram, FeaturesThatTheProfileTurnsOffLeaveTheirCommandsDisabledAndSettingsUnavailable) {
  constexpr int kDisabled = 4101, kUnknown = 4100, kUnavailable = 4106;
  for (const bool on : {false, true}) {
    const std::string flag = on ? "1" : "0";
    WriteProfile("features", "Automation=1;Dde=" + flag + ";CommandGroups=" + flag + ";DropServer=" + flag);
    HWND main = Start("/n /profile=features");
    ASSERT_NE(main, nullptr);
    com::Ptr<IDispatch> session;
    const std::string name = base::Format("_VHWND_%d", int(reinterpret_cast<INT_PTR>(main)));
    ASSERT_TRUE(Eventually([&] { return bool(session = RunningObject(name)); }));
    // No component of this suite serves the DDE or command-group commands, so with the features on they are
    // merely unknown.
    EXPECT_EQ(DirectCommandError(session.Get(), 22), on ? kUnknown : kDisabled) << "the DDE command, on " << on;
    EXPECT_EQ(DirectCommandError(session.Get(), 124), on ? kUnknown : kDisabled) << "a command-group command";
    EXPECT_EQ(DirectCommandError(session.Get(), 30), kDisabled) << "the BASIC engine is off in both";
    EXPECT_EQ(PutError(session.Get(), L"Setting188", 0x21), on ? 0 : kUnavailable);
    session.Reset();
    EXPECT_EQ(CloseAndAgree(*process_, main), 0u);
  }
}

// Help > Contents opens the session's help; so does the same command from the system menu, where a component may
// put its commands.
TEST_F(ShellProgram, HelpContentsOpensTheSessionsHelp) {
  constexpr WPARAM kHelpContents = 24;  // the Help menu's first item
  WriteProfile("plain", "Automation=1");
  HWND main = Start("/n /profile=plain");
  ASSERT_NE(main, nullptr);
  for (const UINT message : {WM_COMMAND, WM_SYSCOMMAND}) {
    PostMessageA(main, message, kHelpContents, 0);
    HWND help = nullptr;
    ASSERT_TRUE(Eventually([&] { return (help = WindowOf(process_->id, "Q7HelpWindow")) != nullptr; })) << message;
    EXPECT_EQ(Text(help), "Vantorel Host Session Help");
    PostMessageA(help, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Eventually([&] { return !IsWindow(help); }));
  }
  EXPECT_EQ(CloseAndAgree(*process_, main), 0u);
}

// Cut, copy, paste and clear sent to the window run the session's clipboard commands, which no component of this
// suite serves: each returns at once and opens nothing.
TEST_F(ShellProgram, ClipboardMessagesOpenNoDialog) {
  WriteProfile("plain", "Automation=1");
  HWND main = Start("/n /profile=plain");
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(Eventually([&] { return IsWindowVisible(main) != FALSE; }));
  for (const UINT message : {WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR}) {
    DWORD_PTR result = 0;
    EXPECT_NE(SendMessageTimeoutA(main, message, 0, 0, SMTO_ABORTIFHUNG, 5000, &result), 0) << "message " << message;
    EXPECT_EQ(result, 1u) << "message " << message;
    EXPECT_EQ(WindowOf(process_->id, "#32770"), nullptr) << "message " << message;
  }
  if (HWND dialog = WindowOf(process_->id, "#32770")) PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(CloseAndAgree(*process_, main), 0u);
}

TEST_F(ShellProgram, MadeByComItStartsHiddenAndEndsWithTheLastRelease) {
  WriteProfile("default", "Automation=1");
  com::Ptr<IDispatch> session;
  ASSERT_EQ(CoCreateInstance(kSessionClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, session.PutVoid()), S_OK);
  HWND main = FindWindowA(kMainWindowClass, nullptr);
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(IsWindowVisible(main));
  DWORD id = 0;
  GetWindowThreadProcessId(main, &id);
  win::Handle process{OpenProcess(SYNCHRONIZE, FALSE, id)};
  ASSERT_TRUE(process);
  session.Reset();
  ASSERT_EQ(WaitForSingleObject(process, DWORD(::testing::kPatience.count())), WAIT_OBJECT_0);

  // Hidden for COM alone: the next plain start of the profile shows its window.
  HWND shown = Start("/n");
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(Eventually([&] { return IsWindowVisible(shown) != FALSE; }));
}

// A session shown by a container takes the container's window state; when it ends there, the profile keeps the user's
// own.
TEST_F(ShellProgram, ASessionEndedInAContainerWritesTheSettingsFromBeforeIt) {
  WriteProfile("default", "Automation=1");
  char folder[MAX_PATH] = {};
  ASSERT_NE(q7::GetUserDirectory(folder, sizeof folder), 0u);
  const std::string profile = std::string{folder} + "default.q7p";
  ASSERT_TRUE(WritePrivateProfileStringA("Settings", "WindowState", "0", profile.c_str()));
  com::Ptr<IDispatch> session;
  ASSERT_EQ(CoCreateInstance(kSessionClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, session.PutVoid()), S_OK);
  auto object = com::Query<IOleObject>(session.Get(), IID_IOleObject);
  ASSERT_TRUE(object);
  ASSERT_EQ(object->SetClientSite(nullptr), S_OK);  // the container's settings now hold
  HWND main = FindWindowA(kMainWindowClass, nullptr);
  ASSERT_NE(main, nullptr);
  DWORD id = 0;
  GetWindowThreadProcessId(main, &id);
  win::Handle process{OpenProcess(SYNCHRONIZE, FALSE, id)};
  ASSERT_TRUE(process);
  PostMessageA(main, WM_COMMAND, MAKEWPARAM(UINT(q7::Command::Close), 0), 0);
  ASSERT_TRUE(Eventually([&] {
    DWORD owner = 0;
    const HWND question = FindWindowA("#32770", "End Session");
    if (question && GetWindowThreadProcessId(question, &owner) && owner == id) {
      PostMessageA(question, WM_COMMAND, IDOK, 0);
    }
    return WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  }));
  object.Reset();
  session.Reset();
  char stored[16] = {};
  GetPrivateProfileStringA("Settings", "WindowState", "", stored, sizeof stored, profile.c_str());
  EXPECT_STREQ(stored, "0") << "the container's state is 2";
}

// File, Exit asks before the session ends: Cancel keeps it, OK ends it.
TEST_F(ShellProgram, FileExitAsksBeforeTheSessionEnds) {
  WriteProfile("plain", "Automation=1");
  HWND main = Start("/n /profile=plain");
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(Eventually([&] { return IsWindowVisible(main) != FALSE; }));
  const WPARAM exit = MAKEWPARAM(UINT(q7::Command::Close), 0);
  PostMessageA(main, WM_COMMAND, exit, 0);
  HWND question = nullptr;
  ASSERT_TRUE(Eventually([&] { return (question = ExitQuestion(process_->id)) != nullptr; }));
  PostMessageA(question, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Eventually([&] { return !IsWindow(question); }));
  EXPECT_EQ(WaitForSingleObject(process_->handle, 0), DWORD(WAIT_TIMEOUT)) << "Cancel keeps the session";
  EXPECT_TRUE(IsWindow(main));

  PostMessageA(main, WM_COMMAND, exit, 0);
  ASSERT_TRUE(Eventually([&] { return (question = ExitQuestion(process_->id)) != nullptr; }));
  PostMessageA(question, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(ExitCode(*process_), 0u);
}

// A click on the window while the session's question holds the input brings the question forward; without one the
// click is the system's, which only beeps.
TEST_F(ShellProgram, AClickOnTheWindowThatAQuestionDisablesIsTheDisplays) {
  WriteProfile("plain", "Automation=1");
  HWND main = Start("/n /profile=plain");
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(Eventually([&] { return IsWindowVisible(main) != FALSE; }));
  const auto errorClick = [&] {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(main, WM_SETCURSOR, WPARAM(main), MAKELPARAM(LOWORD(HTERROR), WM_LBUTTONDOWN), SMTO_ABORTIFHUNG,
                        5000, &result);
    return result;
  };
  EXPECT_EQ(errorClick(), 0u);
  PostMessageA(main, WM_COMMAND, MAKEWPARAM(UINT(q7::Command::Close), 0), 0);
  HWND question = nullptr;
  ASSERT_TRUE(Eventually([&] { return (question = ExitQuestion(process_->id)) != nullptr; }));
  ASSERT_TRUE(Eventually([&] { return IsWindowVisible(question) != FALSE; }));
  EXPECT_EQ(errorClick(), 1u);
  PostMessageA(question, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(ExitCode(*process_), 0u);
}

TEST_F(ShellProgram, TheSettingsPasswordIsCheckedWithoutRegardToCase) {
  WriteProfile("guarded", "Automation=1;PasswordRequired=1");
  ASSERT_TRUE(q7::StoreProfilePassword("guarded", "secret"));
  HWND main = Start("/n /profile=guarded /password=SECRET");
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(CloseAndAgree(*process_, main), 0u);

  process_ = win::StartProgram(Program(), "/n /profile=guarded /password=x");
  ASSERT_TRUE(process_);
  HWND box = nullptr;
  // The box is found as soon as it exists, its text a little later.
  ASSERT_TRUE(Eventually([&] { return (box = WindowOf(process_->id, "#32770")) && !MessageText(box).empty(); }));
  EXPECT_TRUE(base::StartsWithIgnoringCase(MessageText(box), "Wrong value for the session password"))
      << MessageText(box);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(ExitCode(*process_), 1u);

  // Without the switch the user is asked; the dialog answers only whether the password was given, so a cancel is
  // refused as a wrong one.
  process_ = win::StartProgram(Program(), "/n /profile=guarded");
  ASSERT_TRUE(process_);
  HWND dialog = nullptr;
  // The password dialog, not a message: it has a field to type into.
  ASSERT_TRUE(Eventually(
      [&] { return (dialog = WindowOf(process_->id, "#32770")) && FindWindowExA(dialog, nullptr, "Edit", nullptr); }));
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Eventually(
      [&] { return (box = WindowOf(process_->id, "#32770")) && box != dialog && !MessageText(box).empty(); }));
  EXPECT_TRUE(base::StartsWithIgnoringCase(MessageText(box), "Wrong value for the session password"))
      << MessageText(box);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(ExitCode(*process_), 1u);
}

}  // namespace
}  // namespace hostsession::shell
