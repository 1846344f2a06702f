#include "xserver/core/resources/atoms.h"

#include <deque>
#include <new>
#include <unordered_map>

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
std::unordered_map<std::string_view, Atom> atoms;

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
  if (const auto known = atoms.find(name); known != atoms.end()) return known->second;
  if (!create) return kNone;
  names.emplace_back(name);
  // Running out of memory here must not leave a number that no name leads to.
  try {
    return atoms[names.back()] = static_cast<Atom>(names.size());
  } catch (const std::bad_alloc&) {
    names.pop_back();
    throw;
  }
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
  atoms = {};
  names = {};
}

void RegisterAtomRequests() {
  static constexpr RequestEntry kRequests[] = {Handle<ProcInternAtom>(), Handle<ProcGetAtomName>()};
  RegisterRequests(kRequests);
}

}  // namespace xserver
