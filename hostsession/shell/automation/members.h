// The members of the session's automation interface, one row per member in the order of the interface table. The
// dispatch, the direct calls by slot and the type library are all derived from these rows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hostsession::automation {

// Slots count the interface table from 0; IUnknown and IDispatch take 0-6.
inline constexpr int kFirstMemberSlot = 7;
inline constexpr int kLastMemberSlot = 894;
// The object's virtual destructor sits after the members.
inline constexpr int kDestructorSlot = 895;
inline constexpr int kSlotCount = kDestructorSlot + 1;
// The member that returns the object itself.
inline constexpr int kObjectSlot = 219;
// A command gets at most this many argument words.
inline constexpr int kArgumentWords = 11;
// The room of a text result when the member gives no size.
inline constexpr int kTextResultCapacity = 260;

// How a command member fills one of its argument words.
enum class Word : char {
  Number = 'n',           // the next parameter, unchanged
  Text = 's',             // the next parameter, as a new ANSI text
  Zero = '0',             // the constant 0
  Result = 'r',           // address of the word returned as the result
  TextResult = 't',       // a zero-filled buffer of 261 bytes, returned as text
  SizedTextResult = 'T',  // a buffer of L + 1 bytes, L being the last parameter
  Capacity = 'c',         // address of a word holding the buffer's capacity
  Discard = 'x',          // address of an output word that nobody reads
};

// The declared type of a parameter or result.
enum class ValueType { None, Number, Text, Variant };

enum class MemberKind {
  Command,
  NumberGetter,
  NumberSetter,
  TextGetter,
  TextSetter,
  ClipboardText,
  ErrorText,
  OpenFileName,
  SaveFileName,
  LongText,
  CoreText,
  CoreNumber,
  Object,
  ObjectAgain,
};

struct Member {
  int slot = 0;
  MemberKind kind = MemberKind::Command;
  // The command number of a command member, the setting id of a getter or setter.
  int number = 0;
  // The argument words of a command member, as characters of Word.
  std::string_view words;
  // A result of 1 is returned as -1 (VARIANT_TRUE).
  bool boolean = false;
  std::string name;
  // The setter of a property shares its getter's id.
  int32_t id = 0;
  bool propertyGet = false;
  bool propertyPut = false;
  std::vector<ValueType> parameters;
  // Parameters that the type library declares optional.
  bool optionalParameters = false;
  ValueType result = ValueType::None;
};

// Every member, in slot order from kFirstMemberSlot.
std::span<const Member> Members();
// Null for a slot outside the members.
const Member* MemberAtSlot(int slot);

// The interface description that the type library is compiled from.
std::string InterfaceDescription();

}  // namespace hostsession::automation
