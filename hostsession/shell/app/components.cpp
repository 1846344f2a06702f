#include "hostsession/shell/app/components.h"

#include "base/win/module.h"

namespace hostsession::shell {
namespace {

// What a component's create function receives besides the instance id.
enum class Arguments { Window, InstanceOnly, WindowAndStartupMessage };

struct ComponentRow {
  ComponentId id;
  const char* file;
  WORD createOrdinal;
  Arguments arguments;
};

// In creation order.
constexpr ComponentRow kComponents[kComponentCount] = {
    {ComponentId::EmulationApplication, "Q7EMUAPP.dll", 1, Arguments::Window},
    {ComponentId::Widgets, "Q7WIDGET.dll", 1, Arguments::InstanceOnly},
    {ComponentId::Menus, "Q7MENU.dll", 1, Arguments::WindowAndStartupMessage},
    {ComponentId::Keyboard, "Q7KEY.dll", 2, Arguments::Window},
    {ComponentId::StatusBar, "Q7TISB.dll", 1, Arguments::Window},
    {ComponentId::Display, "Q7DISP.dll", 1, Arguments::Window},
    {ComponentId::ButtonPalette, "Q7BTNPAL.dll", 1, Arguments::Window},
    {ComponentId::Connections, "Q7CNNCT.dll", 1, Arguments::Window},
    {ComponentId::Dressing, "Q7DRESS.dll", 1, Arguments::Window},
    {ComponentId::KeyboardPalette, "Q7KEYPAL.dll", 2, Arguments::Window},
    {ComponentId::Printing, "Q7PRINT.dll", 2, Arguments::Window},
    {ComponentId::Terminal, "Q7TERM.dll", 2, Arguments::Window},
    {ComponentId::TransferDialogs, "Q7XFRDLG.dll", 90, Arguments::Window},
    {ComponentId::Transfer, "Q7XFER.dll", 1, Arguments::InstanceOnly},
    {ComponentId::Dde, "Q7DDE.dll", 1, Arguments::Window},
    {ComponentId::Extensions, "Q7EXT.dll", 1, Arguments::InstanceOnly},
};

// The connections go before the window dressing, unlike the reverse of creation.
constexpr ComponentId kDeletionOrder[kComponentCount] = {
    ComponentId::Extensions,      ComponentId::Dde,
    ComponentId::Transfer,        ComponentId::TransferDialogs,
    ComponentId::Terminal,        ComponentId::Printing,
    ComponentId::KeyboardPalette, ComponentId::Connections,
    ComponentId::Dressing,        ComponentId::ButtonPalette,
    ComponentId::Display,         ComponentId::StatusBar,
    ComponentId::Keyboard,        ComponentId::Menus,
    ComponentId::Widgets,         ComponentId::EmulationApplication,
};

using CreateFunction = Component*(WINAPI*)(DWORD instance, HWND mainWindow, UINT startupMessage);
using DeleteFunction = void(WINAPI*)(Component* component);

template <class Function>
Function Ordinal(HMODULE library, WORD ordinal) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(library ? GetProcAddress(library, MAKEINTRESOURCEA(ordinal)) : nullptr));
}

}  // namespace

Components::Components() {
  for (const ComponentRow& row : kComponents) libraries_[size_t(row.id)] = win::LoadSuiteLibrary(row.file);
}

bool Components::Create(DWORD instance, HWND mainWindow, UINT startupMessage, bool withDde) {
  for (const ComponentRow& row : kComponents) {
    if (row.id == ComponentId::Dde && !withDde) continue;
    const auto create = Ordinal<CreateFunction>(libraries_[size_t(row.id)], row.createOrdinal);
    if (!create) return false;
    const bool window = row.arguments != Arguments::InstanceOnly;
    const UINT message = row.arguments == Arguments::WindowAndStartupMessage ? startupMessage : 0;
    handles_[size_t(row.id)] = create(instance, window ? mainWindow : nullptr, message);
    if (!handles_[size_t(row.id)]) return false;
  }
  return true;
}

void Components::Delete() {
  for (const ComponentId id : kDeletionOrder) {
    const ComponentRow& row = kComponents[size_t(id)];
    if (const auto remove = Ordinal<DeleteFunction>(libraries_[size_t(id)], WORD(row.createOrdinal + 1))) {
      remove(handles_[size_t(id)]);
    }
    handles_[size_t(id)] = nullptr;
  }
}

using BasicOrdinal = components::BasicOrdinal;

BasicServer::BasicServer() : library_(win::LoadSuiteLibrary("NBLSRV.dll")) {}

bool BasicServer::Create(DWORD instance, HWND mainWindow, IDispatch* automation) {
  const auto create = Operation<decltype(components::BasicCreate)>(BasicOrdinal::Create);
  client_ = create ? create(instance, mainWindow, automation) : nullptr;
  if (!client_) return false;
  if (const auto message = Operation<decltype(components::BasicMessage)>(BasicOrdinal::Message))
    message_ = message(client_);
  return true;
}

void BasicServer::Delete() {
  if (const auto remove = Operation<decltype(components::BasicDelete)>(BasicOrdinal::Delete)) remove(client_, 1);
  client_ = nullptr;
  message_ = 0;
}

LRESULT BasicServer::Dispatch(WPARAM wParam, LPARAM lParam) const {
  const auto dispatch = Operation<decltype(components::BasicDispatch)>(BasicOrdinal::Dispatch);
  return dispatch ? dispatch(client_, wParam, lParam) : 0;
}

void BasicServer::Activated(HWND mainWindow) const {
  if (const auto activated = Operation<decltype(components::BasicActivated)>(BasicOrdinal::Activated)) {
    activated(client_, mainWindow);
  }
}

void BasicServer::ReportError(DWORD instance, int error) const {
  const auto find = Operation<decltype(components::BasicErrorObject)>(BasicOrdinal::ErrorObject);
  const auto report = Operation<decltype(components::BasicReportError)>(BasicOrdinal::ReportError);
  if (find && report) report(find(instance), error);
}

void BasicServer::AbortScript(DWORD instance) const {
  if (const auto abort = Operation<decltype(components::BasicAbortScript)>(BasicOrdinal::AbortScript)) abort(instance);
}

void BasicServer::Signal(DWORD instance, int signal, int code) const {
  if (const auto notify = Operation<decltype(components::BasicSignal)>(BasicOrdinal::Signal))
    notify(instance, signal, code);
}

}  // namespace hostsession::shell
