// The rows from which the members of the automation interface are derived, in a form that the compiler can read, so
// that each slot of the interface table gets a function of the member's own signature.
#pragma once

#include <string_view>

#include "hostsession/shell/automation/members.h"

namespace hostsession::automation::rows {

inline constexpr bool kBoolean = true;

// Consecutive slots that run consecutive commands with the same words.
struct CommandRow {
  int firstSlot;
  int lastSlot;
  int firstCommand;
  std::string_view words;
  bool boolean = false;
};

inline constexpr CommandRow kCommandRows[] = {
    {9, 9, 157, "snn0xxr", kBoolean},
    {10, 10, 150, "nr", kBoolean},
    {16, 18, 1, ""},
    {19, 19, 4, "n"},
    {20, 20, 5, "sssn"},
    {21, 21, 6, ""},
    {22, 22, 7, "ns"},
    {23, 37, 8, ""},
    {38, 38, 23, "nnssss"},
    {39, 39, 24, "sns"},
    {40, 40, 25, "snnnsss"},
    {41, 41, 26, "nn"},
    {42, 43, 27, ""},
    {44, 44, 29, "s"},
    {45, 45, 30, ""},
    {46, 46, 31, "sn"},
    {47, 47, 32, "nn"},
    {48, 48, 33, ""},
    {49, 49, 34, "nn"},
    {50, 51, 35, "n"},
    {52, 52, 37, "nn"},
    {53, 53, 38, "n"},
    {54, 54, 39, "nnn"},
    {55, 55, 40, "n"},
    {56, 58, 41, ""},
    {59, 60, 44, "ssnnn"},
    {61, 61, 46, "nnnsss"},
    {62, 62, 47, ""},
    {63, 63, 48, "n"},
    {64, 64, 49, ""},
    {65, 65, 50, "nn"},
    {66, 67, 51, ""},
    {68, 69, 53, "nn"},
    {70, 70, 55, "sn"},
    {71, 71, 56, "s"},
    {72, 72, 57, ""},
    {73, 73, 58, "nnsnnsnn"},
    {74, 74, 59, ""},
    {75, 75, 60, "ns"},
    {76, 79, 61, ""},
    {80, 80, 65, "nnnnnnnnnnn"},
    {81, 81, 66, ""},
    {82, 83, 67, "sn"},
    {84, 84, 69, "ns"},
    {85, 87, 70, ""},
    {88, 88, 73, "nn"},
    {89, 89, 74, ""},
    {90, 90, 75, "snn"},
    {91, 91, 76, ""},
    {92, 92, 77, "nnn"},
    {93, 93, 78, ""},
    {94, 94, 79, "n"},
    {95, 95, 80, "s"},
    {96, 97, 81, "n"},
    {98, 98, 83, ""},
    {99, 99, 84, "n"},
    {100, 100, 85, "ss"},
    {101, 101, 86, ""},
    {102, 102, 87, "nnsnn"},
    {103, 103, 88, ""},
    {104, 104, 89, "nns"},
    {105, 107, 90, ""},
    {108, 108, 93, "n"},
    {109, 109, 94, "nn"},
    {110, 110, 95, "ssns"},
    {111, 112, 96, ""},
    {113, 113, 98, "nss"},
    {114, 114, 99, "nnn"},
    {115, 116, 100, "sn"},
    {117, 118, 102, "ns"},
    {119, 120, 104, "nss"},
    {121, 123, 106, "nn"},
    {124, 124, 109, "sss"},
    {125, 125, 110, "nns"},
    {126, 126, 111, "nn"},
    {127, 128, 112, "ns"},
    {129, 129, 114, "nn"},
    {130, 131, 115, "nnnn"},
    {132, 132, 117, "sss"},
    {133, 133, 118, "nnn"},
    {134, 134, 119, "nnnn"},
    {135, 135, 120, "ssn"},
    {136, 136, 121, "nn"},
    {137, 137, 122, "snnnn"},
    {138, 138, 123, "s"},
    {139, 139, 124, ""},
    {140, 140, 125, "nns"},
    {141, 142, 126, ""},
    {143, 143, 128, "nns"},
    {144, 146, 129, ""},
    {147, 147, 132, "n"},
    {148, 148, 133, "nnn"},
    {149, 149, 134, ""},
    {150, 150, 135, "n"},
    {151, 153, 136, ""},
    {154, 154, 139, "s"},
    {155, 155, 140, "n"},
    {156, 156, 141, ""},
    {157, 157, 142, "s"},
    {158, 158, 143, "ss"},
    {159, 159, 144, "ssnn"},
    {160, 160, 145, "nssnn"},
    {161, 161, 146, "ns"},
    {162, 162, 147, "s"},
    {163, 163, 148, "n"},
    {164, 164, 149, "r"},
    {165, 165, 151, ""},
    {166, 166, 152, "sr"},
    {167, 167, 153, "nnssnnn"},
    {168, 168, 156, "nnnnxxxxx"},
    {169, 169, 158, "r"},
    {170, 173, 159, "ntc"},
    {174, 174, 163, "nr", kBoolean},
    {175, 176, 166, "sr", kBoolean},
    {177, 177, 168, "xxtc"},
    {178, 178, 169, "xxtcxxx"},
    {179, 179, 172, "nnTc"},
    {180, 181, 174, "nnr"},
    {182, 182, 176, "nnTc"},
    {183, 183, 178, "sntc"},
    {184, 184, 179, "sstc"},
    {185, 185, 180, "ssr"},
    {186, 186, 181, "ntc"},
    {187, 187, 182, "sr"},
    {188, 188, 183, "sxxnn"},
    {189, 189, 184, "stc"},
    {190, 191, 185, "snnntc"},
    {192, 192, 187, "nxxtc"},
    {193, 193, 188, "nxxtcxxx"},
    {194, 194, 189, "snnntc"},
    {195, 195, 192, "nstc"},
    {196, 196, 193, "r"},
    {197, 197, 195, "nstc"},
    {198, 199, 197, "r"},
    {200, 200, 199, "nr"},
    {201, 202, 200, "r"},
    {203, 203, 202, "sr"},
    {204, 204, 206, "nntc"},
    {205, 206, 211, "nr"},
    {207, 208, 213, "ntc"},
    {209, 209, 217, "tc"},
    {210, 210, 227, "sstc"},
    {211, 212, 231, "n"},
    {213, 213, 234, "s"},
    {214, 214, 235, "nn"},
    {215, 215, 238, "rs"},
    {216, 216, 239, "ns"},
    {217, 217, 165, "nxr"},
    {218, 218, 165, "nrx"},
};

// Slot 9 declares four parameters after its words that reach no word.
inline constexpr int kSlotWithUnusedParameters = 9;
inline constexpr int kUnusedParameters = 4;

enum SettingType : bool { kNumber, kText };

// Consecutive setting ids, each a getter and a setter in consecutive slots.
struct SettingRow {
  SettingType type;
  int firstSetting;
  int lastSetting;
};

inline constexpr int kFirstSettingSlot = 221;

inline constexpr SettingRow kSettingRows[] = {
    {kNumber, 0, 5},     {kNumber, 7, 34},    {kNumber, 370, 370}, {kNumber, 37, 39},   {kText, 40, 40},
    {kText, 471, 471},   {kText, 41, 42},     {kNumber, 45, 47},   {kText, 50, 52},     {kNumber, 53, 54},
    {kText, 55, 55},     {kNumber, 56, 56},   {kText, 57, 57},     {kNumber, 58, 62},   {kText, 63, 64},
    {kNumber, 66, 72},   {kText, 73, 74},     {kNumber, 75, 76},   {kText, 77, 78},     {kNumber, 80, 82},
    {kNumber, 406, 406}, {kNumber, 405, 405}, {kNumber, 422, 422}, {kNumber, 404, 404}, {kNumber, 416, 416},
    {kNumber, 83, 83},   {kNumber, 407, 408}, {kNumber, 468, 470}, {kNumber, 84, 84},   {kNumber, 413, 414},
    {kNumber, 85, 86},   {kNumber, 88, 89},   {kNumber, 91, 91},   {kNumber, 93, 93},   {kNumber, 96, 101},
    {kText, 102, 102},   {kNumber, 103, 104}, {kNumber, 106, 109}, {kNumber, 112, 112}, {kNumber, 116, 131},
    {kText, 132, 141},   {kText, 147, 148},   {kText, 460, 460},   {kText, 459, 459},   {kText, 149, 149},
    {kNumber, 150, 150}, {kText, 151, 151},   {kNumber, 152, 155}, {kText, 157, 158},   {kNumber, 159, 165},
    {kText, 166, 167},   {kNumber, 168, 176}, {kText, 177, 177},   {kNumber, 178, 179}, {kNumber, 182, 183},
    {kNumber, 188, 190}, {kNumber, 192, 192}, {kNumber, 196, 197}, {kNumber, 201, 201}, {kText, 230, 230},
    {kNumber, 231, 231}, {kNumber, 215, 215}, {kText, 218, 218},   {kNumber, 239, 239}, {kNumber, 426, 426},
    {kNumber, 202, 202}, {kText, 203, 207},   {kNumber, 208, 208}, {kText, 43, 43},     {kNumber, 210, 212},
    {kText, 213, 213},   {kNumber, 214, 214}, {kNumber, 220, 223}, {kNumber, 225, 225}, {kNumber, 227, 228},
    {kNumber, 242, 245}, {kText, 246, 250},   {kNumber, 253, 257}, {kText, 258, 260},   {kNumber, 261, 262},
    {kNumber, 264, 264}, {kText, 265, 265},   {kNumber, 266, 266}, {kNumber, 380, 380}, {kNumber, 267, 267},
    {kNumber, 425, 425}, {kText, 268, 268},   {kNumber, 269, 275}, {kNumber, 301, 302}, {kNumber, 305, 306},
    {kNumber, 308, 313}, {kNumber, 317, 317}, {kNumber, 316, 316}, {kNumber, 318, 318}, {kText, 319, 319},
    {kText, 364, 365},   {kText, 377, 378},   {kNumber, 366, 367}, {kNumber, 374, 374}, {kNumber, 376, 376},
    {kText, 392, 392},   {kNumber, 303, 303}, {kNumber, 276, 280}, {kNumber, 304, 304}, {kNumber, 283, 290},
    {kNumber, 410, 410}, {kNumber, 409, 409}, {kNumber, 299, 300}, {kNumber, 315, 315}, {kNumber, 314, 314},
    {kNumber, 371, 372}, {kNumber, 375, 375}, {kNumber, 389, 389}, {kNumber, 382, 384}, {kNumber, 388, 388},
    {kNumber, 429, 429}, {kNumber, 385, 387}, {kNumber, 390, 391}, {kNumber, 393, 396}, {kText, 397, 397},
    {kNumber, 431, 431}, {kNumber, 430, 430}, {kNumber, 398, 400}, {kNumber, 402, 402}, {kText, 411, 412},
    {kNumber, 415, 415}, {kNumber, 417, 418}, {kText, 419, 419},   {kText, 423, 423},   {kText, 433, 433},
    {kNumber, 421, 421}, {kNumber, 428, 428}, {kNumber, 105, 105}, {kText, 435, 435},   {kText, 219, 219},
    {kText, 445, 447},   {kText, 453, 453},   {kNumber, 438, 438}, {kNumber, 455, 455}, {kNumber, 461, 461},
    {kNumber, 463, 465}, {kText, 466, 466},   {kNumber, 473, 476}, {kNumber, 478, 478}, {kNumber, 480, 480},
};

struct SpecialRow {
  int slot;
  MemberKind kind;
  std::string_view name;
  int parameterCount;
  ValueType parameterType;
  ValueType result;
  bool property = false;
  bool optional = false;
};

inline constexpr SpecialRow kSpecialRows[] = {
    {7, MemberKind::ClipboardText, "ClipboardText", 0, ValueType::None, ValueType::Text, true},
    {8, MemberKind::ErrorText, "ErrorText", 1, ValueType::Number, ValueType::Text},
    {11, MemberKind::OpenFileName, "OpenFileName", 4, ValueType::Variant, ValueType::Text, false, true},
    {12, MemberKind::SaveFileName, "SaveFileName", 5, ValueType::Variant, ValueType::Text, false, true},
    {13, MemberKind::LongText, "LongText", 1, ValueType::Number, ValueType::Text},
    {14, MemberKind::CoreText, "CoreText", 1, ValueType::Number, ValueType::Text},
    {15, MemberKind::CoreNumber, "CoreNumber", 1, ValueType::Number, ValueType::Number},
    {219, MemberKind::Object, "Application", 0, ValueType::None, ValueType::Variant, true},
    {220, MemberKind::ObjectAgain, "Parent", 0, ValueType::None, ValueType::Variant, true},
};

inline constexpr int kMostParameters = 12;

// What a slot's function takes and returns.
struct Signature {
  MemberKind kind = MemberKind::Command;
  ValueType result = ValueType::None;
  int count = 0;
  ValueType parameters[kMostParameters] = {};
  bool found = false;

