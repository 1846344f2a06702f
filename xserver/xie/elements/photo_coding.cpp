// What the photo imports and exports share of their encodings: the consumers' wishes, the decode
// description of an encode technique, the comparison of two encodings, the events, and the
// implementations that hand encoded strips on without looking into them.
#include "xserver/xie/elements/photo_coding.h"

#include <algorithm>
#include <new>
#include <utility>

#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/photo_codecs.h"
#include "xserver/xie/flo/execution.h"
#include "xserver/xie/protocol/techniques.h"

namespace xserver::xie {
namespace {

// One bit a band, bits 0 to 2. Once a mask holds all three, no further consumer can add to it, and
// the search in WantedBands stops.
constexpr uint8_t kAllBands = 0x7;

// Collects over the list of consumers the bands that at least one takes as a stream, or as
// anything else when `stream` is false. A band of class None counts for neither. One consumer
// taking band 0 as bits and band 2 as a stream gives 1 for canonical lines and 4 for streams; two
// consumers that differ on a band put it into both masks.
uint8_t WantedBands(const PEDef& element, bool stream) {
  uint8_t wanted = 0;
  for (const InputRec* input = element.firstConsumer; input && wanted != kAllBands; input = input->nextConsumer)
    for (uint8_t b = 0; b < input->bandCount; ++b)
      if ((input->format[b].dataClass == DataClass::Stream) == stream && input->format[b].dataClass != DataClass::None)
        wanted |= static_cast<uint8_t>(1u << b);
  return wanted;
}

// One flag for each input band, set by ReleaseStream once the band's end has been dealt with, so
// that later activations don't announce it again.
struct StreamState : ElementState {
  std::array<bool, 3> ended{};
};

// The context has to exist before the state, because the context owns the state from the reset on.
bool CreateStream(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) StreamState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  return true;
}

// The import hands every strip of its input on to the consumers of the encoded stream.
bool InitializeImportStream(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<StreamState&>(*context.state);
  state.ended = {};
  ReceptorRec& receptor = context.receptors[0];
  if (!InitReceptors(flo, element, 0, 1)) return false;
  receptor.forward = WantedStreamBands(element);
  const PhotoCoding& coding = CodingOf(element);
  // Client data come in through the input, so only a photomap's stored strips have to be put into
  // the receptor here.
  if (!coding.stored) return true;
  for (uint8_t b = 0; b < receptor.input->bandCount; ++b)
    if (!ImportStrips(flo, context, receptor.band[b], coding.strips[b])) return false;
  // Its output bands keep the element runnable until the stored strips are handed on.
  return InitEmitter(flo, element, 0, -1);
}

bool ActivateImportStream(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<StreamState&>(*context.state);
  ReceptorRec& receptor = context.receptors[0];
  for (uint8_t b = 0; b < receptor.input->bandCount; ++b) {
    // Moving the position to the end of what has come lets ReleaseStream give up every strip at
    // once, without a byte being mapped or read.
    receptor.band[b].current = receptor.band[b].endOfData;
    ReleaseStream(flo, context, receptor.band[b], state.ended[b]);
  }
  for (BandRec& output : context.emitter)
    if (context.emitterMask & output.Bit()) DisableOutput(flo, context, output);
  return false;
}

// The entries of the two photo imports; a photomap's stored strips are the only difference.
bool InitializeImportClientPhotoStream(FloDef& flo, PEDef& element) { return InitializeImportStream(flo, element); }
bool InitializeImportPhotomapStream(FloDef& flo, PEDef& element) { return InitializeImportStream(flo, element); }
bool ActivateImportClientPhotoStream(FloDef& flo, PEDef& element) { return ActivateImportStream(flo, element); }
bool ActivateImportPhotomapStream(FloDef& flo, PEDef& element) { return ActivateImportStream(flo, element); }

// The export keeps the strips as they come, and ends each band with its input.
bool InitializeExportStream(FloDef& flo, PEDef& element) {
  auto& state = static_cast<StreamState&>(*ContextOf(element).state);
  state.ended = {};
  return InitReceptors(flo, element, 0, 1) && InitEmitter(flo, element, 0, -1);
}

// Gives each mapped piece of input to the output band of the same index, then closes the band if
// its input has ended. It returns false even after an error, which shows only in what the flo has
// recorded.
bool ActivateExportClientPhotoStream(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  ReceptorRec& receptor = context.receptors[0];
  // Taken before any strip is passed on, so that the events at the end cover only the bands that
  // became ready during this activation.
  const uint8_t readyBefore = element.exportReady;
  for (uint8_t b = 0; b < receptor.input->bandCount; ++b) {
    BandRec& band = receptor.band[b];
    BandRec& output = context.emitter[b];
    while (GetSourceLine(flo, context, band, 1, false)) {
      // A copy of the strip's record is passed on, so that clearing its final flag below leaves
      // the input's own strip as it was.
      StripRec rest = *band.strips[band.currentStrip];
      // A final strip ends the output only if the mapped piece reaches the end of the band's data.
      // With data up to 500, a piece mapped up to 300 goes on as not final.
      rest.final = rest.final && band.mappedEnd == band.endOfData;
      if (!PassStripToOutput(flo, context, output, rest)) return false;
      band.current = band.mappedEnd;
      ReleaseSourceLines(flo, context, band);
    }
    // Reached with the output still in the emitter mask when the input has ended but no final
    // strip has closed the output. An empty strip closes it: with 500 bytes of data it starts at
    // 500 and ends at 499.
    if (band.final && band.current >= band.endOfData && (context.emitterMask & output.Bit())) {
      StripRec end;
      end.format = *output.format;
      end.start = band.endOfData;
      end.end = end.start - 1;
      end.final = true;
      if (!PassStripToOutput(flo, context, output, end)) return false;
    }
    band.current = band.endOfData;
    ReleaseSourceLines(flo, context, band);
  }
  SendExportAvailable(flo, element, readyBefore);
  return false;
}

// ExportPhotomap: every strip passes straight into the kept lists.
bool InitializeExportPhotomapStream(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  // One bit for each input band: one band gives 1, three give 7.
  const auto bands = static_cast<uint8_t>((1u << element.inputs[0].bandCount) - 1);
  return InitReceptor(flo, element, context.receptors[0], 0, 1, 0, static_cast<uint8_t>(bands & kAllBands));
}

// No state is attached, since the photomap pass-through has no activation entry that would use
// one.
bool CreateStd(FloDef& flo, PEDef& element) { return MakePETex(flo, element, false, false); }

}  // namespace

