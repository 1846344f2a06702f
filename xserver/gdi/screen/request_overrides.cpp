#include "xserver/gdi/screen/request_overrides.h"

#include "base/scope_guard.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/core/hooks/trace_hooks.h"
#include "xserver/core/protocol/input_requests.h"
#include "xserver/core/protocol/window_requests.h"
#include "xserver/core/records/gc.h"
#include "xserver/core/report/report.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/gdi/desktop_link.h"
#include "xserver/gdi/drawing/copies.h"

namespace xserver {
namespace {

Status RunCoreHandler(ClientRec& client) { return RunRequestBelow(RequestLayer::Screen, client); }

Status gdiProcUnmapWindow(ClientRec& client) {
  if (!RequestFits<UnmapWindowReq>(client)) return BadLength;
  const WindowRec* const backdrop = desktopState.backdrop;
  if (backdrop && !backdrop->mapped && backdrop->id == RequestAs<UnmapWindowReq>(client).window) {
    desktopState.backdrop = nullptr;
  }
  return RunCoreHandler(client);
}

Status gdiProcSetSelectionOwner(ClientRec& client) {
  if (!RequestFits<SetSelectionOwnerReq>(client)) return RunCoreHandler(client);
  const Atom selection = RequestAs<SetSelectionOwnerReq>(client).selection;
  const Status status = RunCoreHandler(client);
  if (status == Success) gdiHooks.ClipboardSelectionOwnerHook(selection);
  return status;
}

// A client's bad font path is answered with an error, not with a box on the user's screen.
Status gdiProcSetFontPath(ClientRec& client) {
  const base::ScopedValue quiet{messageBoxesEnabled, false};
  return RunCoreHandler(client);
}

// Copying a bitmap through itself is how clients draw only its set bits; that needs no clip region.
Status gdiProcCopyPlane(ClientRec& client) {
  if (!RequestFits<CopyPlaneReq>(client)) return BadLength;
  const auto& request = RequestAs<CopyPlaneReq>(client);
  GCRec* const gc = SecurityLookupGC(request.gc, client, Access::Read);
  if (!gc) return BadGC;
  const PixmapRef* const clip = std::get_if<PixmapRef>(&gc->clientClip);
  if (!clip || (*clip)->id != request.srcDrawable) return RunCoreHandler(client);

  FlushBatchedDrawing();
  const PixmapRef mask = *clip;
  gc->funcs->ChangeClip(*gc, {});
  const base::ScopedValue copying{copyingClipMask, true};
  const Status status = RunCoreHandler(client);
  gc->funcs->ChangeClip(*gc, mask);
  return status;
}

Status gdiProcChangeKeyboardMapping(ClientRec& client) {
  if (!RequestFits<ChangeKeyboardMappingReq>(client)) return BadLength;
  if (!SettingOn(Setting::AllowKeyboardRemapping)) return BadValue;
  const auto request = RequestAs<ChangeKeyboardMappingReq>(client);
  const Status status = RunCoreHandler(client);
  if (status == Success) gdiHooks.KeyboardRemapped(request.firstKeyCode, request.keyCodes);
  return status;
}

Status gdiProcSetModifierMapping(ClientRec& client) {
  if (!RequestFits<SetModifierMappingReq>(client)) return BadLength;
  return SettingOn(Setting::AllowKeyboardRemapping) ? RunCoreHandler(client) : BadValue;
}

constexpr std::pair<Opcode, RequestProc> kOverrides[] = {
    {Opcode::UnmapWindow, gdiProcUnmapWindow},
    {Opcode::SetSelectionOwner, gdiProcSetSelectionOwner},
    {Opcode::SetFontPath, gdiProcSetFontPath},
    {Opcode::CopyPlane, gdiProcCopyPlane},
    {Opcode::ChangeKeyboardMapping, gdiProcChangeKeyboardMapping},
    {Opcode::SetModifierMapping, gdiProcSetModifierMapping},
};

}  // namespace

void InstallRequestOverrides() {
  for (const auto& [opcode, procedure] : kOverrides) SetRequestLayer(RequestLayer::Screen, opcode, procedure);
}

void RemoveRequestOverrides() {
  traceHooks.EndProtocolTrace();
  for (const auto& row : kOverrides) SetRequestLayer(RequestLayer::Screen, row.first, nullptr);
}

}  // namespace xserver
