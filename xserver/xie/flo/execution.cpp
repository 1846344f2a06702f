/*
 * Runs a photoflo by moving strips of lines or bytes between elements. PutStrip delivers a strip
 * to the consumers' receptors and queues those that became ready; Scheduler takes them from the
 * ready list and activates them. An active element reads through GetSourceLine, writes through
 * GetOutputLine or GetOutputSpace, and lets strips go with ReleaseSourceLines and FlushOutput.
 * Client data enter by ClientDataInput and leave by ClientDataOutput, which run the scheduler in
 * turn. InitFloTex has to precede all of this, and an element needs MakePETex and then its Init
 * calls.
 */
#include "xserver/xie/flo/execution.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "xserver/xie/protocol/client_data.h"
#include "xserver/xie/protocol/photoflo_execution.h"

namespace xserver::xie {
namespace {

constexpr int kNoBudget = 10000;      // activations without a strip passed before the photoflo is stopped
constexpr size_t kCachedBuffers = 8;  // standard-size buffers kept for reuse; more are freed

// Data outside the canonical classes have no lines; their positions count bytes.
bool Streamed(const BandFormat& format) { return !format.Canonic(); }

uint8_t* LineAddress(const StripRec& strip, uint32_t line, uint32_t pitch) {
  return strip.Data() + strip.bitOffset / 8 + size_t{line - strip.start} * pitch;
}

// The strip of the band that holds the line, or the band's strip count. The search starts at the
// band's current strip and moves forward, then backward, as lines are mostly taken in order: a band
// that holds a whole image of one-line strips is then not searched from its start for every line.
size_t StripHolding(const BandRec& band, uint32_t line) {
  const size_t count = band.strips.size();
  const auto holds = [&](size_t i) {
    const StripRec& strip = *band.strips[i];
    return strip.length != 0 && strip.start <= line && line <= strip.end;
  };
  // Strips leave at the front without any change to currentStrip, so the remembered index may lie
  // past the end by now.
  const size_t from = std::min(band.currentStrip, count);
  for (size_t i = from; i < count; ++i)
    if (holds(i)) return i;
  for (size_t i = from; i-- > 0;)
    if (holds(i)) return i;
  return count;
}

// Points band.line at the current line and records the range that the strip can serve. Null when
// no strip holds the line, or when the strip does not hold all `count` units from it.
uint8_t* MapCurrent(BandRec& band, uint32_t count) {
  band.line = nullptr;
  const size_t index = StripHolding(band, band.current);
  if (index == band.strips.size()) return nullptr;
  const StripRec& strip = *band.strips[index];
  band.currentStrip = index;
  // Lines before firstHeld have been released, even though the strip still contains them.
  band.firstMapped = std::max(strip.start, band.firstHeld);
  band.mappedEnd = strip.end + 1;
  if (band.current < band.firstMapped || uint64_t{band.current} + count > band.mappedEnd) return nullptr;
  band.line = LineAddress(strip, band.current, band.pitch);
  return band.line;
}

bool FlushStrips(FloDef& flo, PETex& context, BandRec& band, bool all);
bool PurgeOutput(FloDef& flo, PETex& context, BandRec& band);

// A strip that nobody holds any more gives its standard-size buffer to the cache.
void Recycle(FloDef& flo, StripPtr strip) {
  // The strip is taken by value and moved in, so a use count of 1 means that no other list or
  // element has it.
  if (!flo.tex || strip.use_count() != 1 || !strip->buffer || !CanWriteInPlace(*strip)) return;
  if (strip->buffer->owned.size() != kStandardStripSize || flo.tex->stripCache.size() >= kCachedBuffers) return;
  flo.tex->stripCache.push_back(std::move(strip->buffer));
}

// A strip of `length` lines with a buffer of `bytes`, which is a cached one when it has the
// standard size: cleared, as a new one is.
StripPtr MakeOutputStrip(FloDef& flo, const BandFormat& format, uint32_t start, uint32_t length, size_t bytes) {
  std::vector<std::shared_ptr<StripBuffer>>* cache = flo.tex ? &flo.tex->stripCache : nullptr;
  // Other sizes, or an empty cache, get a new buffer.
  if (bytes != kStandardStripSize || !cache || cache->empty()) return MakeStrip(format, start, length, bytes);
  StripPtr strip = MakeStrip(format, start, length, 0);
  if (!strip) return nullptr;
  strip->buffer = std::move(cache->back());
  cache->pop_back();
  // A cached buffer still holds the lines of its last use.
  std::fill(strip->buffer->owned.begin(), strip->buffer->owned.end(), 0);
  return strip;
}

// The source strip that an output band may write over: one that starts at the band's end of
// data, holds lines of the same layout and belongs to the source alone.
StripPtr ReuseSourceStrip(const BandRec& output) {
  // Null means that the caller has to allocate. The layouts agree only if both pitch and class are
  // the same.
  const BandRec* source = output.inPlace;
  if (!source || source->pitch != output.pitch || source->format->dataClass != output.format->dataClass) return nullptr;
  const size_t index = StripHolding(*source, output.endOfData);
  if (index == source->strips.size()) return nullptr;
  const StripRec& strip = *source->strips[index];
  // A strip that runs past the output's height is not taken, as the output may be shorter than its
  // source.
  if (strip.start != output.endOfData || strip.end >= output.format->height || strip.bitOffset != 0 ||
      !CanWriteInPlace(strip))
    return nullptr;
  StripPtr clone = CloneStrip(strip);
  if (!clone) return nullptr;
  // The clone describes the output's lines from here on, and it is GetOutputLine that marks it
  // final when the band's height is reached.
  clone->format = *output.format;
  clone->final = false;
  return clone;
}

// The buffers that the strips hold, which a strip that is partly filled or partly taken keeps whole.
uint64_t HeldForClient(const StripList& strips) {
  uint64_t held = 0;
  for (const StripPtr& strip : strips) held += strip->BufferSize();
  return held;
}

// Whether every band of a client export that still expects data holds as much as it may, so
// that the elements wait for the client to take some. A client that reads one band, or one
// export, after another is never kept waiting for the band it reads. Worked out again only after
// what they hold changed.
bool WaitsForRoom(FloTex& tex) {
  // The flag is cleared as it is read; until something sets it again, the last answer stands.
  if (!std::exchange(tex.roomChanged, false)) return tex.waitingForRoom;
  bool expecting = false;
  for (const PEDef* element : tex.clientExports) {
    for (uint8_t b = 0; b < element->outputStrips.size(); ++b) {
      if (!(element->exportPending & (1u << b))) continue;
      // One band with room is enough to let the elements go on.
      if (HeldForClient(element->outputStrips[b]) < kClientHoldLimit) return tex.waitingForRoom = false;
      expecting = true;
    }
  }
  return tex.waitingForRoom = expecting;
}

// Whether `count` more units from `position` stay within a band's 32-bit positions.
bool PositionFits(uint32_t position, uint64_t count) { return position + count <= UINT32_MAX; }

// An empty band is not ready, even when final. With a threshold of 4 and 3 units available, the
// band becomes ready only when a fourth arrives or the data end.
void UpdateReady(BandRec& band) {
  ReceptorRec& receptor = *band.receptor;
  const bool ready = band.available != 0 && (band.available >= band.threshold || band.final);
  receptor.ready = ready ? receptor.ready | band.Bit() : receptor.ready & ~band.Bit();
}

// The newest entry goes to the front, so a consumer runs before the producer that fed it. For a
// context already queued only the mask is replaced.
void Schedule(FloTex& tex, PETex& context, uint8_t mask) {
  context.scheduled = mask;
  if (context.inReadyList) return;
  tex.ready.push_front(&context);
  context.inReadyList = true;
}

void Unschedule(FloTex& tex, PETex& context) {
  tex.ready.remove(&context);
  context.inReadyList = false;
  context.scheduled = 0;
}

// Makes count units from the band's current line contiguous in one strip of its own. An output
// band's units past its end of data are new ones, in a buffer that later space can extend, and
// its data end with them: what was allocated beyond them goes.
bool MergeStrips(FloDef& flo, PETex& context, BandRec& band, uint32_t count) {
  const bool output = !band.input;
  // An input needs all its units to have arrived, while an output only needs its current line to
  // be allocated already.
  if (output ? band.current >= band.endOfData : uint64_t{band.current} + count > band.endOfData)
    return false;  // not all here yet
  const size_t first = StripHolding(band, band.current);
  if (first == band.strips.size()) return false;
  // An output's buffer is rounded up to whole standard sizes, which leaves room for GetOutputSpace
  // to extend it.
  const size_t bytes = size_t{count} * band.pitch;
  StripPtr merged =
      MakeStrip(*band.format, band.current, count,
                output ? (bytes + kStandardStripSize - 1) / kStandardStripSize * kStandardStripSize : bytes);
  if (!merged) {
    FloError(flo, *context.element, FloErrorCode::Alloc);
    return false;
  }
  uint8_t* out = merged->Data();
  uint32_t line = band.current;
  const uint32_t end = band.current + count;
  // Units of an output past its end of data have nothing to copy yet.
  const uint32_t copied = std::min(end, band.endOfData);
  merged->final = false;
  size_t index = first;
  while (line < copied) {
    StripRec& strip = *band.strips[index];
    const uint32_t take = std::min(copied, strip.end + 1) - line;
    std::memcpy(out, LineAddress(strip, line, band.pitch), size_t{take} * band.pitch);
    out += size_t{take} * band.pitch;
    line += take;
    // The end mark travels with the data when the copy reaches the end of the final strip.
    merged->final = merged->final || (strip.final && line == strip.end + 1);
    ++index;
  }
  if (output) {
    merged->final = false;
    index = band.strips.size();  // the strips past the merged units go with them
  }
  // Cut what was copied out of the strips that held it.
  for (size_t i = first; i < index; ++i) {
    StripRec& strip = *band.strips[i];
    const uint32_t keepFront = strip.start < band.current ? band.current - strip.start : 0;
    const uint32_t cutEnd = std::min(end, strip.end + 1);
    if (keepFront != 0) {
      strip.length = keepFront;
      strip.end = strip.start + keepFront - 1;
    } else if (cutEnd <= strip.end && !output) {
      const uint32_t dropped = cutEnd - strip.start;
      strip.bitOffset += dropped * band.pitch * 8;
      strip.start = cutEnd;
      strip.length -= dropped;
    } else {
      strip.length = 0;
    }
    if (strip.final && strip.end + 1 <= end) strip.final = false;
  }
  if (merged->final && index < band.strips.size()) merged->final = false;
  band.strips.erase(
      std::remove_if(band.strips.begin(), band.strips.end(), [](const StripPtr& strip) { return strip->length == 0; }),
      band.strips.end());
  const size_t at = StripHolding(band, band.current == 0 ? 0 : band.current - 1);
  const size_t position = at == band.strips.size() ? 0 : at + 1;
  merged->inList = true;
  band.strips.insert(band.strips.begin() + static_cast<std::ptrdiff_t>(std::min(position, band.strips.size())), merged);
  // The list has to be in line order, as the release and flush loops work from its front.
  std::sort(band.strips.begin(), band.strips.end(),
            [](const StripPtr& a, const StripPtr& b) { return a->start < b->start; });
  if (output) {
    // Only the change of the end counts: from 100 to 120 adds 20, and from 100 down to 80 takes 20
    // away.
    band.available = band.available + end - band.endOfData;
    band.endOfData = end;
  }
  return true;
}

// Sets a band back to position 0 and registers it: an output band in the emitter mask, an input
// band in its receptor's masks and in the counts that the scheduler relies on.
bool InitBand(FloDef& flo, PEDef& element, PETex& context, BandRec& band, size_t mapSize, uint32_t threshold,
              BandRec* inPlace) {
  band.threshold = threshold;
  band.available = band.firstHeld = band.firstMapped = band.current = band.mappedEnd = band.endOfData = 0;
  // In bytes per line, or 1 for streams, which makes the line arithmetic work on bytes there.
  band.pitch = Streamed(*band.format) ? 1 : band.format->pitch / 8;
  band.strips.clear();
  band.line = nullptr;
  band.final = false;
  try {
    band.lineMap.assign(mapSize, nullptr);
  } catch (const std::bad_alloc&) {
    FloErrorAt(flo, 0, 0, FloErrorCode::Alloc);
    return false;
  }
  if (!band.input) {
    // For a client export, each band set up here counts as one pending export until its data have
    // ended and been taken.
    band.inPlace = inPlace;
    context.emitterMask |= band.Bit();
    if (element.Is(kClientExport)) {
      element.exportPending |= band.Bit();
      ++flo.pendingExports;
    }
    return true;
  }
  ReceptorRec& receptor = *band.receptor;
  receptor.live |= band.Bit();
  receptor.attention |= band.Bit();
  band.inPlace = nullptr;
  // With replication on, bands 1 and 2 are fed from band 0. They are live but not active, since no
  // strips of their own are expected.
  if (band.band != 0 && receptor.band[0].replicate) return true;
  if (element.Is(kClientImport)) ++flo.pendingImports;
  // activeReceptors counts inputs, not bands, so only an input's first active band raises it.
  if (receptor.active == 0) ++context.activeReceptors;
  receptor.active |= band.Bit();
  // Bit i of the mask makes band i a replica: it takes over this band's format under its own band
  // number. The recursive call then returns at the replicate test above.
  for (uint8_t i = 1; i < 3; ++i) {
    if (!(band.replicate & (1u << i))) continue;
    *receptor.band[i].format = *band.format;
    receptor.band[i].format->band = i;
    if (!InitBand(flo, element, context, receptor.band[i], 0, threshold, nullptr)) return false;
  }
  return true;
}

void ResetBand(BandRec& band) {
  // As the mask is cleared here, an element that replicates has to set it again before its
  // receptors are initialized.
  band.replicate = 0;
  band.strips.clear();
  band.lineMap.clear();
  band.line = nullptr;
}

}  // namespace

void ForwardStrip(FloDef& flo, PETex& context, const StripPtr& strip) {
  PEDef& element = *context.element;
  if (!element.Is(kClientImport)) {
    PutStrip(flo, context, strip);
    return;
  }
  // Client data, which the request holds, are copied into standard-size strips that go on as they
  // fill, and with the band's end.
  StripList& pending = element.outputStrips[strip->format.band];
  const uint8_t* from = strip->Data() ? strip->Data() + strip->bitOffset / 8 : nullptr;
  uint32_t left = strip->length;
  // Goes round once more with nothing left to copy when the data end and a partly filled strip is
  // still waiting to be sent.
  while (left != 0 || (strip->final && !pending.empty())) {
    if (pending.empty()) {
      // The new strip starts at the first byte not copied yet: for bytes 0-99 with 40 left, that
      // is 60.
      StripPtr collected = MakeOutputStrip(flo, strip->format, strip->end + 1 - left, 0, kStandardStripSize);
      if (!collected) {
        FloError(flo, element, FloErrorCode::Alloc);
        return;
      }
      pending.push_back(std::move(collected));
    }
    StripRec& collected = *pending.back();
    // With room for 100 bytes and 250 left, 100 fill this strip, which is sent, and the other 150
    // go into the next one.
    const uint32_t take = std::min(left, collected.BufferSize() - collected.length);
    std::copy_n(from, take, collected.Data() + collected.length);
    from += take;
    left -= take;
    collected.length += take;
    collected.end = collected.start + collected.length - 1;
    // A strip that still has room waits for more data, unless this was the last of them.
    if (collected.length < collected.BufferSize() && !(strip->final && left == 0)) continue;
    StripPtr full = std::move(pending.back());
    pending.pop_back();
    full->final = strip->final && left == 0;
    PutStrip(flo, context, full);
    if (full->final) return;
  }
  // An end without bytes to carry it.
  if (strip->final) PutStrip(flo, context, strip);
}

void ExecutionDeleter::operator()(PETex* context) const { delete context; }
void ExecutionDeleter::operator()(FloTex* tex) const { delete tex; }

PETex& ContextOf(PEDef& element) { return *element.context; }

// Creates the element's run-time context and ties its bands to the element's formats by pointer,
// so the Init calls see the formats as they are then. The two flags decide how Runnable judges
// readiness.
bool MakePETex(FloDef& flo, PEDef& element, bool inputSync, bool bandSync) {
  auto* context = new (std::nothrow) PETex{};
  if (!context) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  element.context.reset(context);
  context->element = &element;
  context->inputSync = inputSync;
  context->bandSync = bandSync;
  // Sized once, before the loop below stores pointers to the receptors in their bands; a later
  // resize could leave those dangling.
  context->receptors.resize(element.inputs.size());
  for (uint8_t b = 0; b < 3; ++b) {
    BandRec& band = context->emitter[b];
    band.band = b;
    band.format = &element.format[b];
  }
  for (size_t i = 0; i < element.inputs.size(); ++i) {
    ReceptorRec& receptor = context->receptors[i];
    receptor.input = &element.inputs[i];
    for (uint8_t b = 0; b < 3; ++b) {
      BandRec& band = receptor.band[b];
      band.band = b;
      band.input = true;
      band.receptor = &receptor;
      band.format = &element.inputs[i].format[b];
    }
  }
  return true;
}

bool InitReceptors(FloDef& flo, PEDef& element, size_t mapSize, uint32_t threshold) {
  for (ReceptorRec& receptor : ContextOf(element).receptors)
    if (!InitReceptor(flo, element, receptor, mapSize, threshold, 0x7, 0)) return false;
  return true;
}

// Sets up the bands that are in the mask. One outside it is neither live nor active, and PutStrip
// skips it unless it is bypassed.
bool InitReceptor(FloDef& flo, PEDef& element, ReceptorRec& receptor, size_t mapSize, uint32_t threshold,
                  uint8_t bandMask, uint8_t bypassMask) {
  PETex& context = ContextOf(element);
  // Only the first input can be bypassed, as InitEmitter looks at the first receptor alone.
  receptor.bypass = &receptor == &context.receptors.front() ? bypassMask : 0;
  for (uint8_t b = 0; b < receptor.input->bandCount; ++b) {
    if (!(bandMask & (1u << b))) continue;
    if (!InitBand(flo, element, context, receptor.band[b], mapSize, threshold, nullptr)) return false;
  }
  return true;
}

// Has to follow the receptors' initialization, from which it takes the bypass mask.
bool InitEmitter(FloDef& flo, PEDef& element, size_t mapSize, int inPlaceInput) {
  PETex& context = ContextOf(element);
  element.exportPending = element.exportReady = 0;
  const uint8_t bypass = context.receptors.empty() ? 0 : context.receptors.front().bypass;
  for (uint8_t b = 0; b < element.bandCount; ++b) {
    // A bypassed band's strips go straight to the consumers, so the element itself has nothing to
    // emit for it.
    if (bypass & (1u << b)) continue;
    BandRec* inPlace = inPlaceInput < 0 ? nullptr : &context.receptors[static_cast<size_t>(inPlaceInput)].band[b];
    if (!InitBand(flo, element, context, context.emitter[b], mapSize, 0, inPlace)) return false;
  }
  return true;
}

void ResetReceptors(PEDef& element) {
  for (ReceptorRec& receptor : ContextOf(element).receptors) {
    for (BandRec& band : receptor.band) {
      // A forwarded band may have left a partly filled strip in the output list.
      if (receptor.forward & band.Bit()) element.outputStrips[band.band].clear();
      ResetBand(band);
    }
    receptor.forward = receptor.active = receptor.ready = receptor.live = receptor.attention = receptor.bypass = 0;
  }
}

void ResetEmitter(PEDef& element) {
  PETex& context = ContextOf(element);
  context.emitterMask = 0;
  for (BandRec& band : context.emitter) ResetBand(band);
}

// Returns `count` contiguous units from the current position, or null when they are not all here
// or memory ran out. With purge, strips that end before the position are released first, which
// invalidates pointers into them.
uint8_t* GetSourceLine(FloDef& flo, PETex& context, BandRec& band, uint32_t count, bool purge) {
  if (purge && (band.strips.empty() || band.strips.front()->end < band.current)) ReleaseSourceLines(flo, context, band);
  const size_t index = StripHolding(band, band.current);
  if (index == band.strips.size()) return band.line = nullptr;
  // Sixteen bytes from position 1000 reach 1015; if the strip ends at 1007, the pieces are merged.
  if (uint64_t{band.current} + count - 1 > band.strips[index]->end && !MergeStrips(flo, context, band, count))
    return band.line = nullptr;
  return MapCurrent(band, count);
}

uint8_t* GetOutputLine(FloDef& flo, PETex& context, BandRec& band, bool purge) {
  // Null here is no error: the flush has given a consumer something to do, and the element should
  // give way so that the consumer can run.
  if (purge && (band.strips.empty() || band.strips.front()->end < band.current) && PurgeOutput(flo, context, band))
    return band.line = nullptr;
  if (band.current < band.endOfData && MapCurrent(band, 1)) return band.line;
  const BandFormat& format = *band.format;
  if (band.current >= format.height) return band.line = nullptr;
  // Allocates strip after strip until the current line is covered, in case the element skipped
  // ahead.
  while (band.current >= band.endOfData) {
    StripPtr strip = ReuseSourceStrip(band);
    if (!strip) {
      // Avoids a division by zero for a band without a pitch.
      const uint32_t pitch = std::max<uint32_t>(band.pitch, 1);
      uint32_t lines = kStandardStripSize / pitch;
      size_t bytes = kStandardStripSize;
      // A line longer than the standard size gets a strip to itself.
      if (lines == 0) {
        lines = 1;
        bytes = pitch;
      }
      // The last strip covers only what is left: with a height of 100 and 96 lines allocated, 4.
      lines = std::min(lines, format.height - band.endOfData);
      strip = MakeOutputStrip(flo, format, band.endOfData, lines, bytes);
    }
    if (!strip) {
      FloError(flo, *context.element, FloErrorCode::Alloc);
      return band.line = nullptr;
    }
    band.available += strip->length;
    band.endOfData = strip->end + 1;
    // The band turns final when its last lines are allocated, before they are written. PurgeOutput
    // takes account of that.
    if (band.endOfData == format.height) strip->final = band.final = true;
    strip->inList = true;
    band.strips.push_back(std::move(strip));
  }
  return MapCurrent(band, 1);
}

// The counterpart of GetOutputLine for output without a fixed height: reserves `count` contiguous
// units from the current position and moves the end of data along.
uint8_t* GetOutputSpace(FloDef& flo, PETex& context, BandRec& band, uint32_t count, bool purge) {
  if (!PositionFits(band.current, count)) {
    FloError(flo, *context.element, FloErrorCode::Alloc);
    return band.line = nullptr;
  }
  // Whether the last strip's buffer, counted from the strip's start, has room up to the end of the
  // request.
  const auto fitsLast = [&] {
    if (band.strips.empty()) return false;
    const StripRec& last = *band.strips.back();
    return uint64_t{band.current} + count <= uint64_t{last.start} + last.BufferSize();
  };
  if (purge && !fitsLast() && PurgeOutput(flo, context, band)) return band.line = nullptr;
  if (uint64_t{band.current} + count <= band.endOfData && MapCurrent(band, count)) return band.line;
  if (fitsLast() && band.current >= band.strips.back()->start) {
    // Extends the last strip within its buffer, so nothing moves and pointers into it stay good.
    StripRec& last = *band.strips.back();
    last.end = band.current + count - 1;
    last.length = last.end - last.start + 1;
  } else if (band.current < band.endOfData) {
    // Allocated data that one strip does not hold from here on become one strip.
    if (!MergeStrips(flo, context, band, count)) return band.line = nullptr;
    return MapCurrent(band, count);
  } else {
    // The new strip starts at the end of data and so also covers a gap before the current
    // position: with an end of 50, current 60 and count 10 it holds 50-69.
    const uint32_t start = band.endOfData;
    const uint32_t length = band.current + count - start;
    const size_t bytes = (size_t{length} + kStandardStripSize - 1) / kStandardStripSize * kStandardStripSize;
    StripPtr strip = MakeOutputStrip(flo, *band.format, start, length, bytes);
    if (!strip) {
      FloError(flo, *context.element, FloErrorCode::Alloc);
      return band.line = nullptr;
    }
    strip->inList = true;
    band.strips.push_back(std::move(strip));
  }
  band.available += band.current + count - band.endOfData;
  band.endOfData = band.current + count;
  return MapCurrent(band, count);
}

// Fills the line map from `index` with the addresses of `count` consecutive lines, so that an
// element can work on several at once. On failure the position is back at the first line and the
// map may be partly filled.
bool MapLines(FloDef& flo, PETex& context, BandRec& band, size_t index, uint32_t first, uint32_t count, bool purge) {
  if (count == 0 || index + count > band.lineMap.size()) return false;
  band.current = first;
  for (uint32_t i = 0; i < count; ++i) {
    band.current = first + i;
    // A purge on a later line would release lines that this call has just mapped, so only the
    // first may do it.
    uint8_t* line =
        band.input ? GetSourceLine(flo, context, band, 1, purge && i == 0) : GetOutputLine(flo, context, band, false);
    if (!line) {
      band.current = first;
      return false;
    }
    band.lineMap[index + i] = line;
  }
  band.current = first;
  // The loop left band.line at the last line; this sets it to the first again.
  MapCurrent(band, 1);
  return true;
}

bool FlushOutput(FloDef& flo, PETex& context, BandRec& band) { return FlushStrips(flo, context, band, band.final); }

namespace {

// The flush of an element that asks for more room: a final band's strips from the current line on
// are still being written.
bool PurgeOutput(FloDef& flo, PETex& context, BandRec& band) {
  // Finality alone is not enough to send everything, as it is set on allocation; the position has
  // to be past the last line too.
  return FlushStrips(flo, context, band, band.final && band.current >= band.endOfData);
}

// The strips before the current line, or all of them.
bool FlushStrips(FloDef& flo, PETex& context, BandRec& band, bool all) {
  uint8_t ready = 0;
  while (!band.strips.empty() && (band.strips.front()->end < band.current || all)) {
    StripPtr strip = band.strips.front();
    band.strips.pop_front();
    // Out of the list, the strip itself can go to a consumer without a clone.
    strip->inList = false;
    band.available -= strip->length;
    band.firstHeld = strip->end + 1;
    // The last strip of a finished band carries the end to the consumers, also when it was not
    // marked at its allocation.
    if (band.final && band.strips.empty()) strip->final = true;
    if (context.emitterMask & band.Bit()) ready |= PutStrip(flo, context, strip);
    Recycle(flo, std::move(strip));  // when nobody queued it
  }
  if (band.strips.empty()) {
    band.line = nullptr;
    // Once the final strip is out, the band is done.
    if (band.final) DisableOutput(flo, context, band);
  }
  return ready != 0;
}

}  // namespace

void ReleaseSourceLines(FloDef& flo, PETex& context, BandRec& band) {
  ReceptorRec& receptor = *band.receptor;
  while (!band.strips.empty() && band.strips.front()->end < band.current) {
    StripPtr strip = band.strips.front();
    band.strips.pop_front();
    strip->inList = false;
    band.available -= strip->end + 1 - std::max(strip->start, band.firstHeld);
    band.firstHeld = strip->end + 1;
    if (receptor.forward & band.Bit())
      ForwardStrip(flo, context, strip);
    else
      Recycle(flo, std::move(strip));
  }
  if (!band.strips.empty() && band.strips.front()->start <= band.current && band.firstHeld < band.current) {
    band.available -= band.current - std::max(band.firstHeld, band.strips.front()->start);
    band.firstHeld = band.current;
  }
  // Applies the threshold to what is left, so a band with too little data stops being ready.
  UpdateReady(band);
  // A band that is final and used up is no longer attended, otherwise the synchronising elements
  // would wait for it forever.
  if (band.final && band.strips.empty()) {
    receptor.live &= ~band.Bit();
    receptor.attention &= ~band.Bit();
  }
  MapCurrent(band, 1);
}

// Sends a clone of a strip under the output band's format, which leaves the caller's record
// unchanged. A final strip also ends the output band.
bool PassStripToOutput(FloDef& flo, PETex& context, BandRec& band, const StripRec& strip) {
  if (context.emitterMask & band.Bit()) {
    StripPtr clone = CloneStrip(strip);
    if (!clone) {
      FloError(flo, *context.element, FloErrorCode::Alloc);
      return false;
    }
    clone->format = *band.format;
    PutStrip(flo, context, clone);
  }
  band.final = strip.final;
  if (band.final) DisableOutput(flo, context, band);
  return true;
}

// Loads a receptor band from a stored list, with no producer involved.
bool ImportStrips(FloDef& flo, PETex& context, BandRec& band, const StripList& strips) {
  for (const StripPtr& strip : strips) {
    StripPtr clone = CloneStrip(*strip);
    if (!clone) {
      FloError(flo, *context.element, FloErrorCode::Alloc);
      return false;
    }
    clone->format = *band.format;
    clone->inList = true;
    band.available += clone->length;
    band.strips.push_back(std::move(clone));
  }
  // A list whose last strip is not the band's last leaves the band open; an empty one ends it.
  band.final = strips.empty() || band.strips.back()->final;
  if (!band.strips.empty()) band.endOfData = band.strips.back()->end + 1;
  ReceptorRec& receptor = *band.receptor;
  // Nothing more will come from a producer. With no active input left, the scheduler can start the
  // element as an idle one.
  if (receptor.active & band.Bit()) {
    receptor.active &= ~band.Bit();
    if (receptor.active == 0) --context.activeReceptors;
  }
  UpdateReady(band);
  return true;
}

void SetThreshold(BandRec& band, uint32_t threshold) {
  band.threshold = threshold;
  UpdateReady(band);
}

// Writing is allowed only into memory that the buffer owns, not into a view of client data, and
// only while a single strip refers to that buffer.
bool CanWriteInPlace(const StripRec& strip) {
  return strip.Data() && strip.buffer.use_count() == 1 && !strip.buffer->owned.empty();
}

void DisableSource(FloDef& flo, PETex& context, BandRec& band, bool purge) {
  ReceptorRec& receptor = *band.receptor;
  // The active bit guards the counters, so disabling a band twice lowers them once.
  if (receptor.active & band.Bit()) {
    if (context.element->Is(kClientImport)) --flo.pendingImports;
    receptor.active &= ~band.Bit();
    if (receptor.active == 0) --context.activeReceptors;
  }
  band.final = true;
  // With purge the held data are dropped as well, and the band stops being live. Without it they
  // can still be read.
  if (purge) {
    band.current = band.endOfData;
    ReleaseSourceLines(flo, context, band);
  }
}

// Takes an element out of a band's path while it runs: lines already received are copied to the
// output, and later strips pass straight on.
void BypassSource(FloDef& flo, PETex& context, BandRec& band) {
  ReceptorRec& receptor = *band.receptor;
  if (!(receptor.live & band.Bit())) return;
  BandRec& output = context.emitter[band.band];
  while (!flo.Failed() && band.current < band.endOfData) {
    const uint8_t* in = GetSourceLine(flo, context, band, 1, false);
    uint8_t* out = in ? GetOutputLine(flo, context, output, false) : nullptr;
    if (!out) break;
    // The addresses are equal when the output reuses the source's buffer; then the line is already
    // in place.
    if (out != in) std::memcpy(out, in, output.pitch);
    ++band.current;
    ++output.current;
  }
  // An output strip that reaches beyond the copied lines ends with them.
  if (!output.strips.empty() && output.strips.back()->end >= output.current) {
    StripRec& last = *output.strips.back();
    const uint32_t beyond = last.end + 1 - output.current;
    // Allocating up to the band's height may have marked it final, but the strips still to come
    // carry the real end.
    output.final = false;
    output.endOfData = output.current;
    if (output.current <= last.start) {
      output.available -= last.length;
      output.strips.pop_back();
    } else {
      last.end = output.current - 1;
      last.length -= beyond;
      last.final = false;
      output.available -= beyond;
    }
  }
  FlushOutput(flo, context, output);
  output.line = nullptr;
  ReleaseSourceLines(flo, context, band);
  // Other output bands are still at work, so only this band and its source are closed; otherwise
  // DisableOutput closes the whole element.
  if (context.emitterMask & ~output.Bit()) {
    context.emitterMask &= static_cast<uint8_t>(~output.Bit());
    DisableSource(flo, context, band, true);
  } else {
    DisableOutput(flo, context, output);
  }
  // PutStrip tests this bit before the active one, so later strips get through although the source
  // is disabled.
  receptor.bypass |= band.Bit();
}

void DisableOutput(FloDef& flo, PETex& context, BandRec& band) {
  if (!(context.emitterMask & band.Bit())) return;  // an output band ends once
  context.emitterMask &= ~band.Bit();
  PEDef& element = *context.element;
  // With no output left, the element needs no more input. A client import is left open, because
  // its client may still be sending.
  if (context.emitterMask == 0 && !element.Is(kClientImport)) {
    for (ReceptorRec& receptor : context.receptors)
      for (BandRec& source : receptor.band)
        if (receptor.live & source.Bit()) DisableSource(flo, context, source, true);
  }
  if (element.Is(kClientExport)) {
    element.exportPending &= ~band.Bit();
    // If strips are waiting for the client, the export stays pending until ClientDataOutput takes
    // the final one.
    if (!(element.exportReady & band.Bit())) --flo.pendingExports;
    if (flo.tex) flo.tex->roomChanged = true;
  }
}

// Delivers one strip to the consumers of its band and returns their scheduled masks combined, so
// nonzero means that a consumer is due to run.
uint8_t PutStrip(FloDef& flo, PETex& producer, const StripPtr& strip) {
  FloTex& tex = *flo.tex;
  PEDef& element = *producer.element;
  const uint8_t b = strip->format.band;
  const uint8_t bit = static_cast<uint8_t>(1u << b);
  // A strip record sits in one list at a time. The first consumer gets the strip itself, which
  // marks it as listed, and the next ones get clones.
  const auto deliverable = [&](const StripPtr& s) { return s->inList ? CloneStrip(*s) : s; };
  // An export has no consumer to wake; its strips wait in its own list for the client or the
  // debrief.
  if (element.Is(kExportElement)) {
    StripPtr kept = deliverable(strip);
    if (!kept) {
      FloError(flo, element, FloErrorCode::Alloc);
      return 0;
    }
    element.exportReady |= bit;
    kept->inList = true;
    element.outputStrips[b].push_back(std::move(kept));
    ++tex.stripsPassed;
    if (element.Is(kClientExport)) tex.roomChanged = true;
    return 0;
  }
  uint8_t result = 0;
  for (InputRec* input = element.firstConsumer; input; input = input->nextConsumer) {
    if (input->format[b].dataClass != strip->format.dataClass || !input->owner->context) continue;
    PETex& consumer = *input->owner->context;
    ReceptorRec& receptor = consumer.receptors[input->index];
    // The consumer does not touch this band, so the strip goes on as if that consumer had produced
    // it.
    if (receptor.bypass & bit) {
      result |= PutStrip(flo, consumer, strip);
      continue;
    }
    if (!(receptor.active & bit)) continue;
    // No further strip will come on this band, so its input may cease to be active.
    if (strip->final) {
      receptor.active &= ~bit;
      if (receptor.active == 0) --consumer.activeReceptors;
    }
    const uint8_t replicas = receptor.band[0].replicate;
    for (uint8_t target = b; target < 3; ++target) {
      // A strip of band 0 also goes to the live replicas: with a mask of 0x6, to bands 0, 1 and 2.
      if (target != b && !(b == 0 && (replicas & (1u << target)) && (receptor.live & (1u << target)))) continue;
      BandRec& band = receptor.band[target];
      const uint8_t before = receptor.ready;
      band.final = strip->final;
      band.endOfData = strip->end + 1;
      band.available += strip->length;
      UpdateReady(band);
      // Only attended bands that turn ready through this strip count; one that was ready before
      // does not schedule its consumer again.
      const uint8_t changed = static_cast<uint8_t>((before ^ receptor.ready) & receptor.ready & receptor.attention);
      if (changed && !consumer.inReadyList) {
        uint8_t mask = changed;
        bool run = true;
        // A synchronised element also depends on its other inputs, or on the other bands of this
        // one, before it may run.
        if (consumer.inputSync) {
          mask = Runnable(flo, consumer);
          run = mask != 0;
        } else if (consumer.bandSync) {
          run = (receptor.ready & receptor.attention & receptor.live) == (receptor.attention & receptor.live);
        }
        if (run) Schedule(tex, consumer, mask);
      }
      result |= consumer.scheduled;
      StripPtr delivered = deliverable(strip);
      if (!delivered) {
        FloError(flo, *input->owner, FloErrorCode::Alloc);
        return result;
      }
      // A replica needs a record of its own, as the band number in it differs.
      if (target != b) {
        delivered = CloneStrip(*strip);
        if (!delivered) {
          FloError(flo, *input->owner, FloErrorCode::Alloc);
          return result;
        }
        delivered->format.band = target;
      }
      delivered->inList = true;
      band.strips.push_back(std::move(delivered));
      ++tex.stripsPassed;
    }
  }
  return result;
}

void KeepStrips(StripList& from, StripList& to) {
  to = std::move(from);
  // A moved-from list is only guaranteed to be valid, not empty.
  from.clear();
}

// Prepares the photoflo for a run. An existing FloTex is used again, and its cached buffers with
// it.
bool InitFloTex(FloDef& flo) {
  if (!flo.tex) {
    flo.tex.reset(new (std::nothrow) FloTex{});
    if (!flo.tex) {
      FloErrorAt(flo, 0, 0, FloErrorCode::Alloc);
      return false;
    }
  }
  flo.tex->ready.clear();
  flo.tex->standardStripSize = kStandardStripSize;
  flo.tex->stripsPassed = 0;
  flo.tex->clientExports.clear();
  for (PEDef* element : flo.list)
    if (element->Is(kClientExport)) flo.tex->clientExports.push_back(element);
  // Makes the first WaitsForRoom work out its answer instead of returning an old one.
  flo.tex->roomChanged = true;
  flo.dataInterface = {ClientDataInput, ClientDataOutput, ClientDataQuery};
  return true;
}

void FreeFloTex(FloDef& flo) { flo.tex.reset(); }

void EmptyStripCache(FloDef& flo) {
  if (flo.tex) flo.tex->stripCache.clear();
}

// Strips may still refer to the memory of a client's request; their buffers take a copy of their
// own here, which has to happen before that memory goes away.
bool KeepHeldClientData(FloDef& flo) {
  if (!flo.tex) return true;
  bool kept = true;
  for (const auto& buffer : flo.tex->heldClientData)
    if (buffer.use_count() > 1 && !buffer->Owned()) kept = buffer->Own() && kept;
  // These extra references would otherwise keep CanWriteInPlace from seeing a sole owner.
  flo.tex->heldClientData.clear();
  return kept;
}

// Returns the mask of the bands on which the element may run now, or 0 when it has to wait.
uint8_t Runnable(FloDef& flo, const PETex& context) {
  if (flo.Failed()) return 0;
  const auto attended = [](const ReceptorRec& r) { return static_cast<uint8_t>(r.live & r.attention); };
  const auto readyAttended = [](const ReceptorRec& r) { return static_cast<uint8_t>(r.ready & r.attention); };
  // Both flags: the attended bands of all inputs must be ready, and the mask keeps those that the
  // inputs have in common.
  if (context.inputSync && context.bandSync) {
    uint8_t result = 0xFF;
    for (const ReceptorRec& receptor : context.receptors) {
      if (attended(receptor) != readyAttended(receptor)) return 0;
      result &= readyAttended(receptor);
    }
    return result;
  }
  if (context.inputSync) {
    // Each attended input needs at least one ready band. Masks of 0x3 and 0x1 give 0x1. An input
    // without attended bands repeats the mask of the one before it and so vetoes nothing.
    uint8_t result = 0xFF, carried = 0;
    for (const ReceptorRec& receptor : context.receptors) {
      if (attended(receptor) != 0) {
        carried = readyAttended(receptor);
        if (carried == 0) return 0;
      }
      result &= carried;
    }
    return result & carried;
  }
  // Without input synchronisation, a ready band of one input is enough, though band
  // synchronisation still asks for complete inputs.
  uint8_t result = 0;
  for (const ReceptorRec& receptor : context.receptors) {
    if (context.bandSync && attended(receptor) != readyAttended(receptor)) return 0;
    result |= readyAttended(receptor);
  }
  return result;
}

namespace {

// Memory that runs out while an element runs is that element's FloAlloc, and the photoflo stops
// with it, however deep in the element's work the allocation was.
bool Activate(FloDef& flo, PEDef& element) {
  if (!element.execution.activate) return false;
  try {
    return element.execution.activate(flo, element);
  } catch (const std::bad_alloc&) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
}

}  // namespace

// Runs elements until none is ready, the client has to act, or the photoflo is done or has failed.
// Returns whether it is still active.
bool Scheduler(FloDef& flo, PETex* start) {
  if (!flo.tex) return false;
  FloTex& tex = *flo.tex;
  uint32_t passed = tex.stripsPassed;
  int budget = kNoBudget;
  // The element that was just given client data runs at once; one without inputs gets a full mask.
  if (start) Schedule(tex, *start, start->receptors.empty() ? 0xFF : start->receptors.front().ready);
  while (true) {
    while (!tex.ready.empty() && !WaitsForRoom(tex)) {
      PETex& context = *tex.ready.front();
      PEDef& element = *context.element;
      // True asks for another run, granted only while Runnable finds bands for it. The element
      // then keeps its place in the list, behind consumers queued meanwhile.
      const bool again = Activate(flo, element);
      const uint8_t mask = again ? Runnable(flo, context) : 0;
      if (mask != 0 && !flo.Failed())
        context.scheduled = mask;
      else
        Unschedule(tex, context);
      // Passing a strip counts as progress and restores the budget, so only elements that keep
      // running without output use it up.
      if (tex.stripsPassed != passed) {
        passed = tex.stripsPassed;
        budget = kNoBudget;
      } else if (!flo.Failed() && --budget == 0) {
        FloError(flo, element, FloErrorCode::Implementation);
      }
      // A failed photoflo stops as a finished one does: its strips go and its awaiting clients resume.
      if (flo.Failed()) {
        StopFlo(flo);
        return false;
      }
    }
    // The elements stay in the ready list until the client takes what its exports hold.
    if (WaitsForRoom(tex)) break;
    // Idle elements that still have output to produce, such as imports of resources.
    for (auto element = flo.list.rbegin(); element != flo.list.rend(); ++element) {
      PETex* context = (*element)->context.get();
      if (context && context->emitterMask != 0 && context->activeReceptors == 0 && !context->inReadyList) {
        tex.ready.push_front(context);
        context->inReadyList = true;
      }
    }
    // While imports are pending the loop ends here, and the next call runs what has just been
    // queued.
    if (flo.pendingImports != 0 || tex.ready.empty()) break;
  }
  if (flo.pendingImports == 0 && flo.pendingExports == 0) {
    StopFlo(flo);
    return false;
  }
  ++flo.yieldCount;
  return flo.Is(kFloActive);
}

// Takes a block of client data for one band and runs the photoflo on it. The result is the
// scheduler's, true when the band needs no more data, or false after a failed allocation.
bool ClientDataInput(FloDef& flo, PEDef& element, uint8_t b, std::span<uint8_t> data, bool final) {
  PETex& context = ContextOf(element);
  if (context.receptors.empty()) return Scheduler(flo, &context);
  ReceptorRec& receptor = context.receptors.front();
  BandRec& band = receptor.band[b];
  const uint8_t bit = band.Bit();
  if (!((receptor.active | receptor.bypass) & bit)) return true;  // the band expects nothing more
  StripPtr strip =
      PositionFits(band.endOfData, data.size()) ? MakeViewStrip(*band.format, band.endOfData, data) : nullptr;
  if (!strip) {
    FloError(flo, element, FloErrorCode::Alloc);
    return false;
  }
  strip->final = final;
  if (data.empty()) strip->length = 0;
  // Remembered so that KeepHeldClientData can find views still in use.
  flo.tex->heldClientData.push_back(strip->buffer);
  if (receptor.bypass & bit) {
    PutStrip(flo, context, strip);
    return Scheduler(flo, &context);
  }
  band.endOfData += static_cast<uint32_t>(data.size());
  band.available += static_cast<uint32_t>(data.size());
  band.final = final;
  // An empty block adds no strip; it only passes on whether the data end here.
  if (!data.empty()) {
    strip->inList = true;
    band.strips.push_back(strip);
  }
  // Client data always make the band ready: the element is run now, takes whole units as they
  // arrive, and its release of source lines applies the band's threshold again.
  receptor.ready |= bit;
  if (final) {
    receptor.active &= ~bit;
    if (receptor.active == 0) --context.activeReceptors;
    --flo.pendingImports;
  }
  return Scheduler(flo, &context);
}

// Sends the client at most `maxBytes` from the band's oldest strip, in whole units. A reply does
// not span two strips, so the client asks again for the rest.
bool ClientDataOutput(FloDef& flo, PEDef& element, uint8_t b, uint32_t maxBytes, bool terminate) {
  // At least 1, to keep the remainder below from dividing by zero. A limit of 100 with a unit of
  // 16 becomes 96.
  const uint8_t unit = std::max<uint8_t>(element.clientUnits[b], 1);
  const uint8_t bit = static_cast<uint8_t>(1u << b);
  maxBytes -= maxBytes % unit;
  StripList& kept = element.outputStrips[b];
  StripPtr taken;
  uint32_t count = 0;
  std::vector<uint8_t> bytes;
  bool wasFinal = false;
  if (!kept.empty()) {
    StripRec& strip = *kept.front();
    count = std::min(strip.length, maxBytes);
    const uint8_t* from = strip.Data() + strip.bitOffset / 8;
    bytes.assign(from, from + count);
    // A strip taken in part stays with its start moved on: 96 of 200 bytes leave 104, with the
    // offset 768 bits further.
    if (count < strip.length) {
      strip.length -= count;
      strip.bitOffset += 8 * count;
      strip.start += count;
    } else {
      taken = kept.front();
      kept.pop_front();
      wasFinal = taken->final;
      if (kept.empty()) element.exportReady &= ~bit;
    }
  }
  PETex* context = element.context.get();
  if (wasFinal) {
    // Only now is the export complete, if its output band had already ended with strips still
    // waiting.
    --flo.pendingExports;
  } else if (terminate) {
    // The band ends once; what it still holds is dropped.
    const bool finalKept = std::any_of(kept.begin(), kept.end(), [](const StripPtr& s) { return s->final; });
    kept.clear();
    // Must be cleared before DisableOutput, which lowers the pending count only when the ready bit
    // is off.
    element.exportReady &= ~bit;
    if (context && (context->emitterMask & bit))
      DisableOutput(flo, *context, context->emitter[b]);
    else if (finalKept)
      --flo.pendingExports;
  }
  if (flo.tex) flo.tex->roomChanged = true;
  const ClientDataState state = (element.exportReady & bit)     ? ClientDataState::More
                                : (element.exportPending & bit) ? ClientDataState::Empty
                                                                : ClientDataState::Done;
  // The reply goes out before the scheduler runs, as that may stop the photoflo.
  SendClientDataReply(flo, bytes, unit, state);
  // Taking the band's last strip may complete the photoflo, even when that strip is empty.
  if (count != 0 || terminate || wasFinal) return Scheduler(flo, nullptr);
  return true;
}

}  // namespace xserver::xie
