// The decoding implementations of ImportClientPhoto and ImportPhotomap: the encoded strips of the
// element's input go to a run-length or JPEG decoder one at a time, as the decoder asks for them,
// and the lines it finishes are written into the output bands. A decoder keeps its state between
// activations, so that an image may arrive in pieces of any size.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "xserver/codecs/bit_order.h"
#include "xserver/codecs/jpeg/jpeg_decoder.h"
#include "xserver/codecs/runs/run_codec.h"
#include "xserver/codecs/runs/run_decoding.h"
#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/photo_codecs.h"
#include "xserver/xie/elements/photo_coding.h"
#include "xserver/xie/protocol/techniques.h"

namespace xserver::xie {
namespace {

using codecs::RunCoding;

constexpr uint8_t kLSFirst = 1;
constexpr uint8_t kMSFirst = 2;

// The parameter bytes of a decode technique, as many as it has; missing ones read as 0.
uint8_t Param(const Encoding& encoding, size_t index) {
  return index < encoding.params.size() ? encoding.params[index] : 0;
}

void DrainInput(FloDef& flo, PETex& context, BandRec& source, bool& ended) {
  source.current = source.endOfData;
  ReleaseStream(flo, context, source, ended);
}

// Receptors and emitter, with a photomap's strips in the receptor; the emitter's line map covers
// an output strip.
bool InitializeDecodeBands(FloDef& flo, PEDef& element, uint32_t linesPerStrip) {
  PETex& context = ContextOf(element);
  ReceptorRec& receptor = context.receptors[0];
  if (!InitReceptors(flo, element, 0, 1)) return false;
  receptor.forward = WantedStreamBands(element);
  const PhotoCoding& coding = CodingOf(element);
  if (coding.stored)
    for (uint8_t b = 0; b < receptor.input->bandCount; ++b)
      if (!ImportStrips(flo, context, receptor.band[b], coding.strips[b])) return false;
  return InitEmitter(flo, element, linesPerStrip, -1);
}

// The run-length codings: one band of encoded bytes into one bit band. The codec's record keeps
// where it stands between activations; the strip it reads is held until the codec has used it up,
// and the lines it decodes are written straight into the output strip through the line map.

struct RunDecodeState : ElementState {
  codecs::RunDecodeRec rec;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t linesPerStrip = 1;
  bool codeLsFirst = false;    // encodedOrder LSFirst: the strips' bits are reversed for the codec
  bool pixelsLsFirst = false;  // normal 0: the decoded lines' bits are reversed
  bool whiteIsOne = false;
  bool held = false;          // a strip has been handed to the codec and is not used up yet
  uint32_t heldEnd = 0;       // the input's position after the bytes handed over
  bool inReversal = false;    // the codec reads the reversal buffer
  base::ByteVector reversal;  // a reversed copy of a strip that is not the element's alone
  bool ended = false;         // the input's end was passed on
  bool done = false;
};

RunCoding CodingOfTechnique(uint16_t technique) {
  switch (static_cast<DecodeTechnique>(technique)) {
    case DecodeTechnique::G31D:
      return RunCoding::G31D;
    case DecodeTechnique::G32D:
      return RunCoding::G32D;
    case DecodeTechnique::Tiff2:
      return RunCoding::Tiff2;
    case DecodeTechnique::TiffPackBits:
      return RunCoding::PackBits;
    default:
      return RunCoding::G42D;
  }
}

bool CreateRunDecode(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) RunDecodeState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  return true;
}

// Receptors and emitter; the emitter's line map covers an output strip.
bool InitializeRunDecodeBands(FloDef& flo, PEDef& element, const RunDecodeState& state) {
  PETex& context = ContextOf(element);
  ReceptorRec& receptor = context.receptors[0];
  if (!InitReceptors(flo, element, 0, 1)) return false;
  receptor.forward = WantedStreamBands(element);
  const PhotoCoding& coding = CodingOf(element);
  if (coding.stored && !ImportStrips(flo, context, receptor.band[0], coding.strips[0])) return false;
  return InitEmitter(flo, element, state.linesPerStrip, -1);
}

bool InitializeRunDecode(FloDef& flo, PEDef& element) {
  auto& state = static_cast<RunDecodeState&>(*ContextOf(element).state);
  const Encoding& encoding = CodingOf(element).encoding;
  codecs::RunFormat format;
  format.coding = CodingOfTechnique(encoding.technique);
  // PackBits codes the bits of the canonical line, whatever its class.
  const BandFormat& band = element.format[0];
  state.width = band.width;
  state.height = band.height;
  format.width = format.coding == RunCoding::PackBits
                     ? static_cast<uint32_t>(std::min<uint64_t>(uint64_t{band.width} * band.stride, band.pitch))
                     : band.width;
  // As many as an output strip of the standard size holds.
  const uint32_t linePitch = std::max<uint32_t>(band.pitch / 8, 1);
  state.linesPerStrip = std::max<uint32_t>(kStandardStripSize / linePitch, 1);
  state.codeLsFirst = Param(encoding, 0) == kLSFirst;
  state.pixelsLsFirst = Param(encoding, 1) == 0;
  constexpr size_t kRadiometric = 2;
  state.whiteIsOne = format.coding != RunCoding::PackBits && Param(encoding, kRadiometric) != 0;
  format.whiteIsOne = state.whiteIsOne;
  state.held = state.ended = state.done = false;
  try {
    codecs::StartRunDecode(state.rec, format);
  } catch (const std::bad_alloc&) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  return InitializeRunDecodeBands(flo, element, state);
}

// ImportClientPhoto's entry, and ImportPhotomap's, which takes the photomap's stored strips.
bool InitializeRunDecodeClient(FloDef& flo, PEDef& element) { return InitializeRunDecode(flo, element); }
bool InitializeRunDecodePhotomap(FloDef& flo, PEDef& element) { return InitializeRunDecode(flo, element); }

void DestroyRunDecode(FloDef&, PEDef& element) {
  if (element.context) element.context->state.reset();
}

// A few missing lines at the end are made white.
bool FillMissingLines(FloDef& flo, PETex& context, BandRec& output, const RunDecodeState& state) {
  const uint32_t width = state.rec.width;
  const size_t bytes = (size_t{width} + 7) / 8;
  while (output.current < output.format->height) {
    uint8_t* line = GetOutputLine(flo, context, output, false);
    if (!line) return false;
    std::memset(line, state.whiteIsOne ? 0xFF : 0, bytes);
    if (width % 8) line[bytes - 1] &= static_cast<uint8_t>(0xFF << (8 - width % 8));
    ++output.current;
  }
  return true;
}

// The codec stopped for good: the image ends, complete or failed.
bool EndRunImage(FloDef& flo, PEDef& element, BandRec& output, RunDecodeState& state) {
  const uint32_t made = output.current;
  const codecs::RunImageEnd end = codecs::EndRunImage(made, state.height, state.rec.error);
  const PhotoCoding& coding = CodingOf(element);
  // Run-coded data from a photomap raise no DecodeNotify, only client data do.
  const bool notify = coding.notify && element.Is(kClientImport);
  if (notify && (made != state.height || state.rec.width != state.width))
    SendDecodeNotify(flo, element, 0, coding.encoding.technique, state.rec.width, made, end.failed);
  if (end.failed) {
    FloValueError(flo, element, end.failureValue);
    return false;
  }
  state.done = true;
  return FillMissingLines(flo, ContextOf(element), output, state);
}

// Hands the input's current strip to the codec, its bits reversed first when the technique asks
// for it: in place when the strip is the element's alone and goes to nobody else, else in a copy.
// False when no strip has come.
bool HandOverInputStrip(FloDef& flo, PETex& context, BandRec& source, RunDecodeState& state) {
  uint8_t* data = GetSourceLine(flo, context, source, 1, false);
  if (!data) return false;
  const uint32_t count = source.mappedEnd - source.current;
  const StripRec& strip = *source.strips[source.currentStrip];
  const bool final = source.final && source.mappedEnd >= source.endOfData;
  std::span<uint8_t> bytes{data, count};
  state.inReversal = state.codeLsFirst && (!CanWriteInPlace(strip) || (source.receptor->forward & source.Bit()));
  if (state.inReversal) {
    state.reversal.assign(bytes.begin(), bytes.end());
    bytes = state.reversal;
  }
  if (state.codeLsFirst) codecs::ReverseBits(bytes);
  codecs::HandOverStrip(state.rec, bytes, final);
  state.held = true;
  state.heldEnd = source.current + count;
  return true;
}

// The codec has used up its strip: the strip is released, and the next is handed over when it is
// there. False when the element must wait for it.
bool NextInputStrip(FloDef& flo, PEDef& element, BandRec& source, RunDecodeState& state) {
  PETex& context = ContextOf(element);
  if (state.rec.stripState != codecs::StripState::UsedUp) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  if (state.held) {
    state.held = false;
    source.current = state.heldEnd;
    ReleaseStream(flo, context, source, state.ended);
  }
  if (state.rec.finalStrip) {
    codecs::EndStrips(state.rec);
    return true;
  }
  if (HandOverInputStrip(flo, context, source, state)) return true;
  if (!source.final || flo.Failed()) return false;
  // The band ended after its last strip.
  codecs::EndStrips(state.rec);
  return true;
}

void ResetRunDecode(FloDef& flo, PEDef& element) {
  ResetReceptorsAndEmitter(flo, element);
  if (auto* state = static_cast<RunDecodeState*>(ContextOf(element).state.get())) {
    state->rec = {};
    state->reversal = {};
  }
}

bool ActivateRunDecode(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<RunDecodeState&>(*context.state);
  BandRec& source = context.receptors[0].band[0];
  BandRec& output = context.emitter[0];
  const size_t lineBytes = (size_t{state.rec.width} + 7) / 8;
  bool waitingForInput = false;
  // Client data move into buffers of their own when the request that carried them ends: the codec
  // follows the strip that it holds there.
  if (state.held && !state.inReversal) {
    if (uint8_t* data = GetSourceLine(flo, context, source, 1, false)) state.rec.strip = data;
  }
  const bool wantsStrip = state.rec.stripState == codecs::StripState::None || state.rec.needsStrip;
  if (!state.done && !state.held && wantsStrip && !HandOverInputStrip(flo, context, source, state)) {
    if (flo.Failed()) return false;
    if (!source.final) {
      SetThreshold(source, source.available + 1);
      return false;
    }
    // The band ended without another strip.
    if (state.rec.stripState == codecs::StripState::None)
      codecs::HandOverStrip(state.rec, {}, true);
    else
      codecs::EndStrips(state.rec);
  }
  while (!state.done && (context.emitterMask & output.Bit())) {
    if (output.current >= state.height) {
      state.done = true;
      break;
    }
    if (!GetOutputLine(flo, context, output, true)) return !flo.Failed();  // a consumer runs first
    const StripRec& strip = *output.strips[output.currentStrip];
    const auto wanted = static_cast<uint32_t>(
        std::min<uint64_t>(std::min(strip.end + 1, state.height) - output.current, output.lineMap.size()));
    if (!MapLines(flo, context, output, 0, output.current, wanted, false)) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
    state.rec.linesWanted = wanted;
    state.rec.lines = output.lineMap.data();
    const int finished = state.rec.decode(state.rec);
    if (finished > 0) {
      if (state.pixelsLsFirst)
        for (int i = 0; i < finished; ++i) codecs::ReverseBits({output.lineMap[i], lineBytes});
      output.current += static_cast<uint32_t>(finished);
    }
    if (finished < 0 || state.rec.error != codecs::RunError::None) {
      if (!EndRunImage(flo, element, output, state)) return false;
    } else if (state.rec.needsStrip && !NextInputStrip(flo, element, source, state)) {
      waitingForInput = !flo.Failed();
      break;
    }
  }
  if (flo.Failed()) return false;
  if (state.done || !(context.emitterMask & output.Bit())) {
    if (context.emitterMask & output.Bit()) FlushOutput(flo, context, output);
    state.held = false;
    DrainInput(flo, context, source, state.ended);
    return false;
  }
  // An element that waits for its next strip runs again only when more data have come.
  SetThreshold(source, waitingForInput ? source.available + 1 : 1);
  return false;
}

// JPEG: one decoder a stream. A single band, three bands interleaved in one stream, or three
// streams of one band each. Each stream's record keeps the strip it reads, which stays held until
// the decoder has moved all of it into its window and asks for the next.

struct JpegStream {
  codecs::JpegDecodeRec rec;
  uint8_t input = 0;
  std::array<uint8_t, 3> output{};  // the output band of each plane
  uint8_t planes = 1;
  bool checked = false;  // the decoded size and component count fit the element's bands
  bool held = false;
  uint32_t heldEnd = 0;  // the input's position after the bytes handed over
  bool ended = false;
  bool rowsPending = false;
  std::array<uint32_t, 3> copied{};  // rows of the pending delivery copied, by plane
  bool done = false;
};

enum class PhotoDataClass : uint8_t { SingleBand = 1, TripleBand = 2 };

struct JpegDecodeState;
// The decode entry, chosen at initialize: band by band when the input has as many bands as the
// output, or one interleaved band into three. Both decode their streams alike.
using JpegDecodeEntry = bool (*)(FloDef& flo, PEDef& element, JpegDecodeState& state);

struct JpegDecodeState : ElementState {
  JpegDecodeEntry decode = nullptr;
  PhotoDataClass dataClass = PhotoDataClass::SingleBand;
  bool interleaved = false;
  uint8_t inputBands = 1;
  uint8_t outputBands = 1;
  bool bandOrderMSFirst = false;  // the first component goes to the last band
  bool notify = false;
  std::array<JpegStream, 3> streams;  // one a input band
};

bool CreateJpegDecode(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) JpegDecodeState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  return true;
}