void ReleaseStream(FloDef& flo, PETex& context, BandRec& band, bool& ended) {
  // Has to be read before the release, which may take the strips off the list. A final strip at
  // the back tells the consumers of the end by itself, and no empty one is needed.
  const bool finalQueued = !band.strips.empty() && band.strips.back()->final;
  ReleaseSourceLines(flo, context, band);
  if (!band.final || band.current < band.endOfData || ended) return;
  // Set before the forward mask is looked at, so that the end is settled once even when nobody
  // takes the stream.
  ended = true;
  if (!(band.receptor->forward & band.Bit()) || finalQueued) return;
  StripPtr end = MakeStrip(*band.format, band.endOfData, 0, 0);
  // There is no result to return, so callers learn of this failure only through the flo's recorded
  // error.
  if (!end) {
    FloError(flo, *context.element, FloErrorCode::Alloc);
    return;
  }
  end->final = true;
  ForwardStrip(flo, context, end);
}

// Writes the bytes at the output's current position and passes on the strips they filled.
bool EmitBytes(FloDef& flo, PETex& context, BandRec& output, std::span<const uint8_t> bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    // Asks for no more than a standard strip at a time, so that a long run of bytes is spread over
    // several strips.
    const auto count = static_cast<uint32_t>(std::min<size_t>(bytes.size() - at, kStandardStripSize));
    uint8_t* out = GetOutputSpace(flo, context, output, count, false);
    if (!out) return false;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), count, out);
    output.current += count;
    at += count;
    const StripRec& front = *output.strips.front();
    // The front strip is full when the position reaches the end of its buffer: one starting at
    // 4096 with 2048 bytes is passed on at 6144. The sum is made in 64 bits so that it can't wrap
    // for a start near the 32-bit limit.
    if (uint64_t{front.start} + front.BufferSize() <= output.current) FlushOutput(flo, context, output);
  }
  return true;
}

