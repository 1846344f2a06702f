// Photoflos: the records of a photoflo and of its elements, the photoflo errors that any part of the
// extension records in them, and the events that they send.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "base/byte_reader.h"
#include "xserver/xie/flo/band_format.h"
#include "xserver/xie/flo/strip.h"
#include "xserver/xie/protocol/core_interface.h"
#include "xserver/xie/protocol/extension_state.h"

namespace xserver::xie {

struct ClientDataTags;
struct FloDef;
struct FloTex;
struct PEDef;
struct PETex;

// The execution records are the framework's; these free them.
struct ExecutionDeleter {
  void operator()(PETex* context) const;
  void operator()(FloTex* tex) const;
};
struct PhotospaceRec;
struct TechniqueRecord;

enum class FloErrorCode : uint8_t {
  None = 0,
  Access = 1,
  Alloc = 2,
  Colormap = 3,
  ColorList = 4,
  Domain = 5,
  Drawable = 6,
  Element = 7,
  GC = 8,
  ID = 9,
  Length = 10,
  LUT = 11,
  Match = 12,
  Operator = 13,
  Photomap = 14,
  ROI = 15,
  Source = 16,
  Technique = 17,
  Value = 18,
  Implementation = 19,
};

// The extension's error codes, added to its first error number.
enum class XieError : uint8_t { ColorList = 0, LUT = 1, Photoflo = 2, Photomap = 3, Photospace = 4, ROI = 5, Flo = 6 };

enum class XieEvent : uint8_t {
  ColorAlloc = 0,
  DecodeNotify = 1,
  ExportAvailable = 2,
  ImportObscured = 3,
  PhotofloDone = 4
};
inline constexpr uint8_t kEventCount = 5;
inline constexpr uint8_t kErrorCount = 7;

enum class FloOutcome : uint8_t { Normal = 1, Aborted = 2, Error = 3 };

// A field of a packet body and its width in bytes, so that one routine writes it in either order.
struct Field {
  uint32_t value = 0;
  uint8_t width = 0;
};

// What was recorded for the photoflo error packet: the code, where it happened, and bytes 20-31.
struct FloErrorRecord {
  FloErrorCode code = FloErrorCode::None;
  uint16_t phototag = 0;
  uint16_t elementType = 0;
  std::vector<Field> detail;
};

// The event being built: byte 1 and the fields from byte 16 on.
struct EventRecord {
  XieEvent code = XieEvent::PhotofloDone;
  uint8_t detail = 0;
  std::vector<Field> fields;
};

enum class ElementType : uint16_t {
  ImportClientLUT = 1,
  ImportClientPhoto = 2,
  ImportClientROI = 3,
  ImportDrawable = 4,
  ImportDrawablePlane = 5,
  ImportLUT = 6,
  ImportPhotomap = 7,
  ImportROI = 8,
  Arithmetic = 9,
  BandCombine = 10,
  BandExtract = 11,
  BandSelect = 12,
  Blend = 13,
  Compare = 14,
  Constrain = 15,
  ConvertFromIndex = 16,
  ConvertFromRGB = 17,
  ConvertToIndex = 18,
  ConvertToRGB = 19,
  Convolve = 20,
  Dither = 21,
  Geometry = 22,
  Logical = 23,
  MatchHistogram = 24,
  Math = 25,
  PasteUp = 26,
  Point = 27,
  Unconstrain = 28,
  ExportClientHistogram = 29,
  ExportClientLUT = 30,
  ExportClientPhoto = 31,
  ExportClientROI = 32,
  ExportDrawable = 33,
  ExportDrawablePlane = 34,
  ExportLUT = 35,
  ExportPhotomap = 36,
  ExportROI = 37,
};
inline constexpr uint16_t kLastElementType = 37;

enum ElementFlag : uint32_t {
  kImportElement = 1,
  kProcessElement = 2,
  kExportElement = 4,
  kClientExport = 8,
  kClientImport = 16,
  kModifiedElement = 32,
  kBeingLinked = 64,
};

enum FloFlag : uint32_t { kFloActive = 1, kFloModified = 2, kFloNotify = 4, kFloAborted = 8 };

struct InputRec {
  uint8_t bandCount = 0;
  uint16_t index = 0;      // a PasteUp has one input per tile, up to 65535
  uint16_t sourceTag = 0;  // 0: not connected
  PEDef* source = nullptr;
  PEDef* owner = nullptr;
  InputRec* nextConsumer = nullptr;
  std::array<BandFormat, 3> format{};
};

// The parameters that a technique keeps for execution, one derived record per technique.
struct TechniqueBlock : Counted {
  virtual ~TechniqueBlock() = default;
};

// The private parameters of an element, one derived record per element type.
struct ElementPrivate : Counted {
  virtual ~ElementPrivate() = default;
};

// The two entries of an element type that run around an execution.
struct DefinitionVector {
  bool (*prepare)(FloDef& flo, PEDef& element) = nullptr;
  bool (*debrief)(FloDef& flo, PEDef& element, bool ok) = nullptr;
};

// The entries of an element's implementation, installed by its analysis. Each gives false after
// recording an error; activate gives true to stay ready.
struct ExecutionVector {
  bool (*create)(FloDef& flo, PEDef& element) = nullptr;
  bool (*initialize)(FloDef& flo, PEDef& element) = nullptr;
  bool (*activate)(FloDef& flo, PEDef& element) = nullptr;
  bool (*flush)(FloDef& flo, PEDef& element) = nullptr;
  void (*reset)(FloDef& flo, PEDef& element) = nullptr;
  void (*destroy)(FloDef& flo, PEDef& element) = nullptr;
};

struct PEDef : Counted {
  PEDef* chain = nullptr;  // the next import element, or for an export the previous export
  // The element as the client sent it, in the client's byte order.
  std::vector<uint8_t> raw;
  std::unique_ptr<ElementPrivate> privateBlock;
  std::unique_ptr<TechniqueBlock> techniqueBlock;
  const TechniqueRecord* technique = nullptr;
  uint16_t techniqueLength = 0;  // lenParams of the technique
  std::vector<InputRec> inputs;
  uint16_t phototag = 0;
  uint16_t type = 0;
  uint32_t flags = 0;
  bool listed = false;    // in the flo's element list
  bool prepared = false;  // its prepare entry ran in this execution, so its debrief must run
  std::array<uint8_t, 3> clientUnits{};
  const DefinitionVector* definition = nullptr;
  ExecutionVector execution;
  bool created = false;  // its create entry ran, so its destroy entry must run

