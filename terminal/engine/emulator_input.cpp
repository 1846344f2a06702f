// The road of a received byte to the parser.
#include <algorithm>

#include "base/scope_guard.h"
#include "terminal/engine/ascii.h"
#include "terminal/engine/emulator.h"

namespace terminal {
namespace {

// The header with which a sender opens a Zmodem download, as it follows the asterisks.
constexpr std::string_view kZmodemStart = "\030B00";
// These are the seven-bit and the eight-bit form of one sequence. An octal escape ends after three
// digits, so the second is the byte 0x9B followed by "3l".
constexpr std::string_view kEndOfControlRepresentation[] = {"\033[3l", "\2333l"};

// The text must be the beginning of a sequence, not the other way round, so a half-received ending
// still matches.
bool StartsAny(std::span<const std::string_view> sequences, std::string_view text) {
  return std::ranges::any_of(sequences, [=](std::string_view sequence) { return sequence.starts_with(text); });
}

bool IsAny(std::span<const std::string_view> sequences, std::string_view text) {
  return std::ranges::find(sequences, text) != sequences.end();
}

}  // namespace

// Returns how many bytes were taken, which is fewer than given when something set yield_. The
// caller then runs the pending request or paints, and feeds the rest.
size_t Emulator::Feed(base::ByteSpan bytes) {
  const base::ScopedValue feeding{feeding_, true};
  Synchronize();
  yield_ = false;
  size_t taken = 0;
  while (taken < bytes.size() && !yield_) {
    // The run road skips the parser, so nothing may be waiting for the next byte. This is asked
    // afresh on each pass, because the byte before may have changed any of it.
    const bool plain = glyphs_[bytes[taken]].kind == Glyph::Kind::Direct && road_ == Road::Parser && held_.empty() &&
                       leadByte_ == 0 && singleShift == 0 && emulation_->TakesTextRuns();
    if (!plain) {
      ProcessInputByte(bytes[taken++]);
      continue;
    }
    const base::ByteSpan run = bytes.subspan(taken, glyphs_.DirectRun(bytes.subspan(taken)));
    screen.PutText(run, attributeWord_);
    // An asterisk at the end of a run must still be seen by TakeZmodemStart when CAN follows.
    lastByte_ = run.back();
    taken += run.size();
  }
  view.FollowCursor(seen_.coupling);
  return taken;
}

// The action waits until Feed has returned, so it does not run in the middle of a parser step.
// There is room for one, and a later request replaces an earlier one.
void Emulator::Request(std::function<void()> request) {
  request_ = std::move(request);
  yield_ = true;
}

void Emulator::RunPendingRequest() {
  // The slot is emptied before the call, so that a request which feeds input or makes a new
  // request neither runs twice nor loses the new one.
  if (const auto request = std::exchange(request_, nullptr)) request();
}

void Emulator::ProcessInput(std::string_view bytes) {
  while (!bytes.empty()) {
    // Feed clears yield_ before its loop and so takes at least one byte, which is what ends this
    // loop.
    bytes.remove_prefix(Feed(base::AsBytes(bytes)));
    RunPendingRequest();
  }
}

void Emulator::ProcessLocalInput(std::string_view bytes) {
  const base::ScopedValue local{fedLocally_, true};
  ProcessInput(bytes);
}

void Emulator::ShowLocalText(std::string_view bytes, LocalRoad road) {
  Synchronize();
  const auto show = [&] { road == LocalRoad::Input ? ProcessLocalInput(bytes) : ParseLocalRaw(bytes, road); };
  if (!seen_.nationalActive) return show();
  const Designations national = seen_.designations;
  // Local text is not written in the national set, so ASCII and the host set stand in while it is
  // shown. The designations are put back afterwards, over any that the text itself made.
  StoreDesignations({{CharsetCode::Ascii, CharsetCode::Ascii, seen_.environment.host, seen_.environment.host}});
  show();
  StoreDesignations(national);
}

// Goes straight to the emulation, whatever road_ says, and without the seven-bit mask or the
// Zmodem check. Line feeds can be sent down the ordinary road instead.
void Emulator::ParseLocalRaw(std::string_view bytes, LocalRoad road) {
  const base::ScopedValue local{fedLocally_, true};
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (road == LocalRoad::ParserButLineFeeds && byte == ascii::kLf) {
      ProcessInputByte(byte);
    } else if (glyphs_[byte].kind != Glyph::Kind::Control && emulation_->InGround()) {
      emulation_->Print(byte);
      lastByte_ = byte;
    } else {
      emulation_->ParserStep(byte);
      lastByte_ = byte;
    }
    RunPendingRequest();
  }
  view.FollowCursor(seen_.coupling);
}

