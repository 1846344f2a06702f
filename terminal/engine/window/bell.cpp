/*
 * Sounds the bell as a tone built in memory, and falls back to the system beep if the simple sound
 * is chosen or the tone can't be played. A bell within 125 ms of the last one sounded is dropped.
 */
#include "terminal/engine/window/bell.h"

#include <windows.h>

#include <mmsystem.h>

#include <cmath>
#include <numbers>

#include "base/byte_writer.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/ticks.h"

namespace terminal {
namespace {

constexpr int kBellMilliseconds = 125;

// A WAVE file with a tone that dies away.
base::ByteVector MakeTone(double hertz) {
  constexpr uint32_t kRate = 11025;
  constexpr uint32_t kSamples = kRate * kBellMilliseconds / 1000;
  // What follows the RIFF size field before the samples: 4 bytes for WAVE, 8 + 16 for the format
  // chunk and 8 for the head of the data chunk.
  constexpr uint32_t kHeaderRest = 36;
  constexpr uint32_t kFormatSize = 16;
  // Eight-bit samples are unsigned around 128, so a loudness of 80 keeps them between 48 and 208.
  constexpr int kSilence = 128;
  constexpr int kLoudness = 80;
  base::ByteWriter out;
  out.Text("RIFF").U32(kHeaderRest + kSamples).Text("WAVEfmt ").U32(kFormatSize);
  out.U16(WAVE_FORMAT_PCM).U16(1).U32(kRate).U32(kRate).U16(1).U16(CHAR_BIT).Text("data").U32(kSamples);
  for (uint32_t i = 0; i < kSamples; ++i) {
    const double level = std::sin(2 * std::numbers::pi * hertz * i / kRate) * (kSamples - i) / kSamples;
    out.U8(static_cast<uint8_t>(kSilence + kLoudness * level));
  }
  return out.Take();
}

bool PlayBell(TerminalSound sound) {
  // The tones are static because SND_ASYNC goes on reading the memory after PlaySoundA has
  // returned.
  static const base::ByteVector vt100 = MakeTone(787);
  static const base::ByteVector vt220 = MakeTone(2000);
  if (sound == TerminalSound::Simple) return false;
  const base::ByteVector& tone = sound == TerminalSound::Vt100 ? vt100 : vt220;
  return PlaySoundA(reinterpret_cast<const char*>(tone.data()), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}

}  // namespace

void TerminalBeep() {
  static int64_t silentUntil = 0;
  if (!IsSettingOn(SettingId::Bell) || NowMilliseconds() < silentUntil) return;
  silentUntil = NowMilliseconds() + kBellMilliseconds;
  if (!PlayBell(GetSettingAs<TerminalSound>(SettingId::TerminalSound))) MessageBeep(MB_OK);
}

}  // namespace terminal