bool DecodeJpegBands(FloDef& flo, PEDef& element, JpegDecodeState& state);
bool DecodeInterleavedJpeg(FloDef& flo, PEDef& element, JpegDecodeState& state);

bool InitializeJpegDecode(FloDef& flo, PEDef& element) {
  auto& state = static_cast<JpegDecodeState&>(*ContextOf(element).state);
  const PhotoCoding& coding = CodingOf(element);
  const Encoding& encoding = coding.encoding;
  constexpr size_t kBandOrder = 1, kUpSample = 2;
  state.dataClass = element.bandCount == 3 ? PhotoDataClass::TripleBand : PhotoDataClass::SingleBand;
  state.inputBands = element.inputs[0].bandCount;
  state.outputBands = element.bandCount;
  state.interleaved = state.inputBands != state.outputBands;
  state.decode = state.interleaved ? DecodeInterleavedJpeg : DecodeJpegBands;
  state.bandOrderMSFirst = state.dataClass == PhotoDataClass::TripleBand && Param(encoding, kBandOrder) == kMSFirst;
  state.notify = coding.notify != 0;
  const bool upsample = Param(encoding, kUpSample) != 0;
  const auto bandOf = [&](int k) { return static_cast<uint8_t>(state.bandOrderMSFirst ? 2 - k : k); };
  for (uint8_t i = 0; i < 3; ++i) {
    JpegStream& stream = state.streams[i];
    stream = {};
    if (i >= state.inputBands) continue;
    stream.input = i;
    if (state.interleaved) {
      stream.planes = 3;
      for (int p = 0; p < 3; ++p) stream.output[p] = bandOf(p);
    } else {
      stream.output[0] = bandOf(i);
    }
    try {
      codecs::JpegStartDecoder(stream.rec, upsample);
    } catch (const std::bad_alloc&) {
      FloError(flo, element, FloErrorCode::Alloc);
      return false;
    }
  }
  // As many lines as an output strip of the standard size holds, of the narrowest band.
  uint32_t linesPerStrip = 1;
  for (uint8_t b = 0; b < element.bandCount; ++b) {
    const uint32_t linePitch = std::max<uint32_t>(element.format[b].pitch / 8, 1);
    linesPerStrip = std::max(linesPerStrip, kStandardStripSize / linePitch);
  }
  return InitializeDecodeBands(flo, element, linesPerStrip);
}

