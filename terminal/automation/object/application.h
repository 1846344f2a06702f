// The terminal's scriptable object, Application: the one instance that outside clients share, and the one that the
// BASIC engine calls. Its dispatcher runs the members through the member table; it reports errors as exceptions.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <span>

#include "base/com/ptr.h"
#include "terminal/automation/object/call.h"

namespace terminal::automation {

// {F29799A0-4B0C-101B-AC7B-04021C007002}
inline constexpr CLSID kApplicationClass = {
    0xF29799A0, 0x4B0C, 0x101B, {0xAC, 0x7B, 0x04, 0x02, 0x1C, 0x00, 0x70, 0x02}};
// {0DE5A6C0-4B0D-101B-AC7B-04021C007002}, version 2.0
inline constexpr GUID kTypeLibrary = {0x0DE5A6C0, 0x4B0D, 0x101B, {0xAC, 0x7B, 0x04, 0x02, 0x1C, 0x00, 0x70, 0x02}};
inline constexpr WORD kTypeLibraryMajor = 2;
inline constexpr WORD kTypeLibraryMinor = 0;
inline constexpr LCID kTypeLibraryLocale = 0x409;
// The dispatch interface that the type library describes, and the interface that the registry names.
inline constexpr IID kApplicationDispatch = {
    0x1396DDA0, 0x4B0D, 0x101B, {0xAC, 0x7B, 0x04, 0x02, 0x1C, 0x00, 0x70, 0x02}};
inline constexpr IID kApplicationInterface = {
    0x1DD760A0, 0x4B0D, 0x101B, {0xAC, 0x7B, 0x04, 0x02, 0x1C, 0x00, 0x70, 0x02}};
inline constexpr char kTypeLibraryFile[] = "ksk6x.tlb";

// What the BASIC engine's host tells the instance that it asks for.
struct EngineContext {
  // True when the running script was asked to stop: the instance's waits end then too.
  bool (*stopAsked)() = nullptr;
  // Hands an error of a member to the engine, which reports it to the script.
  void (*raiseError)(int code) = nullptr;
};

class ApplicationObject final : public IDispatch {
 public:
  explicit ApplicationObject(bool engineInstance, const EngineContext* engine = nullptr);
  ApplicationObject(const ApplicationObject&) = delete;
  ApplicationObject& operator=(const ApplicationObject&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** out) override;
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                      EXCEPINFO* exception, UINT* argumentError) override;

  bool IsEngineInstance() const { return engineInstance_; }
  bool HoldsTypeInformation() const { return typeInfo_.Get() != nullptr; }
  // Asks the waits of this instance to end at their next pass.
  void SetStopRequest(bool stop) { stopRequested_ = stop; }
  bool StopRequested() const { return stopRequested_; }
  // The engine's instance also stops when its host says that the script is to stop.
  bool ShouldStop() const { return stopRequested_ || (engine_ && engine_->stopAsked && engine_->stopAsked()); }

  // The place of the last text that FindText found.
  struct Found {
    int row;
    int column;
  };
  std::optional<Found> found;

  // The status box that StatusBox opened for this instance, and its kind.
  HWND statusBox = nullptr;
  int statusBoxKind = 0;

  // Fills the exception record, unless an error of this call is already there.
  void RaiseError(int number);

 private:
  friend void FreeEngineApplication();
  ~ApplicationObject();

  HRESULT Dispatch(const MemberRow& row, bool write, const DISPPARAMS& parameters, VARIANT* result,
                   UINT* argumentError);

  const bool engineInstance_;
  const EngineContext* const engine_;
  bool stopRequested_ = false;
  bool exceptionPending_ = false;
  EXCEPINFO exception_{};
  com::Ptr<ITypeInfo> typeInfo_;
  LONG references_ = 0;
};

// Made at OLE start-up; empty when the last client has let it go.
ApplicationObject* OutsideApplication();
HRESULT CreateOutsideApplication();
void ReleaseOutsideApplication();

// The instance of the BASIC engine, made on the first request with the host's context; later requests answer the
// same pointer and leave the count alone. It is never freed through Release, only by FreeEngineApplication.
IDispatch* EngineApplication(const EngineContext* context);
void FreeEngineApplication();
// The engine's instance when it has been made, without making it.
ApplicationObject* MadeEngineApplication();

// Each group of members hands its bindings over once; a member without one is refused as not available.
void BindMembers(std::span<const MemberBinding> bindings);
const MemberBinding* FindBinding(Member member);

// One pass of a wait that keeps the program alive: 1 to go on waiting, 0 to stop. `mode` non-zero lets commands of
// the kind that may run during waits run.
bool PollDuringWait(ApplicationObject& object, int mode);

}  // namespace terminal::automation
