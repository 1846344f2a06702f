#include <gtest/gtest.h>

#include "ftp/common/item_data.h"
#include "ftp/common/menus.h"

namespace ftp {
namespace {

using namespace std::string_literals;

std::string BytesOf(LPCITEMIDLIST list) { return {reinterpret_cast<const char*>(list), ItemIdListSize(list)}; }

TEST(Items, HaveExactBytes) {
  EXPECT_EQ(BytesOf(MakeItemId(ItemKind::Site, "").get()), "\x10\0\xEF\xCD\xAB\x89\0\0\0\0\0\0\3\0\0\0\0\0"s);
  const CFtpItemData file{
      .name = CFtpString{"a;1"}, .time = {2001, 2, 6, 3}, .size = 0x100000002, .flags = 0x11, .kind = ItemKind::File};
  const std::string bytes = BytesOf(file.ToItemIdList().get());
  EXPECT_EQ(bytes,
            "\x29\0\xEF\xCD\xAB\x89"
            "a;1\0\0\0\x11\xD1\7\2\0\6\0\3\0\0\0\0\0\0\0\0\0\2\0\0\0\1\0\0\0\1\0\0\0\0\0"s);

  CFtpItemData read;
  for (int length = 0; length < 39; ++length)
    EXPECT_TRUE(!read.FromBuffer(&bytes[2], length) && read.kind == ItemKind::None);
  ASSERT_TRUE(read.FromBuffer(&bytes[2], 39));
  EXPECT_EQ(read.size, file.size);
  EXPECT_EQ(read.GetNameNoVersion(), "a");
  EXPECT_EQ(read.GetShellAttributes(), 0x50000131);
  EXPECT_FALSE(MakeItemId(ItemKind::File, std::string(70000, 'x')));
}

TEST(Items, ListsAreJoinedSplitAndFound) {
  const com::Apartment apartment;
  CItemIdList list{MakeItemId(ItemKind::Site, "site").get()};
  CItemIdList last, parent;
  list.SplitLast(&last, &parent);
  EXPECT_EQ(BytesOf(parent), "\0\0"s);
  list.Append(MakeItemId(ItemKind::Folder, "pub").get());
  list.SplitLast(&last, &list);
  EXPECT_EQ(ViewItem(last).name, "pub");
  EXPECT_EQ(ViewItem(LastItemId(list)).name, "site");

  CItemIdList computer;
  computer.FromSpecialFolder(nullptr, CSIDL_DRIVES);
  ASSERT_TRUE(list.FromPath(computer.GetDisplayName(nullptr, SHGDN_INFOLDER)));
  EXPECT_EQ(BytesOf(list), BytesOf(computer));
  EXPECT_FALSE(list.FromPath("no such thing"));
  EXPECT_FALSE(GetNamespaceRootIdList());
}

TEST(Items, NamesOfAnyLengthTravelWhole) {
  for (const std::string& name : {"short"s, std::string(MAX_PATH - 1, 'x'), "ftp://host/" + std::string(400, 'y')}) {
    STRRET text;
    PutText(text, name);
    EXPECT_EQ(text.uType, name.size() < MAX_PATH ? STRRET_CSTR : STRRET_WSTR);
    EXPECT_EQ(TakeText(text, nullptr), name);
  }
}

// A name given as an offset into the item is read inside the item's own bytes, whatever the offset says.
TEST(Items, NamesAtAnOffsetStayInsideTheItem) {
  struct {
    USHORT cb = sizeof(*this) - sizeof(USHORT);
    char bytes[6] = {'a', 'b', 'c', 'd', 'e', 'f'};  // no terminator
    USHORT end = 0;
  } item;
  const auto* id = reinterpret_cast<LPCITEMIDLIST>(&item);
  const struct {
    UINT offset;
    std::string name;
  } kCases[] = {{2, "abcdef"}, {4, "cdef"}, {8, ""}, {0xFFFF, ""}};
  for (const auto& [offset, name] : kCases) {
    STRRET text{.uType = STRRET_OFFSET};
    text.uOffset = offset;
    EXPECT_EQ(TakeText(text, id), name) << offset;
  }
}

TEST(Menus, MergingReusesItemsOfTheSameText) {
  const win::Menu target{CreatePopupMenu()};
  const win::Menu source{CreatePopupMenu()};
  AppendMenuA(target, MF_STRING, 5, "&Delete");
  AppendMenuA(source, MF_STRING, 1, "Open");
  AppendMenuA(source, MF_STRING, 2, "d&elete");
  AppendMenuA(source, MF_STRING, 50, "Too high");
  EXPECT_EQ(MergeMenu(target, source, {.position = 0, .offset = 100, .highest = 120, .separate = true}), 103);
  ASSERT_EQ(GetMenuItemCount(target), 3);
  EXPECT_EQ(GetMenuItemID(target, 0), 101);
  EXPECT_EQ(GetMenuItemID(target, 2), 102);
}

}  // namespace
}  // namespace ftp
