// The element execution framework: each element of a running photoflo has an execution context
// with one receptor per input and an emitter of up to three output bands; data moves between
// them in strips, passed by reference. The strip manager below is how elements read source
// lines, write output lines and pass, bypass and release data; the scheduler decides which
// element runs.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "xserver/xie/flo/strip.h"
#include "xserver/xie/protocol/photoflo.h"

namespace xserver::xie {

struct ReceptorRec;

// Where a band's walk through the process domain stands on its current line.
struct DomainCursor {
  size_t entry = 0;    // ROI: the word index of the line's entry, 0 when there is none
  uint32_t index = 0;  // ROI: the next run pair; control plane: the next plane column
  int64_t x = 0;       // the image column reached on this line
  int64_t at = 0;      // ROI: the image column where the previous run pair ends
  const uint8_t* planeLine = nullptr;
  bool lineOutside = false;  // the whole line is outside the domain
  bool inside = false;       // the next run is inside the domain
  bool missesBand = false;   // the domain does not cover this band at all
};

enum class DomainKind : uint8_t { None, Roi, Plane };

// The process domain bound for an element: none, run-length ROI data or a control plane, placed
// on the image at the offset, and read through its last input.
struct ProcessDomainState {
  DomainKind kind = DomainKind::None;
  int input = -1;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  bool roiHeld = false;
  std::vector<uint32_t> roi;  // the ROI data, once it has all arrived
};

struct BandRec {
  StripList strips;
  size_t currentStrip = 0;  // index into `strips`, valid while `line` is set
  uint8_t* line = nullptr;  // the current line, null when it is not mapped
  uint32_t firstHeld = 0;   // lines below it have been released
  uint32_t firstMapped = 0;
  uint32_t current = 0;
  uint32_t mappedEnd = 0;  // exclusive
  uint32_t endOfData = 0;  // exclusive: lines that arrived, or that were allocated
  uint32_t pitch = 0;      // bytes from one line to the next; 1 for streams, LUTs and ROIs
  std::vector<uint8_t*> lineMap;
  uint32_t threshold = 0;  // lines beyond the current one that make the band ready
  uint32_t available = 0;  // lines held and not yet released
  uint8_t replicate = 0;   // band 0 of a receptor: bands 1 and 2 that get the same data
  uint8_t band = 0;
  bool final = false;
  bool input = false;
  ReceptorRec* receptor = nullptr;
  BandFormat* format = nullptr;
  BandRec* inPlace = nullptr;  // emitter bands: the receptor band whose strips it may reuse
  DomainCursor domain;

