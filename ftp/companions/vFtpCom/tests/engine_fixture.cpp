/*
 * Drives the engine for the tests and plays the server that it talks to. EngineDriver creates the
 * engine, subscribes the event log to it and sets defaults that ask no questions. ScriptedServer
 * runs Serve on its own thread: it accepts one client, records each command and answers with the
 * test's handler or a usual reply. Handlers run on that thread while the test is inside an engine
 * call, so the command record is guarded by a lock.
 */
#include "ftp/companions/vFtpCom/tests/engine_fixture.h"

#include "base/text.h"
#include "base/win/module.h"
#include "base/win/window.h"
#include "ftp/common/suite_modules.h"

namespace ftp {

using namespace std::chrono_literals;

HRESULT EventLog::OnMessage(EngineEvent event, LPARAM data, void*) {
  ++counts[event];
  // Busy adds one and Idle takes one away, as do the two values of BusyState below. Balanced
  // events bring the count back to zero, which the driver's destructor checks.
  busy += (event == EngineEvent::Busy) - (event == EngineEvent::Idle);
  if (event == EngineEvent::BusyState) busy += data ? 1 : -1;
  // The order of the enumeration matters: just the events before TransferTypeChanged have their
  // data read as text.
  if (data && event < EngineEvent::TransferTypeChanged) texts[event] += win::FromParam<const char>(data);
  // Comes last, so that the callback sees this event already counted. It may call into the engine
  // again.
  if (onEvent) onEvent(event);
  return S_OK;
}

CFtpSite LoopbackSite(int port, const char* name) {
  CFtpSite site;
  site.name = name;
  site.address = "127.0.0.1";
  site.port = port;
  site.anonymous = FALSE;
  site.userName = testing::kPeerUser;
  site.password = testing::kPeerPassword;
  site.savePassword = TRUE;
  return site;
}

EngineDriver::EngineDriver() {
  if (!CreateComObject(win::ThisModule(), 0, 0, kEngineClassId, __uuidof(IFtpEngine), engine.PutVoid()))
    throw std::runtime_error{"no engine"};
  shell = com::Query<IFtpEngineShell>(engine.Get());
  subscription_.Begin(engine.Get(), events.Get());
  CClientViewSettings view;
  view.transferType = TransferType::Binary;
  view.ifExists = IfExists::Overwrite;
  view.confirmDelete = FALSE;
  engine->SetClientViewSettings(&view);
}

EngineDriver::~EngineDriver() { EXPECT_EQ(events->busy, 0); }

HRESULT EngineDriver::Connect(const CFtpSite& site) {
  engine->SetSite(&site);
  return shell->ConnectSite();
}

HRESULT EngineDriver::Run(const std::string& line, CommandSource source) {
  return engine->ExecuteCommandLine(com::MakeBstr(line), source, com::Bstr{}.Put());
}

com::Ptr<IShellFolder> EngineDriver::Folder() const {
  com::Ptr<IShellFolder> folder;
  if (FAILED(shell->GetRootFolder(folder.Put()))) throw std::runtime_error{"not connected"};
  return folder;
}

std::map<std::string, CItemIdList> ItemsOf(IShellFolder* folder) {
  com::Ptr<IEnumIDList> enumerator;
  folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, enumerator.Put());
  std::map<std::string, CItemIdList> items;
  // Any result but S_OK ends the loop. The map sorts by name, and of two items with the same name
  // the later one stays.
  for (CItemIdList item; item.FromEnumerator(enumerator.Get()) == S_OK;)
    items[item.GetDisplayName(folder, SHGDN_INFOLDER | SHGDN_FORPARSING)] = item;
  return items;
}

std::string NamesIn(IShellFolder* folder) {
  std::string names;
  for (const auto& [name, item] : ItemsOf(folder)) names += name + '|';
  return names;
}

HRESULT Invoke(IContextMenu* menu, const char* verb, HWND window) {
  CMINVOKECOMMANDINFO info{.cbSize = sizeof info, .hwnd = window, .lpVerb = verb};
  return menu->InvokeCommand(&info);
}

ScriptedServer::ScriptedServer(std::map<std::string, Handler> handlers) : handlers_(std::move(handlers)) {}

CFtpSite ScriptedServer::Site() const {
  CFtpSite site = LoopbackSite(listener_.Port());
  site.passive = TRUE;
  return site;
}

std::string ScriptedServer::Commands() const {
  const std::lock_guard held{lock_};
  return commands_;
}

// The caller owns the connection returned, and the file or listing ends when it is closed or
// dropped.
testing::TcpConnection ScriptedServer::OpenData(const std::string& reply) const {
  Say(reply);
  return data_.Accept();
}

void ScriptedServer::SendData(const std::string& bytes) const {
  // The temporary connection is destroyed at the end of this statement, before the 226 is said.
  OpenData().Send(bytes);
  Say("226 Done");
}

void ScriptedServer::Serve() {
  // Waits in short steps so that the destructor can end the thread even if no client came. In that
  // case the loop below does not run either, and the empty control_ is not touched.
  while (!done_ && !(control_ = listener_.TryAccept(20ms))) {
  }
  if (control_) Say("220 Scripted");
  for (std::string line; !done_;) {
    line += control_->ReceiveUntil("\n", 20ms);
    // A line may arrive in pieces; what came so far stays in `line` until its end is there.
    if (!line.ends_with('\n')) {
      std::this_thread::sleep_for(1ms);
      continue;
    }
    {
      // The inner block gives the lock back before Answer. A handler may call Commands(), which
      // takes the same lock and would otherwise hang.
      const std::lock_guard held{lock_};
      commands_.append(base::TrimRight(line)) += '|';
    }
    Answer(std::string{base::SplitWords(line).at(0)});
    line.clear();
  }
}

// The address in the passive-mode reply is a false one, which the client must ignore.
void ScriptedServer::Answer(const std::string& verb) {
  if (handlers_.contains(verb)) return handlers_[verb](*this);
  const std::map<std::string, std::string> usual{
      {"USER", "331 Password"},
      {"PWD", "257 \"/\""},
      {"PASV", base::Format("227 Passive (127,0,0,9,%d,%d)", data_.Port() >> 8, data_.Port() & 0xFF)},
  };
  Say(usual.contains(verb) ? usual.at(verb) : "200 Fine");
}

}  // namespace ftp