// The stream ends after its last byte. When its strips were all passed on, an empty final strip
// tells the consumers that it has ended.
bool EndStream(FloDef& flo, PETex& context, BandRec& output) {
  if (output.strips.empty()) {
    StripPtr end = MakeStrip(*output.format, output.current, 0, 0);
    if (!end) {
      FloError(flo, *context.element, FloErrorCode::Alloc);
      return false;
    }
    end->inList = true;
    output.strips.push_back(std::move(end));
  }
  StripRec& last = *output.strips.back();
  // A strip holding bytes is cut to what was written: start 100 and position 130 give end 129 and
  // length 30. An empty strip keeps the bounds it was made with, as `current - 1` would lie before
  // its start.
  if (output.current > last.start) {
    last.end = output.current - 1;
    last.length = output.current - last.start;
  }
  last.final = true;
  // The strip and the band are both marked as ended before the flush, so that the last strip goes
  // out with its final length and flag.
  output.endOfData = output.current;
  output.final = true;
  FlushOutput(flo, context, output);
  return true;
}

// The cast is unchecked: the element must have a private block, and it must be a PhotoCoding.
// GetImportEncoding, which may be given other elements, tests for this instead.
PhotoCoding& CodingOf(PEDef& element) { return static_cast<PhotoCoding&>(*element.privateBlock); }

uint8_t WantedCanonicalBands(const PEDef& element) { return WantedBands(element, false); }
uint8_t WantedStreamBands(const PEDef& element) { return WantedBands(element, true); }

// Technique 0 counts as no encoding. The pointer leads into the element's private block and is
// good only as long as that block and its encoding stay in place.
const Encoding* GetImportEncoding(const PEDef& element) {
  const auto type = static_cast<ElementType>(element.type);
  if (type != ElementType::ImportClientPhoto && type != ElementType::ImportPhotomap) return nullptr;
  const auto* coding = dynamic_cast<const PhotoCoding*>(element.privateBlock.get());
  return coding && coding->encoding.technique != 0 ? &coding->encoding : nullptr;
}

// Looks at the first input's formats only; an input with no bands gives true.
bool ImportedAsStreams(const PEDef& element) {
  const InputRec& input = element.inputs[0];
  return std::all_of(input.format.begin(), input.format.begin() + input.bandCount,
                     [](const BandFormat& format) { return format.dataClass == DataClass::Stream; });
}

// Takes decode numbers, yet AnalyzeEncodedExport passes an encode number. This relies on the coded
// techniques having the same number in both sets, as DecodeOfEncode does when it keeps the number.
// JpegLossless gives false.
bool IsCodedTechnique(uint16_t technique) {
  switch (static_cast<DecodeTechnique>(technique)) {
    case DecodeTechnique::G31D:
    case DecodeTechnique::G32D:
    case DecodeTechnique::G42D:
    case DecodeTechnique::JpegBaseline:
    case DecodeTechnique::Tiff2:
    case DecodeTechnique::TiffPackBits:
      return true;
    default:
      return false;
  }
}