bool InitializeJpegDecodeClient(FloDef& flo, PEDef& element) { return InitializeJpegDecode(flo, element); }
bool InitializeJpegDecodePhotomap(FloDef& flo, PEDef& element) { return InitializeJpegDecode(flo, element); }

void DestroyJpegDecode(FloDef&, PEDef& element) {
  if (element.context) element.context->state.reset();
}

// Every plane must be of the size of the band that it fills.
bool PlanesFit(const PETex& context, const JpegStream& stream) {
  const auto planes = codecs::JpegPlanes(stream.rec);
  if (planes.size() != stream.planes) return false;
  for (uint8_t p = 0; p < stream.planes; ++p) {
    const BandFormat& band = *context.emitter[stream.output[p]].format;
    if (planes[p].width != band.width || planes[p].height != band.height) return false;
  }
  return true;
}

// Copies the rows of the last delivery through the line map, as many at a time as the output strip
// has room for, and passes on every strip it fills. False, with the rows still pending, when a
// consumer is to run first, or after an error.
bool CopyRows(FloDef& flo, PETex& context, JpegStream& stream) {
  const auto planes = codecs::JpegPlanes(stream.rec);
  for (uint8_t p = 0; p < stream.planes; ++p) {
    const codecs::JpegPlane& plane = planes[p];
    BandRec& output = context.emitter[stream.output[p]];
    while (stream.copied[p] < plane.rowCount) {
      if (!(context.emitterMask & output.Bit())) {
        stream.copied[p] = plane.rowCount;
        break;
      }
      output.current = plane.firstRow + stream.copied[p];
      // Only the first band waits for its consumers; the others follow it.
      if (!GetOutputLine(flo, context, output, p == 0)) {
        if (p != 0 && !flo.Failed()) FloError(flo, *context.element, FloErrorCode::Implementation);
        return false;
      }
      const StripRec& strip = *output.strips[output.currentStrip];
      const uint32_t first = output.current;
      const uint32_t count = std::min(
          {plane.rowCount - stream.copied[p], strip.end + 1 - first, static_cast<uint32_t>(output.lineMap.size())});
      if (!MapLines(flo, context, output, 0, first, count, false)) {
        if (!flo.Failed()) FloError(flo, *context.element, FloErrorCode::Implementation);
        return false;
      }
      for (uint32_t i = 0; i < count; ++i) {
        const base::ByteSpan row = plane.Row(stream.copied[p] + i);
        std::copy(row.begin(), row.end(), output.lineMap[i]);
      }
      output.current = first + count;
      stream.copied[p] += count;
      // A consumer that the full strip of a single band made ready runs before more rows are made;
      // the bands of a triple image go on.
      const bool consumerReady = output.current > strip.end && FlushOutput(flo, context, output);
      if (flo.Failed() || (consumerReady && context.element->bandCount == 1)) return false;
    }
  }
  stream.rec.rowsCopied = stream.copied[0];
  stream.rowsPending = false;
  return true;
}

