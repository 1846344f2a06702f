// The encoding implementations of ExportClientPhoto and ExportPhotomap: canonical lines go to a
// run-length or JPEG encoder as they arrive, and the bytes it hands back are written into the
// element's output bands as encoded streams, a strip at a time.
#include <algorithm>
#include <memory>
#include <new>
#include <optional>

#include "xserver/codecs/bit_order.h"
#include "xserver/codecs/jpeg/jpeg_encoder.h"
#include "xserver/codecs/runs/run_codec.h"
#include "xserver/codecs/runs/run_encoding.h"
#include "xserver/xie/elements/element_support.h"
#include "xserver/xie/elements/photo_codecs.h"
#include "xserver/xie/elements/photo_coding.h"
#include "xserver/xie/protocol/techniques.h"

namespace xserver::xie {
namespace {

using codecs::RunCoding;

constexpr uint8_t kLSFirst = 1;
constexpr uint8_t kMSFirst = 2;

const std::vector<uint8_t>& ParamsOf(const PEDef& element) {
  static const std::vector<uint8_t> kNone;
  const auto* stored = dynamic_cast<const StoredParams*>(element.techniqueBlock.get());
  return stored ? stored->bytes : kNone;
}

uint8_t Param(const std::vector<uint8_t>& params, size_t index) { return index < params.size() ? params[index] : 0; }

// The run-length codings: one band of lines into one stream. The encoder writes straight into the
// free part of the output strip, which is handed on when the encoder has filled it; lines are
// offered a source strip at a time through the receptor's line map.

struct RunEncodeState : ElementState {
  codecs::RunFormat format;
  codecs::RunEncodeRec rec;
  uint32_t height = 0;
  uint32_t linesDone = 0;
  bool buffered = false;  // the record has a part of the output strip to write
};

bool CreateRunEncode(FloDef& flo, PEDef& element) {
  if (!MakePETex(flo, element, false, false)) return false;
  auto* state = new (std::nothrow) RunEncodeState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  return true;
}

// The run format of an encode technique, from its parameters in the layouts of the group; nothing
// for a technique that is not run-length coded.
std::optional<codecs::RunFormat> RunFormatOf(const PEDef& element) {
  const std::vector<uint8_t>& p = ParamsOf(element);
  const BandFormat& input = element.inputs[0].format[0];
  codecs::RunFormat format;
  format.width = input.width;
  format.codeLsFirst = Param(p, 0) == kLSFirst;
  switch (static_cast<EncodeTechnique>(element.technique->number)) {
    case EncodeTechnique::G31D:
      format.coding = RunCoding::G31D;
      format.alignEol = Param(p, 1) != 0;
      format.whiteIsOne = Param(p, 2) != 0;
      break;
    case EncodeTechnique::G32D:
      format.coding = RunCoding::G32D;
      format.alignEol = Param(p, 1) != 0;
      format.whiteIsOne = Param(p, 2) != 0;
      format.kFactor = base::ByteReader{std::span(p).subspan(std::min<size_t>(4, p.size())), kServerOrder}.U32();
      break;
    case EncodeTechnique::G42D:
      format.coding = RunCoding::G42D;
      format.whiteIsOne = Param(p, 1) != 0;
      break;
    case EncodeTechnique::Tiff2:
      format.coding = RunCoding::Tiff2;
      format.whiteIsOne = Param(p, 1) != 0;
      break;
    case EncodeTechnique::TiffPackBits: {
      // PackBits codes the line's bits, whatever they hold, in whole bytes.
      format.coding = RunCoding::PackBits;
      const uint64_t bits = std::min<uint64_t>(uint64_t{input.width} * input.stride, input.pitch);
      format.width = static_cast<uint32_t>((bits + 7) / 8 * 8);
      break;
    }
    default:
      return std::nullopt;
  }
  return format;
}

bool InitRunEncode(FloDef& flo, PEDef& element) {
  auto& state = static_cast<RunEncodeState&>(*ContextOf(element).state);
  const std::optional<codecs::RunFormat> format = RunFormatOf(element);
  if (!format) {
    FloError(flo, element, FloErrorCode::Implementation);
    return false;
  }
  state.format = *format;
  state.height = element.inputs[0].format[0].height;
  state.linesDone = 0;
  state.buffered = false;
  try {
    codecs::StartRunEncode(state.rec, state.format);
  } catch (const std::bad_alloc&) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  // The line map holds a standard strip's worth of source lines.
  const BandFormat& input = element.inputs[0].format[0];
  const uint64_t lineBytes = std::max<uint64_t>((uint64_t{input.pitch} + 7) / 8, 1);
  const size_t mapSize = static_cast<size_t>(std::max<uint64_t>(kStandardStripSize / lineBytes, 1));
  return InitReceptors(flo, element, mapSize, 1) && InitEmitter(flo, element, 0, -1);
}

// Gives the record the free part of the output's last strip, or a new strip; false when there is
// no memory.
bool GiveOutputBuffer(FloDef& flo, PETex& context, BandRec& output, RunEncodeState& state) {
  uint32_t room = kStandardStripSize;
  if (!output.strips.empty()) {
    const StripRec& last = *output.strips.back();
    const uint64_t bufferEnd = uint64_t{last.start} + last.BufferSize();
    if (output.current >= last.start && output.current < bufferEnd)
      room = static_cast<uint32_t>(bufferEnd - output.current);
  }
  uint8_t* space = GetOutputSpace(flo, context, output, room, false);
  if (!space) return false;
  codecs::GiveBuffer(state.rec, {space, room});
  state.buffered = true;
  return true;
}

// The bytes that the encoder wrote become the stream's: the encoders write the most significant
// bit first, and the other fill order reverses them.
void TakeOutputBuffer(BandRec& output, RunEncodeState& state) {
  const std::span<uint8_t> written{state.rec.buffer, state.rec.outputPosition};
  if (state.rec.fillOrder == codecs::FillOrder::LsFirst) codecs::ReverseBits(written);
  output.current += state.rec.outputPosition;
  state.buffered = false;
}

// A full buffer goes on to the consumers, and the record gets the next.
bool HandOnFullBuffer(FloDef& flo, PETex& context, BandRec& output, RunEncodeState& state) {
  TakeOutputBuffer(output, state);
  FlushOutput(flo, context, output);
  return GiveOutputBuffer(flo, context, output, state);
}

// After the last line: the last partial byte, then the stream ends at the last byte written.
bool FinishRunStream(FloDef& flo, PETex& context, BandRec& output, RunEncodeState& state) {
  if (!state.buffered && !GiveOutputBuffer(flo, context, output, state)) return false;
  while (!codecs::FinishRunEncode(state.rec)) {
    if (!state.rec.bufferFull) {
      FloError(flo, *context.element, FloErrorCode::Implementation);
      return false;
    }
    if (!HandOnFullBuffer(flo, context, output, state)) return false;
  }
  const uint32_t reserved = output.endOfData - output.current;
  TakeOutputBuffer(output, state);
  // The strip was taken whole for the encoder; what it did not write is not the stream's.
  output.available -= reserved - state.rec.outputPosition;
  return EndStream(flo, context, output);
}

// ExportClientPhoto's entry; its notify mode is the element's own, which ExportAvailable reads.
bool InitRunEncodeClient(FloDef& flo, PEDef& element) { return InitRunEncode(flo, element); }

bool ActivateRunEncode(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<RunEncodeState&>(*context.state);
  BandRec& source = context.receptors[0].band[0];
  BandRec& output = context.emitter[0];
  const uint8_t readyBefore = element.exportReady;
  codecs::RunEncodeRec& rec = state.rec;
  while (state.linesDone < state.height && (context.emitterMask & output.Bit())) {
    source.current = state.linesDone;
    if (!GetSourceLine(flo, context, source, 1, true)) break;  // the next lines have not come
    if (!state.buffered && !GiveOutputBuffer(flo, context, output, state)) return false;
    const uint32_t first = state.linesDone;
    const auto count = static_cast<uint32_t>(
        std::min<uint64_t>(std::min(source.mappedEnd, state.height) - first, source.lineMap.size()));
    if (!MapLines(flo, context, source, 0, first, count, true)) {
      // The strip that was mapped is given up (released below), so that its producer can go on.
      source.current = source.mappedEnd;
      break;
    }
    rec.lines = source.lineMap.data();
    rec.linesOffered = count;
    const int done = rec.encode(rec);
    if (done < 0 || rec.error != codecs::RunEncodeError::None) {
      FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
    state.linesDone += static_cast<uint32_t>(done);
    source.current = state.linesDone;
    if (rec.bufferFull && !HandOnFullBuffer(flo, context, output, state)) return false;
  }
  ReleaseSourceLines(flo, context, source);
  if (state.linesDone == state.height && (context.emitterMask & output.Bit()) && !output.final) {
    if (!FinishRunStream(flo, context, output, state)) return false;
    source.current = source.endOfData;
    ReleaseSourceLines(flo, context, source);
  }
  if (element.Is(kClientExport)) SendExportAvailable(flo, element, readyBefore);
  return false;
}

void ResetRunEncode(FloDef& flo, PEDef& element) {
  if (auto* state = static_cast<RunEncodeState*>(ContextOf(element).state.get())) {
    state->rec = {};
    state->buffered = false;
  }
  ResetReceptorsAndEmitter(flo, element);
}

// JPEG: one stream of one band, three bands interleaved in one stream, or one stream a band. Each
// stream's record is driven a call at a time: the rows of the sources' current strips are offered
// through the line maps, and the bytes that the encoder's buffer holds after a call are copied into
// the output band.

struct JpegEncodeStream {
  codecs::JpegEncodeRec rec;
  std::array<uint8_t, 3> sources{};  // receptor bands, in the stream's component order
  uint8_t components = 1;
  uint8_t output = 0;
};

struct JpegEncodeState : ElementState {
  std::array<JpegEncodeStream, 3> streams;
  uint8_t count = 1;
};

bool CreateJpegEncode(FloDef& flo, PEDef& element) {
  // Interleaved bands are coded together, so the element waits for all of them.
  const bool interleaved = element.inputs[0].bandCount != element.bandCount;
  if (!MakePETex(flo, element, false, interleaved)) return false;
  auto* state = new (std::nothrow) JpegEncodeState{};
  if (!state) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  ContextOf(element).state.reset(state);
  return true;
}

base::ByteSpan Table(const JpegEncodeParams& block, uint32_t offset, uint16_t length) {
  if (length == 0) return {};
  return base::ByteSpan{block.bytes}.subspan(offset, length);
}

// Copies the bytes that the encoder's buffer holds into the output band, and drains the buffer.
bool EmitReady(FloDef& flo, PETex& context, BandRec& output, codecs::JpegEncodeRec& rec) {
  const bool written = EmitBytes(flo, context, output, codecs::JpegReadyBytes(rec));
  codecs::JpegDrainOutput(rec);
  return written;
}

bool InitJpegEncode(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<JpegEncodeState&>(*context.state);
  // The line maps hold a standard strip's worth of source lines.
  const BandFormat& first = element.inputs[0].format[0];
  const uint64_t lineBytes = std::max<uint64_t>((uint64_t{first.pitch} + 7) / 8, 1);
  const size_t mapSize = static_cast<size_t>(std::max<uint64_t>(kStandardStripSize / lineBytes, 1));
  if (!InitReceptors(flo, element, mapSize, 1) || !InitEmitter(flo, element, 0, -1)) return false;
  const auto* block = dynamic_cast<const JpegEncodeParams*>(element.techniqueBlock.get());
  const std::vector<uint8_t>& p = ParamsOf(element);
  const uint8_t inputs = element.inputs[0].bandCount;
  const bool reversed = inputs == 3 && Param(p, 1) == kMSFirst;
  const bool interleaved = inputs == 3 && element.bandCount == 1;
  state.count = interleaved ? 1 : inputs;
  constexpr size_t kHorizontalAt = 2, kVerticalAt = 5;
  for (uint8_t i = 0; i < 3; ++i) {
    JpegEncodeStream& stream = state.streams[i];
    stream = {};
    if (i >= state.count) continue;
    codecs::JpegEncodeParams& params = stream.rec.params;
    if (interleaved) {
      stream.components = 3;
      for (uint8_t k = 0; k < 3; ++k) {
        stream.sources[k] = reversed ? 2 - k : k;
        params.horizontalSamples[k] = Param(p, kHorizontalAt + k);
        params.verticalSamples[k] = Param(p, kVerticalAt + k);
      }
    } else {
      stream.sources[0] = i;
      stream.output = reversed ? 2 - i : i;
    }
    const BandFormat& band = element.inputs[0].format[stream.sources[0]];
    params.width = band.width;
    params.height = band.height;
    params.components = stream.components;
    if (block) {
      params.quantTables = Table(*block, block->qOffset, block->qLength);
      params.acTables = Table(*block, block->acOffset, block->acLength);
      params.dcTables = Table(*block, block->dcOffset, block->dcLength);
    }
    codecs::JpegStartEncoder(stream.rec);
    // The first call sets the encoder up and produces the header. ExportClientPhoto tells of a set-up
    // that fails as a technique error; ExportPhotomap as the failure of the encoder.
    if (codecs::JpegEncode(stream.rec) < 0) {
      if (element.Is(kClientExport))
        FloTechniqueError(flo, element, static_cast<uint16_t>(TechniqueGroup::Encode), element.technique->number,
                          element.techniqueLength);
      else
        FloError(flo, element, FloErrorCode::Implementation);
      return false;
    }
    if (!EmitReady(flo, context, context.emitter[stream.output], stream.rec)) return false;
  }
  return true;
}

bool InitJpegEncodeClient(FloDef& flo, PEDef& element) { return InitJpegEncode(flo, element); }

// What offering the next rows came to.
enum class Offer : uint8_t { Offered, Waiting, MapFailed, OutOfStep };

// The operator that a stream out of step with its source band is reported with.
constexpr uint8_t kOutOfStepOperator = 123;

// Offers the rows that every component's current strip holds.
Offer OfferRows(FloDef& flo, PETex& context, JpegEncodeStream& stream) {
  codecs::JpegEncodeRec& rec = stream.rec;
  ReceptorRec& receptor = context.receptors[0];
  uint64_t end = rec.params.height;
  for (uint8_t k = 0; k < stream.components; ++k) {
    BandRec& source = receptor.band[stream.sources[k]];
    // The encoder goes on where each of its bands stands.
    if (source.current != rec.nextLine) return Offer::OutOfStep;
    if (!GetSourceLine(flo, context, source, 1, true)) return Offer::Waiting;
    end = std::min<uint64_t>({end, source.mappedEnd, uint64_t{rec.nextLine} + source.lineMap.size()});
  }
  const auto count = static_cast<uint32_t>(end - rec.nextLine);
  for (uint8_t k = 0; k < stream.components; ++k) {
    BandRec& source = receptor.band[stream.sources[k]];
    if (!MapLines(flo, context, source, 0, rec.nextLine, count, false)) return Offer::MapFailed;
    rec.rows[k] = source.lineMap.data();
  }
  rec.linesAvailable = count;
  return Offer::Offered;
}

// Codes the rows that have arrived and passes on the bytes; false after an error.
bool EncodeStream(FloDef& flo, PETex& context, JpegEncodeStream& stream) {
  codecs::JpegEncodeRec& rec = stream.rec;
  BandRec& output = context.emitter[stream.output];
  ReceptorRec& receptor = context.receptors[0];
  const auto forEachSource = [&](auto&& action) {
    for (uint8_t k = 0; k < stream.components; ++k) action(receptor.band[stream.sources[k]]);
  };
  if (!(context.emitterMask & output.Bit())) {
    // The stream has ended, or its client ended it: its bands' lines are not wanted any more.
    forEachSource([&](BandRec& source) {
      if (receptor.live & source.Bit()) DisableSource(flo, context, source, true);
    });
    return !flo.Failed();
  }
  while (rec.state != codecs::JpegEncodeState::Done) {
    const bool finishing = rec.nextLine == rec.params.height;
    if (finishing) {
      rec.state = codecs::JpegEncodeState::Finishing;
    } else if (rec.linesAvailable == 0) {
      const Offer offer = OfferRows(flo, context, stream);
      if (offer == Offer::Waiting) break;  // wait for more lines
      if (offer == Offer::OutOfStep) {
        FloOperatorError(flo, *context.element, kOutOfStepOperator);
        return false;
      }
      if (offer == Offer::MapFailed) {
        // The strips that were mapped are given up, so that their producers can go on.
        forEachSource([&](BandRec& source) {
          source.current = source.mappedEnd;
          ReleaseSourceLines(flo, context, source);
        });
        return !flo.Failed();
      }
    }
    if (rec.bytesReady != 0 || codecs::JpegEncode(rec) < 0) {
      FloError(flo, *context.element, FloErrorCode::Implementation);
      return false;
    }
    forEachSource([&](BandRec& source) { source.current = rec.nextLine; });
    // The rows not taken are offered again from the first of them.
    if (rec.linesAvailable != 0)
      for (uint8_t k = 0; k < stream.components; ++k) rec.rows[k] += rec.linesTaken;
    if (rec.bytesReady != 0 && !EmitReady(flo, context, output, rec)) return false;
  }
  forEachSource([&](BandRec& source) {
    source.current = rec.nextLine;
    ReleaseSourceLines(flo, context, source);
  });
  if (rec.state == codecs::JpegEncodeState::Done && !output.final && !EndStream(flo, context, output)) return false;
  return !flo.Failed();
}

bool ActivateJpegEncode(FloDef& flo, PEDef& element) {
  PETex& context = ContextOf(element);
  auto& state = static_cast<JpegEncodeState&>(*context.state);
  const uint8_t readyBefore = element.exportReady;
  // Each stream's band is told of as soon as the stream has been coded, in the order of the streams.
  for (uint8_t i = 0; i < state.count; ++i) {
    JpegEncodeStream& stream = state.streams[i];
    if (!EncodeStream(flo, context, stream)) return false;
    if (element.Is(kClientExport))
      SendExportAvailable(flo, element, readyBefore, static_cast<uint8_t>(1u << stream.output));
  }
  return false;
}

void ResetJpegEncode(FloDef& flo, PEDef& element) {
  if (auto* state = static_cast<JpegEncodeState*>(ContextOf(element).state.get()))
    for (JpegEncodeStream& stream : state->streams) stream.rec = {};
  ResetReceptorsAndEmitter(flo, element);
}

// Frees the encoders' state with the context's.
void DestroyPhotoEncode(FloDef&, PEDef& element) {
  if (element.context) element.context->state.reset();
}

}  // namespace

bool InstallEncoder(FloDef& flo, PEDef& element) {
  const uint16_t technique = element.technique->number;
  if (technique == static_cast<uint16_t>(EncodeTechnique::JpegBaseline)) {
    // Baseline JPEG codes 8-bit samples only: a band of another depth is refused, not coded from the wrong bytes.
    const InputRec& source = element.inputs[0];
    for (uint8_t b = 0; b < source.bandCount; ++b) {
      if (source.format[b].depth == 8) continue;
      FloTechniqueError(flo, element, static_cast<uint16_t>(TechniqueGroup::Encode), technique,
                        element.techniqueLength);
      return false;
    }
    // Preparation refused bands narrower than band 0 in one stream: the encoder reads a sample byte for every pixel
    // of band 0's rows.
    const auto initialize = element.Is(kClientExport) ? InitJpegEncodeClient : InitJpegEncode;
    element.execution = {CreateJpegEncode, initialize,      ActivateJpegEncode,
                         nullptr,          ResetJpegEncode, DestroyPhotoEncode};
    return true;
  }
  const auto initialize = element.Is(kClientExport) ? InitRunEncodeClient : InitRunEncode;
  element.execution = {CreateRunEncode, initialize, ActivateRunEncode, nullptr, ResetRunEncode, DestroyPhotoEncode};
  return true;
}

}  // namespace xserver::xie
