// The values of the enumerated settings. Documents store them, so the order of each list is fixed.
#pragma once

#include "terminal/common/script_hooks.h"  // ScriptLanguage

namespace terminal {

enum class TerminalType {
  Vt52,
  Vt102,
  Vt400Seven,
  Vt400Eight,
  BbsAnsi,
  ScoAnsi,
  AddsVp2,
  Wyse50,
  Wyse60,
  Dg215,
  // Accepted, and stored as the VT400 type of the same width.
  Vt220Seven,
  Vt220Eight,
  Vt300Seven,
  Vt300Eight,
};

enum class TerminalId { Vt100, Vt101, Vt102, Vt220, Vt320, Vt420, Zyv, Vt80, Vt100J, Vt102J, Vt220J, Vt282, Vt382 };

enum class NationalSet {
  None,
  Dutch,
  Finnish,
  French,
  Canadian,
  German,
  Italian,
  NorwegianDanish,
  Portuguese,
  Spanish,
  Swedish,
  Swiss,
  British,
};

enum class HostCharacterSet {
  DecSupplemental,
  IsoLatin1,
  Pc437,
  Pc850,
  HpRoman8,
  Pc852,
  Pc855,
  Pc857,
  Pc860,
  Pc861,
  Pc863,
  Pc864,
  Pc865,
  Pc869,
  IsoLatin2,
  IsoCyrillic,
  IsoArabic,
  IsoGreek,
  IsoHebrew,
  IsoTurkish,
  ShiftJis,
  Jis1990,
  Jis1983,
  Jis1978,
  DecKanji1983,
  DecKanji1978,
  EucKanji,
  Big5,
  Ccdc,
  GbChinese,
  Korean,
  HpGreek,
  DecGreek,
  Pc437Greek,
  EasternEurope7Bit,
  Pc866,
  JisKatakana,
  NecN88,
  Pc862,
  HpHebrew,
  DecHebrew,
  Hebrew7Bit,
  DecCyrillic,
  HpTurkish,
  DecTurkish,
  Pc220Spanish,
  Pc437Turkish,
  SBig5,
  Thai988Tiso,
  ThaiTiso,
  ThaiKu,
  ThaiPrime,
  DgInternational,
  Windows1250,
  LatinGreek7,
};

enum class TextFileCharacterSet { Dos, Windows };
enum class CursorShape { Block, Line };
enum class HostStatusLine { None, Indicator, HostWritable };
enum class BackspaceSends { Delete, Backspace };
enum class ScrollMethod { Bitmap, Standard, Automatic };
// The values after By1 double the number of lines each.
enum class JumpScrollSpeed { Unlimited, Page, By1 };
enum class TerminalSound { Simple, Vt100, Vt220 };
enum class AnsiScreenColor { Black, Blue, Green, Cyan, Red, Magenta, Yellow, White };

enum class WyseNewLine { Cr, CrLf, Tab };  // a received CR, the Return key and the Enter key
enum class WyseAttributeMode { Character, Line, Page };
enum class WyseBlockTerminator { UsCr, CrLfEtx };
enum class WyseStatusLine { Off, Edit, Standard };

enum class PrinterMode { Normal, AutoPrint, Controller };
enum class ColumnsExceeded { Wrap, Truncate, Ignore };
enum class PrintFileExists { Ask, Replace, Append };
enum class PrinterOrientation { Default, Portrait, Landscape };

enum class ConnectionIndicator { Off, Cts, Dsr, Dcd };
enum class StartupAction { Config, Basic, New, Open, Template, NoConnect, OpenSettings };

enum class TransferProtocol { Zyv, Zmodem, Xmodem, Kermit, Ftp, OldZyv };
// The protocols other than ZYV know only the first two.
enum class TransferMethod { Ascii, Binary, Image, AutoDetect };
enum class TransferDisposition {
  Append,
  AskUser,
  Cancel,
  Delete,
  Overwrite,
  Purge,
  Rename,
  Resume,
  Skip,
  Update,
  UseRemote,
};
enum class AutoDetectType { Binary, Ascii, Image, Scan, AskUser };
enum class HostSystem { Hp3000, Hp1000, Vms, Unix, Other };
enum class TransferLink { SevenBit, EightBit, UserDefined };
enum class TransferCompression { None, RunLength, Huffman };
enum class FastFileTransfer { Never, Negotiate, Always };
enum class MpeFilenames { Mpe, Posix, MpeOnly, Automatic };
enum class KermitChecksum { OneByte, TwoBytes, Crc };
enum class XmodemExtension { None, Crc, OneK };
enum class FilenameCase { Lower, Upper, Preserve };

enum class TrafficTrace { Off, On, Timed };
enum class HotspotChord { Left, Middle, Right, LeftDoubleClick, MiddleDoubleClick, RightDoubleClick };
enum class SaveChanges { Never, Ask, Always };
enum class DefaultHost { Unix, OpenVms };
enum class WebSecurity { Always, Never, Ask };

}  // namespace terminal