// The decoder asks for data: the strip it has moved into its window is released, and the next is
// handed over. False when there is none yet, or after recording an error.
bool HandOverNextJpegStrip(FloDef& flo, PETex& context, BandRec& source, JpegStream& stream) {
  codecs::JpegDecodeRec& rec = stream.rec;
  if (rec.endOfInput) {
    FloError(flo, *context.element, FloErrorCode::Implementation);
    return false;
  }
  if (stream.held) {
    stream.held = false;
    source.current = stream.heldEnd;
    ReleaseStream(flo, context, source, stream.ended);
  }
  if (const uint8_t* data = GetSourceLine(flo, context, source, 1, false)) {
    const uint32_t count = source.mappedEnd - source.current;
    const bool final = source.final && source.mappedEnd >= source.endOfData;
    codecs::JpegHandOverStrip(rec, {data, count}, final);
    stream.held = true;
    stream.heldEnd = source.current + count;
    return true;
  }
  if (!source.final || flo.Failed()) return false;
  // The band ended after its last strip.
  codecs::JpegHandOverStrip(rec, {}, true);
  return true;
}

// The stream's first output band is final and has all its lines: the rest of the stream is let go
// undecoded.
bool StreamOutputEnded(const PETex& context, const JpegStream& stream) {
  const BandRec& first = context.emitter[stream.output[0]];
  return first.final && first.current >= first.format->height;
}

