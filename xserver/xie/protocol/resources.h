// The extension's resources besides photoflos: colour lists, LUTs, photomaps, regions of interest
// and photospaces, their requests, and the reference counts by which a running photoflo keeps one
// alive after its client destroyed it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "xserver/xie/flo/strip.h"
#include "xserver/xie/protocol/photoflo.h"

namespace xserver::xie {

struct ColorListRec : Counted {
  ColorListRec();
  ColorListRec(const ColorListRec&) = delete;
  ColorListRec& operator=(const ColorListRec&) = delete;
  ~ColorListRec();

  uint32_t id = 0;
  uint32_t refCount = 1;
  CoreClient* client = nullptr;  // whose cells the list holds
  uint32_t colormapId = 0;
  void* colormap = nullptr;
  std::vector<uint32_t> cells;
};

struct LUTRec : Counted {
  uint32_t id = 0;
  uint32_t refCount = 1;
  uint8_t bandCount = 0;  // 0 until a photoflo has stored a table
  std::array<uint8_t, 3> order{};
  std::array<uint32_t, 3> length{};
  std::array<uint32_t, 3> levels{};
  std::array<StripList, 3> strips;
};

enum class PhotoClass : uint8_t { SingleBand = 1, TripleBand = 2 };
enum class PhotoDataType : uint8_t { Constrained = 1, Unconstrained = 2 };

struct PhotomapRec : Counted {
  uint32_t id = 0;
  uint32_t refCount = 1;
  uint16_t decodeTechnique = 0;
  std::vector<uint8_t> decodeParams;
  uint8_t dataClass = 0;
  uint8_t bandCount = 0;  // 0: not populated
  uint8_t dataType = 0;
  std::array<BandFormat, 3> format{};
  std::array<StripList, 3> strips;
};

struct ROIRec : Counted {
  uint32_t id = 0;
  uint32_t refCount = 1;
  StripList strips;
};

struct PhotospaceRec : Counted {
  uint32_t id = 0;
  std::vector<FloDef*> flos;  // its immediate photoflos, newest first
};

// The photoflo with that id in the photospace, or null.
FloDef* LookupImmediateFlo(uint32_t nameSpace, uint32_t id, PhotospaceRec** space = nullptr);
ColorListRec* LookupColorList(uint32_t id);
void ResetColorList(ColorListRec& list, void* colormap);
// The client has gone: the lists that hold its cells forget it, since the server frees them.
void ForgetColorListClient(const CoreClient& client);

// Called by the server when it removes an entry of the kind: ends what the value holds.
void DeleteResource(ResourceKind kind, void* value, uint32_t id);

// An element gives up the reference it took on a resource.
void ReleaseReference(ResourceKind kind, uint32_t id, uint32_t& refCount, void* value);

XStatus ProcCreateResource(CoreClient& client, std::span<uint8_t> request);
XStatus ProcDestroyResource(CoreClient& client, std::span<uint8_t> request);
XStatus ProcPurgeColorList(CoreClient& client, std::span<uint8_t> request);
XStatus ProcQueryColorList(CoreClient& client, std::span<uint8_t> request);
XStatus ProcQueryPhotomap(CoreClient& client, std::span<uint8_t> request);

}  // namespace xserver::xie
