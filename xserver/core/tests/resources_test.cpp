// Resources and atoms.
#include "xserver/core/resources/resources.h"

#include <gtest/gtest.h>
#include <xcb/xproto.h>

#include <deque>
#include <utility>

#include "xserver/core/resources/atoms.h"
#include "xserver/testing/simulation/simulated_server.h"

namespace testing {
namespace {

using namespace std::string_literals;
using namespace xserver;

// Frees another resource when it goes.
struct Thing {
  XID takesAlong = kNone;
  int deleted = 0;
};

// Frees a second resource from within a deletion, so the table is changed while it is being worked
// on. The lookup comes first because the other resource may already be gone.
void DeleteThing(Thing& thing, XID) {
  ++thing.deleted;
  if (thing.takesAlong != kNone && LookupIDByClass(thing.takesAlong, ResourceClass::Any))
    FreeResource(thing.takesAlong);
}

struct Resources : Test {
  // The braces give a count of 5000, as a number does not convert to a Thing. The vector stands
  // before the server so that it is destroyed after it: the resource table holds pointers into it.
  std::vector<Thing> things{5000};
  SimulatedServer server;
  SimulatedClient client = server.Connect();
  XID base = client.IdBase();
  ResourceType<Thing> kept = CreateNewResourceType(DeleteThing);
  // Resources of this type go with the connection even if the client asked for its resources to be
  // retained.
  ResourceType<Thing> fleeting = CreateNewResourceType(DeleteThing, ResourceClass::NeverRetain);
};

TEST_F(Resources, TypesClassesAndIdsAreHandedOutInOrder) {
  // The fixture creates `kept` first, so it gets the first free number. Creating another type
  // before it would change this value.
  EXPECT_EQ(kept.word, 10);
  EXPECT_EQ(CreateNewResourceClass(), 0x10000000);
  EXPECT_EQ(CreateNewResourceClass(), 0x08000000);
  EXPECT_EQ(FakeClientID(1), 0x20400000);
  AddResource(base + 1, kept, &things[0]);
  // The id just used is skipped, and the list goes on behind it. Listing ids does not reserve
  // them, as base + 2 is still legal below.
  EXPECT_EQ(GetXIDList(client.Record(), 2), (std::vector{base, base + 2}));
  // Refused are an id in use, one with the server's bit set, and one in another client's range.
  for (const XID id : {base + 1, base + 2 + kServerIdBit, 2 * base})
    EXPECT_FALSE(LegalNewID(id, client.Record())) << id;
  for (const XID id : {base, base + 2}) EXPECT_TRUE(LegalNewID(id, client.Record())) << id;
}

TEST_F(Resources, ServerMadeIdsAreReusedWhenTheyRunOut) {
  const XID taken = FakeClientID(1);
  AddResource(taken, kept, &things[0]);
  // The id taken first has offset 0, and these calls use up the offsets from 1 to kResourceIdMask.
  // The next call has to start over, finds 0 occupied by the resource and returns 1. The others
  // are free again because no resource was added under them.
  for (XID count = 0; count < kResourceIdMask; ++count) FakeClientID(1);
  EXPECT_EQ(FakeClientID(1), taken + 1);
}

TEST_F(Resources, AnIdCarriesSeveralEntries) {
  things[1].takesAlong = base + 2;
  AddResource(base + 1, kept, &things[0]);
  AddResource(base + 1, fleeting, &things[1]);
  AddResource(base + 2, kept, &things[2]);
  // Of several entries under one id, the one added last is found first.
  EXPECT_EQ(LookupIDByClass(base + 1, ResourceClass::Any), &things[1]);
  EXPECT_EQ(LookupIDByClass(base + 1, ResourceClass::Drawable), nullptr);
  // The type given here is the one whose delete function is skipped. Its entry goes too, but
  // things[0] stays at 0. things[1] is deleted as usual and takes base + 2 along, which gives 0,
  // 1, 1.
  FreeResource(base + 1, kept);
  EXPECT_EQ(LookupIDByType(base + 1, kept), nullptr);
  EXPECT_EQ((std::vector{things[0].deleted, things[1].deleted, things[2].deleted}), (std::vector{0, 1, 1}));
}

TEST_F(Resources, EachIsDeletedOnceWhenItsClientGoes) {
  for (XID i = 0; i < things.size(); ++i) {
    // For i = 4 the target is 4 * 7 + 2 = 30. Targets are even and leave 2 when divided by 4, so
    // they are of the retained type and take nothing along themselves. Some are thus reachable
    // both through another thing and in their own right, and must still be deleted once.
    things[i].takesAlong = i % 4 == 0 ? base + (i * 7 + 2) % things.size() : kNone;
    AddResource(base + i, i % 2 ? fleeting : kept, &things[i]);
  }
  client.Send(XCB_SET_CLOSE_DOWN_MODE, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
  client.Disconnect();
  // The odd ones are of the type that is not retained and go at the disconnect. The even ones wait
  // for the reset.
  for (XID i = 0; i < things.size(); ++i) ASSERT_EQ(things[i].deleted, i % 2) << i;
  server.Reset();
  for (const Thing& thing : things) ASSERT_EQ(thing.deleted, 1);
}

// The order of a chained table: 64 buckets at first, doubled when each holds 4 on average, up to 2048; a new entry
// heads its chain, and a growing table appends each old chain in turn to the new ones.
class ChainedOrder {
 public:
  void Add(XID id) {
    // The check comes before the insertion, so the 257th id finds 256 entries in 64 buckets and
    // doubles them first. Growth stops at 11 bits, which is 2048 buckets.
    if (count_++ >= 4 * buckets_.size() && hashBits_ < 11) Grow();
    buckets_[Hash(id)].push_front(id);
  }
  std::vector<XID> Entries() const {
    std::vector<XID> entries;
    for (const auto& chain : buckets_) entries.insert(entries.end(), chain.begin(), chain.end());
    return entries;
  }

 private:
  // Folds the higher bits into the bucket number: with 64 buckets, 65 becomes 65 ^ 1 = 64, which
  // is bucket 0. The third term must be left out from 9 bits on, since a shift by 0 would yield n
  // itself and cancel the first term.
  size_t Hash(XID id) const {
    const XID n = id & kResourceIdMask;
    const int third = hashBits_ == 6 ? 12 : hashBits_ == 7 ? 13 : hashBits_ == 8 ? 16 : 0;
    return (n ^ n >> hashBits_ ^ (third ? n >> third : 0)) & (buckets_.size() - 1);
  }
  void Grow() {
    const std::vector<std::deque<XID>> old = std::exchange(buckets_, std::vector<std::deque<XID>>(2 * buckets_.size()));
    // The bit count and the number of buckets have to change together before Hash runs again: 7
    // bits go with 128 buckets.
    ++hashBits_;
    for (const auto& chain : old) {
      for (const XID id : chain) buckets_[Hash(id)].push_back(id);
    }
  }
  std::vector<std::deque<XID>> buckets_{64};
  int hashBits_ = 6;
  size_t count_ = 0;
};

TEST_F(Resources, AManyEntriedClientIsVisitedInTheOrderOfAChainedTable) {
  constexpr XID kCount = 10'000;  // beyond 4 x 2048
  // Resized before the first pointer into the vector is handed out, because growing may move the
  // elements.
  things.resize(kCount);
  ChainedOrder expected;
  for (XID i = 0; i < kCount; ++i) {
    AddResource(base + i, kept, &things[i]);
    expected.Add(base + i);
  }
  std::vector<XID> visited;
  FindClientResourcesByType(client.Record().index, kept, [&](Thing&, XID id) { visited.push_back(id); });
  EXPECT_EQ(visited, expected.Entries());
}

TEST_F(Resources, LookupsSurviveRemovalsAmongMany) {
  for (XID i = 0; i < things.size(); ++i) {
    AddResource(base + i, kept, &things[i]);
    // The second entry points at the mirrored element, so mixing up the two types shows as a wrong
    // pointer. Id 15 loses its kept entry below but must still give things[4984] for the other
    // type.
    if (i % 5 == 0) AddResource(base + i, fleeting, &things[things.size() - 1 - i]);
  }
  for (XID i = 0; i < things.size(); i += 3) FreeResourceByType(base + i, kept);
  for (XID i = 0; i < things.size(); ++i) {
    ASSERT_EQ(LookupIDByType(base + i, kept), i % 3 ? &things[i] : nullptr) << i;
    ASSERT_EQ(LookupIDByType(base + i, fleeting), i % 5 ? nullptr : &things[things.size() - 1 - i]) << i;
  }
}

TEST(Atoms, AreNumberedInOrderByTheirExactBytes) {
  SimulatedServer server;
  SimulatedClient client = server.Connect(base::ByteOrder::Big);
  // The flag is passed as a number so that a value other than 0 and 1 can be sent, which must give
  // a value error.
  const auto intern = [&](const std::string& name, int onlyIfExists = 0) {
    return client.Ask(XCB_INTERN_ATOM, onlyIfExists, client.Body().U16(name.size()).U16(0).Text(name));
  };
  EXPECT_EQ(intern("WM_TRANSIENT_FOR", 1).U32(8), XCB_ATOM_WM_TRANSIENT_FOR);
  EXPECT_EQ(intern("_ZYV_WM_RUNNING", 1).U32(8), 92);
  EXPECT_EQ(intern("WM_NAM", 1).U32(8), XCB_NONE);
  EXPECT_EQ(intern("WM_NAM", 2).ErrorCode(), XCB_VALUE);
  // Asking for "WM_NAM" with the flag set must not have created it, or the first new atom would
  // not be this one.
  Atom next = 104;
  // The s suffix keeps the bytes after an embedded zero. Two names differ only there and need
  // different atoms, and bytes above 127 must come back unchanged.
  for (const std::string& name : {"WM_NAM"s, ""s, "a\0b"s, "a\0c"s, "\xE9t\xE9"s}) {
    EXPECT_EQ(intern(name).U32(8), next);
    EXPECT_EQ(intern(name).U32(8), next);
    const XPacket reply = client.Ask(XCB_GET_ATOM_NAME, 0, client.Body().U32(next++));
    EXPECT_EQ(reply.Text(32, reply.U16(8)), name);
  }
  // After five new names `next` is 109, the first number not handed out.
  for (const Atom unknown : {kNone, next})
    EXPECT_EQ(client.Ask(XCB_GET_ATOM_NAME, 0, client.Body().U32(unknown)).ErrorCode(), XCB_ATOM);
  // A reset drops the atoms made by clients, so numbering resumes at the same first free value.
  server.Reset();
  EXPECT_EQ(MakeAtom("new"), 104);
}

}  // namespace
}  // namespace testing