  std::unique_ptr<PETex, ExecutionDeleter> context;

  // The output.
  InputRec* firstConsumer = nullptr;
  uint8_t exportPending = 0;
  uint8_t exportReady = 0;
  uint8_t bandCount = 0;
  std::array<BandFormat, 3> format{};
  // Export elements: the strips they keep, by band.
  std::array<std::deque<std::shared_ptr<StripRec>>, 3> outputStrips;

  bool Is(uint32_t flag) const { return (flags & flag) != 0; }
};

// The entries through which client data reaches a running photoflo's elements; installed by the
// execution framework when the photoflo starts. Each gives the scheduler's result.
struct DataInterface {
  bool (*input)(FloDef& flo, PEDef& element, uint8_t band, std::span<uint8_t> data, bool final) = nullptr;
  bool (*output)(FloDef& flo, PEDef& element, uint8_t band, uint32_t maxBytes, bool terminate) = nullptr;
  bool (*query)(FloDef& flo, ClientDataTags& tags) = nullptr;  // false after recording FloAlloc
};

// The photoflo's manager vector, installed by the element analysis: create makes the elements'
// execution contexts (after a modification), start initialises them and runs the scheduler, stop
// ends an execution and destroy frees the execution state.
struct FloManager {
  bool (*create)(FloDef& flo) = nullptr;
  bool (*start)(FloDef& flo) = nullptr;
  void (*stop)(FloDef& flo) = nullptr;
  void (*destroy)(FloDef& flo) = nullptr;
};

struct FloDef : Counted {
  FloDef();
  FloDef(const FloDef&) = delete;
  FloDef& operator=(const FloDef&) = delete;
  ~FloDef();

  CoreClient* owner = nullptr;    // events and errors go to it
  CoreClient* current = nullptr;  // whose request is being served
  std::vector<CoreClient*> awaiting;
  uint32_t id = 0;
  uint32_t nameSpace = 0;  // the photospace of an immediate photoflo, 0 for a stored one
  PhotospaceRec* space = nullptr;
  std::vector<PEDef*> list;                      // execution order: sources before consumers
  std::vector<std::unique_ptr<PEDef>> elements;  // by phototag - 1
  uint16_t count = 0;
  uint32_t flags = 0;
  EventRecord event;
  FloErrorRecord error;
  // While it runs: client bands that still expect or will still deliver data, and the times the
  // scheduler returned to wait for a client.
  uint32_t pendingImports = 0;
  uint32_t pendingExports = 0;
  uint32_t yieldCount = 0;
  const FloManager* manager = nullptr;
  DataInterface dataInterface;
  std::unique_ptr<FloTex, ExecutionDeleter> tex;

  bool Is(uint32_t flag) const { return (flags & flag) != 0; }
  bool Failed() const { return error.code != FloErrorCode::None; }
  PEDef* Element(uint32_t tag) const { return tag >= 1 && tag <= count ? elements[tag - 1].get() : nullptr; }
};

// Recorders: each overwrites an earlier recording and returns the flo.
FloDef& FloErrorAt(FloDef& flo, uint16_t phototag, uint16_t elementType, FloErrorCode code,
                   std::vector<Field> detail = {});
FloDef& FloError(FloDef& flo, const PEDef& element, FloErrorCode code);
FloDef& FloErrorValue(FloDef& flo, const PEDef& element, FloErrorCode code, uint32_t value);
FloDef& FloDomainError(FloDef& flo, const PEDef& element, uint16_t domainTag);
FloDef& FloOperatorError(FloDef& flo, const PEDef& element, uint8_t op);
FloDef& FloTechniqueError(FloDef& flo, const PEDef& element, uint16_t group, uint16_t number, uint16_t length);
FloDef& FloValueError(FloDef& flo, const PEDef& element, uint32_t value);

// Senders. All give Success, apart from SendFloError on a code that cannot be sent.
XStatus SendResourceError(CoreClient& client, XieError code, uint32_t id);
XStatus SendFloIDError(CoreClient& client, uint32_t nameSpace, uint32_t id);
XStatus SendFloError(CoreClient& client, FloDef& flo);
void XieSendEvent(FloDef& flo);

// Starts a photoflo, or finishes it at once when it cannot run.
XStatus ExecuteFlo(CoreClient& client, FloDef& flo);
void FloDone(FloDef& flo);
FloDef* LookupFlo(uint32_t nameSpace, uint32_t id);
// Ends an active photoflo as aborted, without event or error packet.
void AbortQuietly(FloDef& flo);
void DeletePhotoflo(FloDef* flo, uint32_t id);
void FreeFlo(FloDef* flo);

// The defined conversion of a real to an integer: truncation toward zero, saturating, 0 for NaN.
int64_t SaturatingInteger(long double value, int64_t lowest, int64_t highest);

long double DecodeXieFloat(uint32_t word);

}  // namespace xserver::xie