// Drops whatever was half received: the sequence in the parser, the held bytes, a lead byte and a
// single shift.
void Emulator::ParserToGround() {
  emulation_->ParserToGround();
  held_.clear();
  leadByte_ = 0;
  singleShift = 0;
}

void Emulator::CountScroll() {
  // With 4 lines per paint, the first three scrolls return here and the fourth asks for a paint.
  // Zero means that scrolling never asks for one.
  if (linesPerPaint_ == 0 || ++linesScrolled_ < linesPerPaint_) return;
  linesScrolled_ = 0;
  paintRequested_ = yield_ = true;
}

void Emulator::ProcessInputByte(uint8_t byte) {
  // The printer gets all eight bits, so this comes before the mask.
  if (road_ == Road::Printer) return PassToPrinter(byte);
  if (seen_.environment.sevenBit) byte &= ~ascii::kHighBit;
  if (road_ == Road::ShowControls) {
    ShowControl(byte);
  } else if (!TakeZmodemStart(byte)) {
    Parse(byte);
  }
  lastByte_ = byte;
}

void Emulator::Parse(uint8_t byte) {
  if (leadByte_ != 0 && TakeTrailByte(byte)) return;
  if (glyphs_[byte].kind != Glyph::Kind::Control && emulation_->InGround()) {
    emulation_->Print(byte);
  } else {
    emulation_->ParserStep(byte);
  }
}

bool Emulator::TakeTrailByte(uint8_t byte) {
  // The lead byte is used up even when the pair has no local form; the second byte is then parsed
  // on its own.
  const auto pair = HostPairToLocal(seen_.environment.host, {std::exchange(leadByte_, 0), byte});
  if (pair) screen.PutDoubleByte(pair->lead, pair->trail, attributeWord_);
  return pair.has_value();
}

bool Emulator::TakeZmodemStart(uint8_t byte) {
  if (held_.empty()) {
    // Checked for the first byte alone. A CAN inside a sequence belongs to the parser, and locally
    // fed text must not start a download.
    const bool starts = byte == ascii::kCan && lastByte_ == '*' && emulation_->InGround() && !fedLocally_ &&
                        IsSettingOn(SettingId::ZmodemAutoDownload);
    if (!starts) return false;
  }
  held_ += static_cast<char>(byte);
  if (held_ == kZmodemStart) {
    held_.clear();
    Request([this] { hooks.ZmodemAutoStart(); });
  } else if (!kZmodemStart.starts_with(held_)) {
    // CAN, B, x is replayed as three bytes. The held text is moved out first, since parsing it can
    // reach ParserToGround, which clears held_.
    for (const char held : std::exchange(held_, {})) Parse(static_cast<uint8_t>(held));
  }
  return true;
}

void Emulator::PassToPrinter(uint8_t byte) {
  if (byte == ascii::kNul || byte == ascii::kXon || byte == ascii::kXoff) return;
  const auto ends = emulation_->PrinterControllerEnds();
  held_ += static_cast<char>(byte);
  // Keeps the longest tail that may still become an ending. With the ending ESC 4, the input ESC
  // ESC 4 prints the first ESC and holds the rest. The test for empty matters when an emulation
  // has no endings at all.
  while (!held_.empty() && !StartsAny(ends, held_)) {
    const Cell cell{static_cast<uint8_t>(held_.front())};
    held_.erase(0, 1);
    hooks.PrintCell(cell);
  }
  // The change of mode changes road_, and ApplyModes then clears held_, so the ending itself is
  // not printed.
  if (IsAny(ends, held_)) Set(SettingId::PrinterMode, PrinterMode::Normal);
}

// Nothing is obeyed but the line ends, and the sequence that ends the mode when the host began it.
void Emulator::ShowControl(uint8_t byte) {
  if (leadByte_ != 0 && TakeTrailByte(byte)) return;
  if (glyphs_[byte].kind != Glyph::Kind::Control) {
    PrintByte(byte);
  } else {
    screen.PutCell(MakeCell(byte, CellClass::Control, attributeWord_));
  }
  if (byte == ascii::kLf || byte == ascii::kVt || byte == ascii::kFf) {
    LineFeed(byte);
    screen.CarriageReturn();
  }

  static constexpr std::string_view kEndOfMonitorMode[] = {"\033u", "\033X"};
  // Both arrays must have the same number of elements, or the conditional could not yield a
  // reference to either.
  const auto& ends = Family() == TerminalFamily::Wyse ? kEndOfMonitorMode : kEndOfControlRepresentation;
  held_ += static_cast<char>(byte);
  while (!held_.empty() && !StartsAny(ends, held_)) held_.erase(0, 1);
  // If the user's own ShowControlCharacters is on as well, the road stays as it is after this.
  if (IsAny(ends, held_)) Set(SettingId::AnsiShowControls, false);
}

}  // namespace terminal
