// Encoded photos in the photo imports and exports: what the elements keep of their encoding, the
// decoding implementations that turn encoded strips into canonical lines, the encoding
// implementations that turn canonical lines into encoded strips, and the pass-through of data
// that already is in the encoding asked for.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "xserver/xie/flo/execution.h"
#include "xserver/xie/flo/strip.h"
#include "xserver/xie/protocol/photoflo.h"

namespace xserver::xie {

// A decode technique and its parameters, in the server's byte order and the layout of the
// technique's parameters.
struct Encoding {
  uint16_t technique = 0;
  std::vector<uint8_t> params;
};

// The part of the private block that ImportClientPhoto, ImportPhotomap, ExportClientPhoto and
// ExportPhotomap share.
struct PhotoCoding : ElementPrivate {
  // Imports: 0 or not 0 (DecodeNotify); client exports: the ExportNotify value.
  uint8_t notify = 0;
  // Imports: how the data arrive. ExportPhotomap: how the stored data are to be read again.
  Encoding encoding;
  // ImportPhotomap: its records of the photomap's strips, made at prepare.
  bool stored = false;
  std::array<StripList, 3> strips;
  // Exports: the data arrive encoded as asked and are kept as they are.
  bool passThrough = false;
};

PhotoCoding& CodingOf(PEDef& element);

// The output bands for which a consumer wants canonical lines, and those for which one wants
// the encoded stream.
uint8_t WantedCanonicalBands(const PEDef& element);
uint8_t WantedStreamBands(const PEDef& element);

// The encoding of an import element's data; nothing for other elements.
const Encoding* GetImportEncoding(const PEDef& element);

// Whether every band of an import's data arrives as an encoded stream: a photomap may hold canonical lines, in
// some bands or all, which are no encoded data.
bool ImportedAsStreams(const PEDef& element);

// The decode description of data encoded by an encode technique with those parameters (server
// order); nothing for a technique that has none.
std::optional<Encoding> DecodeOfEncode(uint16_t technique, std::span<const uint8_t> params);

// `DecodeOfEncode` for an export element: false after recording FloImplementation for a technique
// without a decode description, or FloAlloc when memory runs out.
bool MakeDecodeParams(FloDef& flo, PEDef& element, uint16_t technique, std::span<const uint8_t> params,
                      Encoding& decode);

// Whether the two describe the same encoded data.
bool SameEncoding(const Encoding& a, const Encoding& b);

// Whether the technique is one of the encoded (not uncompressed) ones.
bool IsCodedTechnique(uint16_t technique);

// Writes the bytes at an output stream's current position, passing on the strips they fill.
bool EmitBytes(FloDef& flo, PETex& context, BandRec& output, std::span<const uint8_t> bytes);
// Ends an output stream after its last byte; its consumers learn of the end also when every
// strip has been passed on already.
bool EndStream(FloDef& flo, PETex& context, BandRec& output);

void SendDecodeNotify(FloDef& flo, PEDef& element, uint8_t band, uint16_t technique, uint32_t width, uint32_t height,
                      bool aborted);
// ExportClientPhoto: ExportAvailable for those of `bands` that became ready since `readyBefore`.
inline constexpr uint8_t kEveryBand = 0x7;
void SendExportAvailable(FloDef& flo, PEDef& element, uint8_t readyBefore, uint8_t bands = kEveryBand);

// Releases an encoded input band up to its current position; its strips go on to the
// consumers of the stream when the band is in the forward mask. Once the band has ended and all
// of it is released, those
// consumers are told so (`ended` records it), also when its last data carried no bytes.
void ReleaseStream(FloDef& flo, PETex& context, BandRec& band, bool& ended);

// Analysis of the imports: the stream implementation when no consumer wants canonical lines,
// else the decoder of a coded technique. Uncompressed data for consumers of canonical lines is
// the caller's.
enum class DecodeChoice { Installed, Uncompressed, Failed };
DecodeChoice AnalyzeEncodedImport(FloDef& flo, PEDef& element);

// Analysis of the exports: pass-through, or the encoder of a coded technique. Uncompressed
// techniques are the caller's.
enum class EncodeChoice { Installed, Uncompressed, Failed };
EncodeChoice AnalyzeEncodedExport(FloDef& flo, PEDef& element);

// The implementations of the uncompressed techniques, for the photo imports and exports alike:
// an import unpacks the data that its decode description gives the layout of (a photomap's
// stored description for ImportPhotomap), an export packs by its encode technique.
bool InstallUncompressedDecoder(FloDef& flo, PEDef& element);
bool InstallUncompressedEncoder(FloDef& flo, PEDef& element);

}  // namespace xserver::xie
