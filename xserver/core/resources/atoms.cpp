#include "xserver/core/resources/atoms.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <new>
#include <vector>

#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/protocol/window_requests.h"
#include "xserver/core/report/report.h"

namespace xserver {
namespace {

constexpr std::string_view kPredefinedNames[] = {
#define XSERVER_ATOM_NAME(id, name) name,
    XSERVER_PREDEFINED_ATOMS(XSERVER_ATOM_NAME)
#undef XSERVER_ATOM_NAME
};

std::deque<std::string> names;  // of atom 1 onwards; a deque never moves them

// Open addressing, with the name's hash in the slot, and the name itself when it is short (most are): a lookup among
// many atoms then touches one slot, where a map of nodes also touches its bucket, its node and the name's bytes.
class AtomIndex {
 public:
  static uint32_t Hash(std::string_view name) { return static_cast<uint32_t>(std::hash<std::string_view>{}(name)); }

  Atom Find(std::string_view name, uint32_t hash) const {
    if (slots_.empty()) return kNone;
    for (size_t at = hash & Mask();; at = (at + 1) & Mask()) {
      const Slot& slot = slots_[at];
      if (slot.atom == kNone) return kNone;
      if (slot.hash == hash && slot.Name() == name) return slot.atom;
    }
  }

  // Makes room for one more, so that adding it cannot fail.
  void Reserve() {
    if (2 * (count_ + 1) <= slots_.size()) return;
    std::vector<Slot> grown(std::max(kFirstSlots, 2 * slots_.size()));
    std::swap(grown, slots_);
    for (const Slot& slot : grown) {
      if (slot.atom != kNone) Place(slot);
    }
  }

  // `name` must outlive the index, and must not be in it yet.
  void Add(std::string_view name, uint32_t hash, Atom atom) {
    Slot slot{.size = static_cast<uint32_t>(name.size()), .hash = hash, .atom = atom};
    if (name.size() <= sizeof(slot.text)) {
      std::ranges::copy(name, slot.text);
    } else {
      slot.data = name.data();
    }
    Place(slot);
    ++count_;
  }

  void Clear() {
    slots_ = {};
    count_ = 0;
  }

 private:
  static constexpr size_t kFirstSlots = 256;

  struct Slot {
    uint32_t size = 0;
    uint32_t hash = 0;
    Atom atom = kNone;
    union {
      char text[16] = {};  // a name that fits
      const char* data;    // where a longer one lies
    };
    std::string_view Name() const { return {size <= sizeof(text) ? text : data, size}; }
  };

  size_t Mask() const { return slots_.size() - 1; }

  void Place(const Slot& slot) {
    size_t at = slot.hash & Mask();
    while (slots_[at].atom != kNone) at = (at + 1) & Mask();
    slots_[at] = slot;
  }

  std::vector<Slot> slots_;  // a power of two, at most half of them used
  size_t count_ = 0;
};

AtomIndex atoms;

Status ProcInternAtom(ClientRec& client, const InternAtomReq& request, std::span<uint8_t> tail) {
  const auto name = ExactText(tail, request.nameLength);
  if (!name) return BadLength;
  if (request.onlyIfExists > 1) return client.Fail(BadValue, request.onlyIfExists);
  return SendReply(client, InternAtomReply{.atom = MakeAtom(*name, !request.onlyIfExists)});
}

Status ProcGetAtomName(ClientRec& client, const GetAtomNameReq& request) {
  const std::string* name = NameForAtom(request.atom);
  if (!name) return client.Fail(BadAtom, request.atom);
  return SendReply(client, GetAtomNameReply{.nameLength = static_cast<uint16_t>(name->size())}, *name);
}

// Clients and the desktop count on the predefined numbers; without them the server cannot go on.
[[noreturn]] void AtomError() { ReportServerFatalError(Message::AtomsNotInitialized); }

// Each name must get the number of its place: a repeated name would shift every later one.
void MakePredeclaredAtoms() {
  Atom expected = kNone;
  for (const std::string_view name : kPredefinedNames) {
    if (MakeAtom(name) != ++expected) AtomError();
  }
}

}  // namespace

Atom MakeAtom(std::string_view name, bool create) {
  const uint32_t hash = AtomIndex::Hash(name);
  if (const Atom known = atoms.Find(name, hash); known != kNone) return known;
  if (!create) return kNone;
  // Running out of memory here must not leave a number that no name leads to.
  atoms.Reserve();
  names.emplace_back(name);
  const auto atom = static_cast<Atom>(names.size());
  atoms.Add(names.back(), hash, atom);
  return atom;
}

const std::string* NameForAtom(Atom atom) { return ValidAtom(atom) ? &names[atom - 1] : nullptr; }

bool ValidAtom(Atom atom) { return atom != kNone && atom <= names.size(); }

void InitAtoms() {
  FreeAllAtoms();
  try {
    MakePredeclaredAtoms();
  } catch (const std::bad_alloc&) {
    AtomError();
  }
  if (names.size() != kLastPredefinedAtom) AtomError();
}

void FreeAllAtoms() {
  atoms.Clear();
  names = {};
}

void RegisterAtomRequests() {
  static constexpr RequestEntry kRequests[] = {Handle<ProcInternAtom>(), Handle<ProcGetAtomName>()};
  RegisterRequests(kRequests);
}

}  // namespace xserver