  uint8_t Bit() const { return static_cast<uint8_t>(1u << band); }
};

struct ReceptorRec {
  uint8_t active = 0;     // bands that still expect data
  uint8_t ready = 0;      // bands that hold their threshold
  uint8_t live = 0;       // bands the element still reads
  uint8_t attention = 0;  // bands whose readiness the scheduler heeds
  uint8_t bypass = 0;     // first input only: bands that pass straight to the consumers
  uint8_t forward = 0;    // bands whose released strips go to the element's output
  InputRec* input = nullptr;
  std::array<BandRec, 3> band;
};

// The element's own execution state, one derived record per implementation.
struct ElementState : Counted {
  virtual ~ElementState() = default;
};

struct PETex : Counted {
  PEDef* element = nullptr;
  std::vector<ReceptorRec> receptors;
  std::unique_ptr<ElementState> state;
  uint32_t activeReceptors = 0;
  bool inputSync = false;
  bool bandSync = false;
  uint8_t scheduled = 0;
  uint8_t emitterMask = 0;
  bool inReadyList = false;
  std::array<BandRec, 3> emitter;
  ProcessDomainState domain;
};

struct FloTex : Counted {
  std::list<PETex*> ready;
  // Buffers over the data of the current PutClientData, to be copied if still held when it ends.
  std::vector<std::shared_ptr<StripBuffer>> heldClientData;
  // Standard-size buffers that no strip uses any more, kept for the next output strips while the
  // photoflo runs.
  std::vector<std::shared_ptr<StripBuffer>> stripCache;
  uint32_t standardStripSize = 0;  // while it runs
  uint32_t stripsPassed = 0;
  // The client exports, and whether the photoflo waits for their client to take what they hold;
  // `roomChanged` says that this must be worked out again.
  std::vector<PEDef*> clientExports;
  bool roomChanged = false;
  bool waitingForRoom = false;
};

inline constexpr uint32_t kStandardStripSize = 8192;
// The strip buffers that a band of a client export may hold for data that its client has not
// taken: once every such band that still expects data holds this much, no element runs until the
// client takes some.
inline constexpr uint32_t kClientHoldLimit = 64 * kStandardStripSize;

// Framework operations for element implementations; false after recording an error.
bool MakePETex(FloDef& flo, PEDef& element, bool inputSync, bool bandSync);
bool InitReceptors(FloDef& flo, PEDef& element, size_t mapSize, uint32_t threshold);
bool InitReceptor(FloDef& flo, PEDef& element, ReceptorRec& receptor, size_t mapSize, uint32_t threshold,
                  uint8_t bandMask, uint8_t bypassMask);
bool InitEmitter(FloDef& flo, PEDef& element, size_t mapSize, int inPlaceInput);
void ResetReceptors(PEDef& element);
void ResetEmitter(PEDef& element);
PETex& ContextOf(PEDef& element);

// The strip manager.
uint8_t* GetSourceLine(FloDef& flo, PETex& context, BandRec& band, uint32_t count, bool purge);
uint8_t* GetOutputLine(FloDef& flo, PETex& context, BandRec& band, bool purge);
uint8_t* GetOutputSpace(FloDef& flo, PETex& context, BandRec& band, uint32_t count, bool purge);
bool MapLines(FloDef& flo, PETex& context, BandRec& band, size_t index, uint32_t first, uint32_t count, bool purge);
bool FlushOutput(FloDef& flo, PETex& context, BandRec& band);
void ReleaseSourceLines(FloDef& flo, PETex& context, BandRec& band);
bool PassStripToOutput(FloDef& flo, PETex& context, BandRec& band, const StripRec& strip);
bool ImportStrips(FloDef& flo, PETex& context, BandRec& band, const StripList& strips);
// Sets how many lines beyond its current one a receptor band must hold to be ready, and whether
// it is ready now: an element that waits for more than its next line is run again when they come.
void SetThreshold(BandRec& band, uint32_t threshold);
// Whether the strip's data belong to it alone, so that they may be overwritten.
bool CanWriteInPlace(const StripRec& strip);
void DisableSource(FloDef& flo, PETex& context, BandRec& band, bool purge);
// The rest of a receptor band of the first input passes straight through: the lines it still
// holds are copied into the output band of the same number, which ends there, and later strips
// go on to the consumers unchanged. The output must have the band's layout.
void BypassSource(FloDef& flo, PETex& context, BandRec& band);
void DisableOutput(FloDef& flo, PETex& context, BandRec& band);
// A released strip of a band in the forward mask goes on to the element's consumers; a client
// import's strips are collected into standard-size ones first.
void ForwardStrip(FloDef& flo, PETex& context, const StripPtr& strip);
// Delivers an output strip to the consumers of the context's element; gives the bands with which
// consumers were made ready.
uint8_t PutStrip(FloDef& flo, PETex& context, const StripPtr& strip);
// Moves export results into a resource: the strips become the resource's own.
void KeepStrips(StripList& from, StripList& to);

// The photoflo's execution state, made at its start and freed when it is destroyed.
bool InitFloTex(FloDef& flo);
// Frees the buffers kept for reuse, when the photoflo stops.
void EmptyStripCache(FloDef& flo);
void FreeFloTex(FloDef& flo);

// The scheduler: runs elements until nothing can run; false when the photoflo is done or failed.
bool Scheduler(FloDef& flo, PETex* context);
uint8_t Runnable(FloDef& flo, const PETex& context);

// The data interface of a running photoflo.
bool ClientDataInput(FloDef& flo, PEDef& element, uint8_t band, std::span<uint8_t> data, bool final);
bool ClientDataOutput(FloDef& flo, PEDef& element, uint8_t band, uint32_t maxBytes, bool terminate);
// Copies the client data that strips still hold, before the request that carried it ends.
bool KeepHeldClientData(FloDef& flo);

}  // namespace xserver::xie