  constexpr void Add(ValueType type) { parameters[count++] = type; }
};

constexpr Signature CommandSignature(const CommandRow& row, int slot) {
  Signature signature;
  signature.found = true;
  bool sized = false;
  for (const char word : row.words) {
    switch (Word{word}) {
      case Word::Number:
        signature.Add(ValueType::Number);
        break;
      case Word::Text:
        signature.Add(ValueType::Text);
        break;
      case Word::Result:
        signature.result = ValueType::Number;
        break;
      case Word::TextResult:
        signature.result = ValueType::Text;
        break;
      case Word::SizedTextResult:
        signature.result = ValueType::Text;
        sized = true;
        break;
      case Word::Zero:
      case Word::Capacity:
      case Word::Discard:
        break;
    }
  }
  if (slot == kSlotWithUnusedParameters) {
    for (int i = 0; i < kUnusedParameters; ++i) signature.Add(ValueType::Number);
  }
  if (sized) signature.Add(ValueType::Number);
  return signature;
}

constexpr Signature SignatureAt(int slot) {
  for (const CommandRow& row : kCommandRows) {
    if (slot >= row.firstSlot && slot <= row.lastSlot) return CommandSignature(row, slot);
  }
  for (const SpecialRow& row : kSpecialRows) {
    if (slot != row.slot) continue;
    Signature signature;
    signature.kind = row.kind;
    signature.result = row.result;
    signature.found = true;
    for (int i = 0; i < row.parameterCount; ++i) signature.Add(row.parameterType);
    return signature;
  }
  int first = kFirstSettingSlot;
  for (const SettingRow& row : kSettingRows) {
    const int slots = 2 * (row.lastSetting - row.firstSetting + 1);
    if (slot >= first && slot < first + slots) {
      const ValueType type = row.type == kText ? ValueType::Text : ValueType::Number;
      Signature signature;
      signature.found = true;
      if ((slot - first) % 2 == 0) {
        signature.kind = row.type == kText ? MemberKind::TextGetter : MemberKind::NumberGetter;
        signature.result = type;
      } else {
        signature.kind = row.type == kText ? MemberKind::TextSetter : MemberKind::NumberSetter;
        signature.Add(type);
      }
      return signature;
    }
    first += slots;
  }
  return {};
}

}  // namespace hostsession::automation::rows