// Decodes one stream as far as its data go; false when it must wait or after an error.
bool DecodeStream(FloDef& flo, PEDef& element, JpegStream& stream) {
  PETex& context = ContextOf(element);
  BandRec& source = context.receptors[0].band[stream.input];
  codecs::JpegDecodeRec& rec = stream.rec;
  // Client data move into buffers of their own when the request that carried them ends: the
  // decoder follows the strip that it holds there.
  if (stream.held) {
    if (const uint8_t* data = GetSourceLine(flo, context, source, 1, false)) rec.stripData = data;
  }
  while (!stream.done) {
    if (stream.rowsPending) {
      if (!CopyRows(flo, context, stream)) return false;
      continue;
    }
    if (StreamOutputEnded(context, stream)) {
      stream.done = true;
      break;
    }
    if (rec.state == codecs::JpegDecodeState::Done) {
      stream.done = true;
      break;
    }
    if (rec.needsData) {
      if (!HandOverNextJpegStrip(flo, context, source, stream)) return false;
      continue;
    }
    const int rows = codecs::JpegDecode(rec);
    if (rows < 0) {
      BandRec& first = context.emitter[stream.output[0]];
      const auto& state = static_cast<const JpegDecodeState&>(*context.state);
      if (state.notify)
        SendDecodeNotify(flo, element, first.band, CodingOf(element).encoding.technique, first.format->width,
                         first.current, true);
      FloValueError(flo, element, first.format->height);
      return false;
    }
    if (!stream.checked && codecs::JpegHeadersRead(rec)) {
      if (!PlanesFit(context, stream)) {
        FloError(flo, element, FloErrorCode::Implementation);
        return false;
      }
      stream.checked = true;
    }
    if (rows > 0) {
      stream.rowsPending = true;
      stream.copied = {};
      rec.nextRow += static_cast<uint32_t>(rows);
    }
  }
  for (uint8_t p = 0; p < stream.planes; ++p) {
    BandRec& output = context.emitter[stream.output[p]];
    if (context.emitterMask & output.Bit()) FlushOutput(flo, context, output);
  }
  stream.held = false;
  DrainInput(flo, context, source, stream.ended);
  return true;
}