// Keeps the technique number and rearranges the parameter bytes, after checking that there are
// enough of them. The vector may throw bad_alloc, which MakeDecodeParams turns into a flo error; a
// direct caller must handle it.
std::optional<Encoding> DecodeOfEncode(uint16_t technique, std::span<const uint8_t> e) {
  // The run decoder reverses the bits of its finished lines when this parameter is 0, so 1 leaves
  // the lines as the codec made them.
  constexpr uint8_t kNormal = 1;
  constexpr size_t kCodedBytes = 4, kSingleBytes = 8, kTripleBytes = 16, kSingleParams = 4, kTripleParams = 10;
  Encoding decode{technique, {}};
  switch (static_cast<EncodeTechnique>(technique)) {
    case EncodeTechnique::UncompressedSingle:
      if (e.size() < kSingleParams) return std::nullopt;
      decode.params.assign(kSingleBytes, 0);
      decode.params[0] = e[0];  // fillOrder
      decode.params[1] = e[1];  // pixelOrder
      decode.params[2] = e[2];  // pixelStride
      decode.params[4] = e[3];  // scanlinePad; the left pad stays 0
      return decode;
    case EncodeTechnique::UncompressedTriple:
      if (e.size() < kTripleParams) return std::nullopt;
      // The two layouts order the fields differently: encode bytes 0-2, 3, 4-6, 7, 8 and 9 go to
      // decode bytes 4-6, 7, 8-10, 3, 11 and 12. Bytes 0-2 and 13-15 aren't set and stay 0.
      decode.params.assign(kTripleBytes, 0);
      decode.params[3] = e[7];                                   // fillOrder
      std::copy_n(e.begin(), 3, decode.params.begin() + 4);      // pixelStride[3]
      decode.params[7] = e[3];                                   // pixelOrder
      std::copy_n(e.begin() + 4, 3, decode.params.begin() + 8);  // scanlinePad[3]
      decode.params[11] = e[8];                                  // bandOrder
      decode.params[12] = e[9];                                  // interleave
      return decode;
    case EncodeTechnique::G31D:
    case EncodeTechnique::G32D:
      if (e.size() < 3) return std::nullopt;
      // Encode byte 1 has no place in the decode description and is dropped, which is why three
      // bytes are required although two are copied.
      decode.params = {e[0], kNormal, e[2], 0};  // encodedOrder, normal, radiometric
      return decode;
    case EncodeTechnique::G42D:
    case EncodeTechnique::Tiff2:
      if (e.size() < 2) return std::nullopt;
      decode.params = {e[0], kNormal, e[1], 0};
      return decode;
    case EncodeTechnique::JpegBaseline: {
      if (e.size() < 2) return std::nullopt;
      constexpr uint8_t kBandByPixel = 1;
      // Upsampling follows from the interleave: encode bytes 1, 2 become 1, 2, 1, 0, while 2, 2
      // become 2, 2, 0, 0.
      decode.params = {e[0], e[1], static_cast<uint8_t>(e[0] == kBandByPixel), 0};  // interleave, bandOrder, upSample
      return decode;
    }
    case EncodeTechnique::TiffPackBits:
      if (e.empty()) return std::nullopt;
      decode.params.assign(kCodedBytes, 0);
      decode.params[0] = e[0];
      decode.params[1] = kNormal;
      return decode;
    case EncodeTechnique::JpegLossless:
      break;  // no encoder of this server produces it
  }
  return std::nullopt;
}

// `decode` is written only on success; after either error it still holds what it held before.
bool MakeDecodeParams(FloDef& flo, PEDef& element, uint16_t technique, std::span<const uint8_t> params,
                      Encoding& decode) {
  try {
    std::optional<Encoding> made = DecodeOfEncode(technique, params);
    if (!made) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
    decode = std::move(*made);
  } catch (const std::bad_alloc&) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  return true;
}

// Compares only the leading bytes that carry parameters, so differing padding behind them doesn't
// make two encodings differ. An unlisted technique leaves the count at 0 and never matches, not
// even itself.
bool SameEncoding(const Encoding& a, const Encoding& b) {
  if (a.technique != b.technique) return false;
  size_t compared = 0;
  switch (static_cast<DecodeTechnique>(a.technique)) {
    case DecodeTechnique::UncompressedSingle:
      // Bytes 0 to 4, the last being the scanline pad.
      compared = 5;
      break;
    case DecodeTechnique::UncompressedTriple:
      // Bytes 0 to 12, the last being the interleave; the three bytes that fill up the 16 are left
      // out.
      compared = 13;
      break;
    case DecodeTechnique::G31D:
    case DecodeTechnique::G32D:
    case DecodeTechnique::G42D:
    case DecodeTechnique::Tiff2:
    case DecodeTechnique::JpegBaseline:
    case DecodeTechnique::JpegLossless:
      compared = 3;
      break;
    case DecodeTechnique::TiffPackBits:
      compared = 2;
      break;
  }
  // Parameters too short for the technique count as different even if both sides are equal, which
  // also keeps the comparison below within both vectors.
  if (compared == 0 || a.params.size() < compared || b.params.size() < compared) return false;
  return std::equal(a.params.begin(), a.params.begin() + static_cast<std::ptrdiff_t>(compared), b.params.begin());
}

