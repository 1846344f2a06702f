#include "xserver/core/dispatch/privates.h"

#include <memory>

#include "xserver/core/resources/resources.h"

namespace xserver {
namespace {

struct ClientSizes {
  int len = 0;
  std::vector<unsigned> sizes;
  unsigned total = sizeof(ClientRec);
};

ClientSizes clientSizes;

PrivateSizes SizesOf(ClientSizes& sizes) { return {sizes.len, sizes.sizes, sizes.total}; }
PrivateSizes WindowSizesOf(ScreenRec& screen) {
  return {screen.WindowPrivateLen, screen.WindowPrivateSizes, screen.totalWindowSize};
}
PrivateSizes GCSizesOf(ScreenRec& screen) { return {screen.GCPrivateLen, screen.GCPrivateSizes, screen.totalGCSize}; }

ColormapRec* DefaultColormapOf(const ScreenRec& screen) {
  return static_cast<ColormapRec*>(LookupIDByType(screen.defColormap, kColormapResource));
}

}  // namespace

int AllocateClientPrivateIndex() { return NextPrivateIndex(PrivateKind::Client); }

bool AllocateClientPrivate(int index, unsigned amount) {
  if (index >= IndexesOf(PrivateKind::Client).count) return false;
  return RegisterPrivateSize(SizesOf(clientSizes), index, amount);
}

ClientRec* NewClientRecord(int index) {
  return NewWithPrivates<ClientRec>(clientSizes.len, clientSizes.sizes, clientSizes.total, index);
}

void FreeClientPrivates(ClientRec& client) {
  DestroyPrivateObjects(PrivateKind::Client, client.devPrivates, client.privateLen);
  client.separatePrivates.reset();
  client.devPrivates = nullptr;
  client.privateLen = 0;
}

bool InitClientPrivates(ClientRec& client) {
  FreeClientPrivates(client);
  if (clientSizes.len == 0) return true;
  void* block = AllocatePrivateBlock(0, clientSizes.total - static_cast<unsigned>(sizeof(ClientRec)));
  if (!block) return false;
  client.separatePrivates.reset(block);
  client.devPrivates = LayOutPrivates(block, clientSizes.len, clientSizes.sizes);
  client.privateLen = clientSizes.len;
  return true;
}

int AllocateScreenPrivateIndex() {
  const int index = NextPrivateIndex(PrivateKind::Screen);
  try {
    if (ScreenRec* screen = screenInfo.screen) screen->devPrivates.resize(index + 1, DevUnion{});
  } catch (const std::bad_alloc&) {
    PrivateIndexes& indexes = IndexesOf(PrivateKind::Screen);
    --indexes.count;
    indexes.destructors.pop_back();
    return -1;
  }
  return index;
}

int AllocateWindowPrivateIndex() { return NextPrivateIndex(PrivateKind::Window); }

bool AllocateWindowPrivate(ScreenRec& screen, int index, unsigned amount) {
  if (index >= IndexesOf(PrivateKind::Window).count) return false;
  return RegisterPrivateSize(WindowSizesOf(screen), index, amount);
}

WindowRec* NewWindowRecord(const ScreenRec& screen) {
  WindowRec* window =
      NewWithPrivates<WindowRec>(screen.WindowPrivateLen, screen.WindowPrivateSizes, screen.totalWindowSize);
  if (!window) throw std::bad_alloc();
  return window;
}

int AllocateGCPrivateIndex() { return NextPrivateIndex(PrivateKind::GC); }

bool AllocateGCPrivate(ScreenRec& screen, int index, unsigned amount) {
  if (index >= IndexesOf(PrivateKind::GC).count) return false;
  return RegisterPrivateSize(GCSizesOf(screen), index, amount);
}

GCRec* NewGCRecord(const ScreenRec& screen) {
  GCRec* gc = NewWithPrivates<GCRec>(screen.GCPrivateLen, screen.GCPrivateSizes, screen.totalGCSize);
  if (!gc) throw std::bad_alloc();
  return gc;
}

int AllocateColormapPrivateIndex(ColormapPrivateInit initFunc) {
  const int index = NextPrivateIndex(PrivateKind::Colormap);
  bool made = true;
  if (ScreenRec* screen = screenInfo.screen) {
    if (ColormapRec* colormap = DefaultColormapOf(*screen)) {
      try {
        colormap->devPrivates.resize(index + 1, DevUnion{});
        made = !initFunc || initFunc(*colormap, index);
      } catch (const std::bad_alloc&) {
        made = false;
      }
    }
  }
  if (made) return index;
  PrivateIndexes& indexes = IndexesOf(PrivateKind::Colormap);
  --indexes.count;
  indexes.destructors.pop_back();
  return -1;
}

int ColormapPrivateCount() { return IndexesOf(PrivateKind::Colormap).count; }

void ResetClientPrivates() {
  ResetPrivateIndexes(PrivateKind::Client);
  clientSizes = {};
}

void ResetScreenPrivates() { ResetPrivateIndexes(PrivateKind::Screen); }
void ResetWindowPrivates() { ResetPrivateIndexes(PrivateKind::Window); }
void ResetGCPrivates() { ResetPrivateIndexes(PrivateKind::GC); }
void ResetColormapPrivates() { ResetPrivateIndexes(PrivateKind::Colormap); }

}  // namespace xserver