// Runs again at once only when an output band could not take rows before its consumers ran.
bool DecodeJpegStreams(FloDef& flo, PEDef& element, JpegDecodeState& state) {
  bool again = false;
  for (uint8_t i = 0; i < state.inputBands; ++i) {
    JpegStream& stream = state.streams[i];
    if (DecodeStream(flo, element, stream)) continue;
    if (flo.Failed()) return false;
    again = again || stream.rowsPending;
  }
  return again;
}

// A single band, or three bands each in its own stream: input band i into output band i (2 - i
// with the band order MSFirst).
bool DecodeJpegBands(FloDef& flo, PEDef& element, JpegDecodeState& state) {
  return DecodeJpegStreams(flo, element, state);
}

// One stream of three interleaved components into the three output bands.
bool DecodeInterleavedJpeg(FloDef& flo, PEDef& element, JpegDecodeState& state) {
  return DecodeJpegStreams(flo, element, state);
}

bool ActivateJpegDecode(FloDef& flo, PEDef& element) {
  auto& state = static_cast<JpegDecodeState&>(*ContextOf(element).state);
  return state.decode(flo, element, state);
}

void ResetJpegDecode(FloDef& flo, PEDef& element) {
  ResetReceptorsAndEmitter(flo, element);
  if (auto* state = static_cast<JpegDecodeState*>(ContextOf(element).state.get()))
    for (JpegStream& stream : state->streams) stream.rec = {};
}

}  // namespace

bool InstallDecoder(FloDef& flo, PEDef& element) {
  const uint16_t technique = CodingOf(element).encoding.technique;
  if (technique == static_cast<uint16_t>(DecodeTechnique::JpegBaseline)) {
    for (uint8_t b = 0; b < element.bandCount; ++b) {
      if (element.format[b].dataClass != DataClass::Byte) {
        FloError(flo, element, FloErrorCode::Implementation);
        return false;
      }
    }
    const auto initialize = element.Is(kClientImport) ? InitializeJpegDecodeClient : InitializeJpegDecodePhotomap;
    element.execution = {CreateJpegDecode, initialize, ActivateJpegDecode, nullptr, ResetJpegDecode, DestroyJpegDecode};
    return true;
  }
  const bool packBits = technique == static_cast<uint16_t>(DecodeTechnique::TiffPackBits);
  if (element.bandCount != 1 || element.inputs[0].bandCount != 1 ||
      (!packBits && element.format[0].dataClass != DataClass::Bit)) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  const auto initialize = element.Is(kClientImport) ? InitializeRunDecodeClient : InitializeRunDecodePhotomap;
  element.execution = {CreateRunDecode, initialize, ActivateRunDecode, nullptr, ResetRunDecode, DestroyRunDecode};
  return true;
}

}  // namespace xserver::xie