void SendDecodeNotify(FloDef& flo, PEDef& element, uint8_t band, uint16_t technique, uint32_t width, uint32_t height,
                      bool aborted) {
  // Each pair is a value and its size in bytes, in the order of the event. The single zero byte
  // after the aborted flag brings the fields before it to 8 bytes, so that width and height start
  // on a multiple of 4.
  flo.event = {XieEvent::DecodeNotify,
               band,
               {{element.phototag, 2},
                {element.type, 2},
                {technique, 2},
                {aborted ? 1u : 0u, 1},
                {0, 1},
                {width, 4},
                {height, 4}}};
  XieSendEvent(flo);
}

void SendExportAvailable(FloDef& flo, PEDef& element, uint8_t readyBefore, uint8_t bands) {
  const auto notify = static_cast<ExportNotify>(CodingOf(element).notify);
  if (notify != ExportNotify::FirstData && notify != ExportNotify::NewData) return;
  for (uint8_t b = 0; b < element.bandCount; ++b) {
    const uint8_t bit = static_cast<uint8_t>(1u << b);
    // Only bands that are asked for, ready now and not ready before get an event: ready before 1
    // and now 3 reports band 1 alone.
    if (!(bands & bit) || !(element.exportReady & bit) || (readyBefore & bit)) continue;
    // The first kept strip starting at 0 means that the beginning of the band is still there.
    // FirstData reports only then, NewData each time the band becomes ready again.
    const bool untouched = !element.outputStrips[b].empty() && element.outputStrips[b].front()->start == 0;
    if (notify == ExportNotify::FirstData && !untouched) continue;
    flo.event = {XieEvent::ExportAvailable, b, {{element.phototag, 2}, {element.type, 2}, {0, 4}}};
    XieSendEvent(flo);
  }
}

DecodeChoice AnalyzeEncodedImport(FloDef& flo, PEDef& element) {
  // Tested before the technique, so that uncompressed data wanted only as a stream are passed on
  // unopened too. An element without consumers also comes here.
  if (WantedCanonicalBands(element) == 0) {
    if (element.type == static_cast<uint16_t>(ElementType::ImportClientPhoto))
      element.execution = {CreateStream, InitializeImportClientPhotoStream, ActivateImportClientPhotoStream,
                           nullptr,      ResetReceptorsAndEmitter,          nullptr};
    else
      element.execution = {CreateStream, InitializeImportPhotomapStream, ActivateImportPhotomapStream,
                           nullptr,      ResetReceptorsAndEmitter,       nullptr};
    return DecodeChoice::Installed;
  }
  const uint16_t technique = CodingOf(element).encoding.technique;
  if (!IsCodedTechnique(technique)) return DecodeChoice::Uncompressed;
  return InstallDecoder(flo, element) ? DecodeChoice::Installed : DecodeChoice::Failed;
}

EncodeChoice AnalyzeEncodedExport(FloDef& flo, PEDef& element) {
  // `passThrough` must have been decided before this call, as it overrides the technique. The
  // photomap variant has no activation entry, because its strips go straight from the receptor to
  // the kept lists.
  if (CodingOf(element).passThrough) {
    if (element.Is(kClientExport))
      element.execution = {CreateStream, InitializeExportStream,   ActivateExportClientPhotoStream,
                           nullptr,      ResetReceptorsAndEmitter, nullptr};
    else
      element.execution = {CreateStd, InitializeExportPhotomapStream, nullptr,
                           nullptr,   ResetReceptorsAndEmitter,       nullptr};
    return EncodeChoice::Installed;
  }
  // An export without a technique is left to the caller like an uncompressed one, and no error is
  // recorded.
  if (!element.technique || !IsCodedTechnique(element.technique->number)) return EncodeChoice::Uncompressed;
  return InstallEncoder(flo, element) ? EncodeChoice::Installed : EncodeChoice::Failed;
}

}  // namespace xserver::xie
