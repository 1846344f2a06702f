#include "xserver/companions/ztstart/starter_object.h"

#include "base/text.h"
#include "base/win/unicode.h"

namespace ztstart {
namespace {

constexpr long kScreenWindowCode = 16;  // UpdateWindow: the X screen window was made, shown or hidden
constexpr long kChooserClosedCode = 8;

enum PointIndex : size_t { kNotifyPoint, kToolbarPoint, kViewPoint, kToolsPoint };

std::string Ansi(BSTR text) { return text ? win::ToAnsi(text) : std::string(); }

}  // namespace

StarterObject::StarterObject(StarterEvents events) : events_(std::move(events)) {
  points_[kNotifyPoint] = com::Make<ConnectionPoint>(this, __uuidof(IZtClientStarterNotify));
  points_[kToolbarPoint] = com::Make<ConnectionPoint>(this, __uuidof(IZtToolbarNotify));
  points_[kViewPoint] = com::Make<ConnectionPoint>(this, __uuidof(IZtViewNotify));
  // The server connects this point last; from then on it takes every request of the menu.
  points_[kToolsPoint] = com::Make<ConnectionPoint>(this, __uuidof(IZtToolsNotify), [this] {
    events_.Note("The server takes the requests of this client starter.");
  });
}

StarterObject::~StarterObject() { DisconnectAll(); }

STDMETHODIMP StarterObject::Register(long processId, LONGLONG, BSTR programPath, BSTR, BSTR profileFile,
                                     BSTR profileText, long version) {
  if (version != kLinkVersion) return E_INVALIDARG;
  std::string note = base::Format("The server %s (process %ld) has registered.", Ansi(programPath).c_str(), processId);
  if (const std::string profile = Ansi(profileFile); !profile.empty()) note += " Its user profile is " + profile + ".";
  if (const std::string text = Ansi(profileText); !text.empty()) note += " The profile's text is " + text + ".";
  events_.Note(note);
  if (events_.Registered) events_.Registered(static_cast<DWORD>(processId));
  return S_OK;
}

STDMETHODIMP StarterObject::GetWindow(LONGLONG* window) {
  if (!window) return E_POINTER;
  *window = static_cast<LONGLONG>(reinterpret_cast<INT_PTR>(events_.Window()));
  return S_OK;
}

STDMETHODIMP StarterObject::OpenDefinition(BSTR path) {
  events_.Note("The server asks to edit the definition " + Ansi(path) + ".");
  if (events_.EditWanted) events_.EditWanted(Ansi(path));
  return S_OK;
}

STDMETHODIMP StarterObject::UpdateWindow(long code, LONGLONG value) {
  if (code == kScreenWindowCode) screenWindow_ = reinterpret_cast<HWND>(static_cast<INT_PTR>(value));
  if (code == kChooserClosedCode) events_.Note("The XDMCP host chooser has closed.");
  return S_OK;
}

STDMETHODIMP StarterObject::UpdateState(long, LONGLONG) {
  events_.Note("The server's settings have changed.");
  return S_OK;
}

STDMETHODIMP StarterObject::RequestTerminalSession() {
  if (events_.TerminalSessionWanted) events_.TerminalSessionWanted();
  return S_OK;
}

STDMETHODIMP StarterObject::EnumConnectionPoints(IEnumConnectionPoints** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP StarterObject::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (const com::Ptr<ConnectionPoint>& point : points_)
    if (point->Iid() == iid) return point.CopyTo(out);
  return CONNECT_E_NOCONNECTION;
}

com::Ptr<IZtClientStarterNotify> StarterObject::Notify() const {
  return points_[kNotifyPoint]->Sink<IZtClientStarterNotify>();
}
com::Ptr<IZtToolsNotify> StarterObject::Tools() const { return points_[kToolsPoint]->Sink<IZtToolsNotify>(); }
com::Ptr<IZtViewNotify> StarterObject::View() const { return points_[kViewPoint]->Sink<IZtViewNotify>(); }

void StarterObject::DisconnectAll() {
  for (const com::Ptr<ConnectionPoint>& point : points_)
    if (point) point->Disconnect();
}

}  // namespace ztstart
