// The registries of the private words of clients, screens, windows, GCs and colormaps. The layers take their
// indices, and register the sizes of their areas, while a generation starts; ResetPrivates forgets them all before
// the next one.
#pragma once

#include "xserver/core/dispatch/client.h"
#include "xserver/core/records/colormap.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/support/dev_privates.h"

namespace xserver {

int AllocateClientPrivateIndex();
// False for an index that was not given out.
bool AllocateClientPrivate(int index, unsigned amount);
// A client record with its words and areas behind it, or null when there is no memory.
ClientRec* NewClientRecord(int index);
// For the server's client, made before the layers registered their privates: its words and areas in a block of
// their own. False when there is no memory.
bool InitClientPrivates(ClientRec& client);
// Destroys what the layers kept with that client, at the end of a generation.
void FreeClientPrivates(ClientRec& client);

// Grows the words of every screen. -1 when there is no memory.
int AllocateScreenPrivateIndex();

int AllocateWindowPrivateIndex();
bool AllocateWindowPrivate(ScreenRec& screen, int index, unsigned amount);
// A window record of the screen with its words and areas behind it; throws std::bad_alloc when there is no memory.
WindowRec* NewWindowRecord(const ScreenRec& screen);

int AllocateGCPrivateIndex();
bool AllocateGCPrivate(ScreenRec& screen, int index, unsigned amount);
// Throws std::bad_alloc when there is no memory.
GCRec* NewGCRecord(const ScreenRec& screen);

// Called with each screen's default colormap, whose words grow, and the new index. The index, or -1 when there is no
// memory or `initFunc` fails.
using ColormapPrivateInit = bool (*)(ColormapRec& colormap, int index);
int AllocateColormapPrivateIndex(ColormapPrivateInit initFunc);
// The words that a new colormap has.
int ColormapPrivateCount();

void ResetClientPrivates();
void ResetScreenPrivates();
void ResetWindowPrivates();
void ResetGCPrivates();
void ResetColormapPrivates();

// The words of a record: behind it for clients, windows and GCs, in an array of their own for screens and colormaps.
template <class Record>
DevUnion* WordsOf(const Record& record) {
  if constexpr (requires { record.privateLen; })
    return record.devPrivates;
  else
    return const_cast<DevUnion*>(record.devPrivates.data());
}

template <class Record>
int LenOf(const Record& record) {
  if constexpr (requires { record.privateLen; })
    return record.privateLen;
  else
    return static_cast<int>(record.devPrivates.size());
}

// The object or area behind a record's word; null when there is none.
template <class T, class Record>
T* PrivateOf(const Record& record, int index) {
  return PrivateAt<T>(WordsOf(record), LenOf(record), index);
}

// Makes an object behind the record's word, which must exist; the record destroys it.
template <class T, class Record, class... Args>
T& EmplacePrivateOf(PrivateKind kind, Record& record, int index, Args&&... args) {
  return EmplacePrivate<T>(kind, WordsOf(record), index, std::forward<Args>(args)...);
}

// Destroys the object behind the record's word, if there is one.
template <class Record>
void ErasePrivateOf(PrivateKind kind, Record& record, int index) {
  ErasePrivate(kind, WordsOf(record), LenOf(record), index);
}

template <class T, class Record>
T& PrivateOrEmplace(PrivateKind kind, Record& record, int index) {
  T* object = PrivateOf<T>(record, index);
  return object ? *object : EmplacePrivateOf<T>(kind, record, index);
}

}  // namespace xserver
