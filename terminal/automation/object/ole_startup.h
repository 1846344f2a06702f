// OLE for the terminal: start-up and shutdown, the registry entries of the automation class, its type library and the
// document types, the class object for clients that start the program, and the running object table.
#pragma once

#include <windows.h>

#include <unknwn.h>

#include <optional>
#include <string>

namespace terminal::automation {

// False when the program cannot run: OLE is missing, too old, or the object cannot be offered.
bool OleStartup(bool startedForAutomation);
// Tells the user why OleInitialize refused, with the result that it gave.
void ReportOleInitializeFailure(HRESULT result);
// Safe in any state.
void OleShutdown();

// True when the registry describes the class, or now does. `force` writes it even when it seems complete.
bool EnsureOleRegistration(bool force);

// Offers the class to clients anew, so that the next one to ask for it reaches this program again.
void RenewAutomationClass();

// Enters the object in the running object table under the name of setting oleServerName; an empty name leaves it out.
bool RegisterInRot();
bool RevokeFromRot();

// The type library that the registry names, for the support report; none while OLE is not started, or when the
// library or its attributes cannot be had.
struct RegisteredTypeLib {
  std::string path;
  unsigned version = 0;  // major * 65536 + minor
  bool inUse = false;    // the outside object holds its type information
};
std::optional<RegisteredTypeLib> LoadRegisteredTypeLib();

// The interfaces of the document object, which the Application object answers too.
HRESULT QueryDocumentInterface(REFIID iid, void** out);

// The document object lies above this layer, which makes it through these.
struct DocumentFactory {
  HRESULT (*Create)(IUnknown* outer, REFIID iid, IUnknown** inner) = nullptr;
  bool (*IsDocumentInterface)(REFIID iid) = nullptr;
  HRESULT (*ShowInPlace)() = nullptr;
  explicit operator bool() const { return Create && IsDocumentInterface; }
};
void SetDocumentFactory(DocumentFactory factory);
// Forgets the document object: the next request makes a new one. A container may still hold the interfaces of the
// old one, which stays until the application object goes.
void ReleaseDocumentObject();

// The Visible and WindowState writes of a program that a client started keep it alive while it shows.
bool WasStartedForAutomation();
void LockForVisibility(bool visible);

}  // namespace terminal::automation
