#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsession/dialog/tests/session_fixture.h"

namespace q7dlg::testing {
namespace {

constexpr DWORD kSorted = 0x4000;
constexpr DWORD kCollapsed = 0x10000;
constexpr DWORD kPropagation = 0x200000;
constexpr int kByPath = -3;

class TreeTest : public SessionTest {
 protected:
  HWND Make(DWORD style) {
    const HWND tree =
        CreateWindowExA(0, "Q7treeview32", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 300, main_, nullptr, nullptr, nullptr);
    vcSetStyle(tree, style);
    return tree;
  }
  static std::string FullName(HWND tree, int row) {
    char text[64] = "";
    treeGetItemFullName(tree, row, text, sizeof text);
    return text;
  }
  static int Add(HWND tree, const char* path, LPARAM data = 0) {
    return treeAddItem(tree, kByPath, 0, 0, FALSE, 0, -1, -1, path, data);
  }
};

TEST_F(TreeTest, SortedPathAddedTwiceFailsTheSecondTime) {
  const HWND tree = Make(kSorted);
  EXPECT_GE(Add(tree, "^A^B"), 0);
  EXPECT_EQ(Add(tree, "^A^B"), -1);
  ASSERT_EQ(treeGetCount(tree), 2);
  EXPECT_EQ(FullName(tree, 0), "^A") << "each node holds its own path";
  EXPECT_EQ(FullName(tree, 1), "^A^B");
  EXPECT_EQ(treeGetLevel(tree, 1), 1);
  EXPECT_EQ(treeCountItems(tree), 2);
}

TEST_F(TreeTest, SortedRowsFollowTheNames) {
  const HWND tree = Make(kSorted);
  for (const char* path : {"^C", "^A", "^B"}) Add(tree, path);
  EXPECT_EQ(FullName(tree, 0), "^A");
  EXPECT_EQ(FullName(tree, 1), "^B");
  EXPECT_EQ(FullName(tree, 2), "^C");
}

TEST_F(TreeTest, UnsortedPathAddedTwiceMakesASecondNode) {
  const HWND tree = Make(0);
  Add(tree, "^A^B");
  EXPECT_GE(Add(tree, "^A^B"), 0);
  EXPECT_EQ(treeCountItems(tree), 3);
}

TEST_F(TreeTest, CollapsedInsertionShowsChildrenOnExpansion) {
  const HWND tree = Make(kCollapsed);
  EXPECT_EQ(Add(tree, "^A^B"), -1);
  EXPECT_EQ(treeGetCount(tree), 1);
  treeSetSelection(tree, 0);
  treeExpandCurLevel(tree);
  ASSERT_EQ(treeGetCount(tree), 2);
  EXPECT_EQ(FullName(tree, 1), "^A^B");
  treeExpandCurLevel(tree);
  EXPECT_EQ(treeGetCount(tree), 1) << "collapsed again";
  EXPECT_EQ(treeCountItems(tree), 2) << "the child is hidden, not deleted";
}

std::vector<LPARAM> released;
void WINAPI Released(SessionId, LPARAM data) { released.push_back(data); }

TEST_F(TreeTest, DeletingABranchReleasesEveryNode) {
  const HWND tree = Make(0);
  Add(tree, "^A", 1);
  Add(tree, "^A^B", 2);
  Add(tree, "^A^C", 3);
  Add(tree, "^D", 4);
  released.clear();
  treeSetForEachProc(tree, Released);
  EXPECT_EQ(treeDeleteItem(tree, 0), 1);
  EXPECT_EQ(released.size(), 3u);
  EXPECT_EQ(treeGetCount(tree), 1);
  EXPECT_EQ(FullName(tree, 0), "^D");
  // The last row: the list box empties itself meanwhile, and the node is still released once.
  EXPECT_EQ(treeDeleteItem(tree, 0), 1);
  EXPECT_EQ(released, (std::vector<LPARAM>{2, 3, 1, 4}));
  EXPECT_EQ(treeGetCount(tree), 0);
  EXPECT_EQ(treeCountItems(tree), 0);
}

TEST_F(TreeTest, RenamingReachesTheDescendants) {
  const HWND tree = Make(0);
  Add(tree, "^A^B^C");
  ASSERT_EQ(treeUpdateItem(tree, 0, "Z", 9), 1);
  EXPECT_EQ(FullName(tree, 0), "^Z");
  EXPECT_EQ(FullName(tree, 2), "^Z^B^C");
  EXPECT_EQ(treeGetItemData(tree, 0), 9);
}

// A closed branch stays closed when it is renamed, so that the next toggle opens it.
TEST_F(TreeTest, RenamingAClosedBranchKeepsItClosed) {
  const HWND tree = Make(0);
  Add(tree, "^A^B");
  treeSetSelection(tree, 0);
  treeExpandCurLevel(tree);
  ASSERT_EQ(treeGetCount(tree), 1);
  ASSERT_EQ(treeUpdateItem(tree, 0, "Z", 0), 1);
  EXPECT_EQ(treeIsOpen(tree, 0), 0);
  treeExpandCurLevel(tree);
  ASSERT_EQ(treeGetCount(tree), 2);
  EXPECT_EQ(FullName(tree, 1), "^Z^B");
}

std::vector<std::pair<int, LPARAM>> walked;
BOOL WINAPI Walked(SessionId, int branch, BOOL, LPARAM data) {
  walked.emplace_back(branch, data);
  return TRUE;
}

TEST_F(TreeTest, IterateNumbersTheBranchesItEnters) {
  const HWND tree = Make(0);
  Add(tree, "^A", 1);
  Add(tree, "^A^B", 2);
  Add(tree, "^C", 3);
  Add(tree, "^C^D", 4);
  walked.clear();
  treeIterate(tree, Walked);
  EXPECT_EQ(walked, (std::vector<std::pair<int, LPARAM>>{{0, 1}, {1, 2}, {0, 3}, {2, 4}}));
}

TEST_F(TreeTest, SmallBuffersAndForeignWindows) {
  const HWND tree = Make(0);
  Add(tree, "^Eightchr");
  char text[5];
  EXPECT_EQ(treeGetItemName(tree, 0, text, sizeof text), 4);
  EXPECT_STREQ(text, "Eigh");
  EXPECT_EQ(treeGetItemName(tree, 5, text, sizeof text), -1);
  EXPECT_EQ(treeAddImage(tree, 20, "X"), -1);
  EXPECT_EQ(treeFindItem(tree, 0), 0);
  EXPECT_EQ(treeMoveItem(tree, 0, 0), 0);
  const HWND button = CreateWindowExA(0, "BUTTON", "", WS_CHILD, 0, 0, 1, 1, main_, nullptr, nullptr, nullptr);
  EXPECT_EQ(treeFindItem(button, 0), -1);
  EXPECT_EQ(treeGetLevel(button, 0), -1);
  EXPECT_EQ(treeGetTreeData(button, FALSE), nullptr);
}

TEST_F(TreeTest, OwnTreeHandedBackIsKept) {
  const HWND tree = Make(0);
  Add(tree, "^A");
  treeSetTreeData(tree, treeGetTreeData(tree, FALSE));
  EXPECT_EQ(treeGetCount(tree), 1);
  EXPECT_EQ(FullName(tree, 0), "^A");
}

TEST_F(TreeTest, ExcludedParentKeepsItsChildrenExcluded) {
  const HWND tree = Make(kPropagation);
  Add(tree, "^A^B");
  EXPECT_EQ(treeEnableItem(tree, 0, FALSE), 1);
  EXPECT_EQ(treeEnableItem(tree, 1, TRUE), -1);
  BOOL parentIncluded = TRUE;
  EXPECT_EQ(treeItemSelected(tree, 1, &parentIncluded), 1);
  EXPECT_FALSE(parentIncluded);
}

// A tree handed to another control leaves the first one: it shows nothing of it, and either control can go first.
TEST_F(TreeTest, TreeHandedToAnotherControlHasOneOwner) {
  for (const BOOL keep : {FALSE, TRUE}) {
    const HWND source = Make(0);
    Add(source, "^A");
    Add(source, "^A^B");
    const HWND target = Make(0);
    Add(target, "^Old");
    treeSetTreeData(target, treeGetTreeData(source, keep));
    EXPECT_EQ(treeGetCount(source), 0) << keep;
    EXPECT_EQ(treeCountItems(source), 0) << keep;
    ASSERT_EQ(treeGetCount(target), 2) << keep;
    EXPECT_EQ(FullName(target, 1), "^A^B");
    DestroyWindow(source);
    EXPECT_EQ(FullName(target, 0), "^A") << "the nodes outlive the control that gave them away";
    EXPECT_EQ(treeDeleteItem(target, 0), 1);
    EXPECT_EQ(treeCountItems(target), 0);
    DestroyWindow(target);
  }
}

// Deleting the rows of the node appended last leaves the next append beside the row before them.
TEST_F(TreeTest, AppendAfterDeletingTheLastAppendedBranch) {
  const HWND tree = Make(0);
  const auto append = [&](int level, const char* name) {
    return treeAppendItem(tree, -1, 0, level, name, nullptr, nullptr, TRUE, FALSE, FALSE, TRUE, -1, -1, 0);
  };
  EXPECT_EQ(append(0, "A"), 0);
  EXPECT_EQ(append(1, "A1"), 1);
  EXPECT_EQ(append(0, "B"), 2);
  EXPECT_EQ(append(1, "B1"), 3);
  EXPECT_EQ(append(2, "B2"), 4);
  EXPECT_EQ(treeDeleteItem(tree, 2), 1);
  ASSERT_EQ(treeGetCount(tree), 2);
  EXPECT_EQ(append(1, "A2"), 2) << "a sibling of A1, the row before the deleted branch";
  EXPECT_EQ(FullName(tree, 2), "^A^A2");
  EXPECT_EQ(treeGetLevel(tree, 2), 1);
}

LPARAM WINAPI Copied(SessionId, LPARAM data) { return data + 100; }

TEST_F(TreeTest, CopyingABranchReRootsItsPaths) {
  const HWND source = Make(0);
  Add(source, "^A", 1);
  Add(source, "^A^B", 2);
  Add(source, "^A^B^C", 3);
  const HWND target = Make(0);
  treeAddItem(target, -1, 0, 0, TRUE, 0, -1, -1, "X", 9);
  treeSetCopyProc(target, Copied);
  EXPECT_EQ(treeCopyItem(target, treeGetTreeData(source, FALSE), 1, 0, 0, FALSE), 1);
  ASSERT_EQ(treeGetCount(target), 3) << "B and C below the open branch X";
  EXPECT_EQ(FullName(target, 1), "^X^B");
  EXPECT_EQ(FullName(target, 2), "^X^B^C");
  EXPECT_EQ(treeGetLevel(target, 2), 2);
  EXPECT_EQ(treeGetItemData(target, 2), 103);
  EXPECT_EQ(treeCountItems(source), 3) << "the source keeps its nodes";

  // Into its own branch: the source's rows move down, and the result follows them.
  EXPECT_EQ(treeCopyItem(source, treeGetTreeData(source, FALSE), 0, 3, 2, FALSE), 0);
  EXPECT_EQ(treeCountItems(source), 6);
  EXPECT_EQ(treeCopyItem(target, reinterpret_cast<NodeTree*>(&walked), 0, 0, 0, FALSE), -1) << "not a tree";
  EXPECT_EQ(treeCopyItem(target, treeGetTreeData(source, FALSE), 40, 0, 0, FALSE), -1) << "no such row";
}

TEST_F(TreeTest, SortedAppendFindsItsRowAmongEqualLevels) {
  const HWND tree = Make(0);
  const auto append = [&](int mode, int level, const char* name, const char* full) {
    return treeAppendItem(tree, mode, 0, level, name, full, nullptr, TRUE, FALSE, FALSE, TRUE, -1, -1, 0);
  };
  EXPECT_EQ(append(-2, 0, "B", "^B"), 0);
  EXPECT_EQ(append(-2, 0, "D", "^D"), 1);
  EXPECT_EQ(append(-2, 0, "C", "^C"), 1);
  EXPECT_EQ(append(-2, 0, "c", "^c"), -1) << "an equal full name";
  EXPECT_EQ(FullName(tree, 0), "^B");
  EXPECT_EQ(FullName(tree, 2), "^D");
  EXPECT_EQ(append(-2, 0, "A", "^A"), 0);
  EXPECT_EQ(treeMoreItemsAtThisLevel(tree, 0), 1);
  EXPECT_EQ(append(-1, 1, "A1", nullptr), 1) << "below the node appended last";
  EXPECT_EQ(FullName(tree, 1), "^A^A1");
  EXPECT_EQ(append(-1, 4, "deep", nullptr), -1) << "three levels below its predecessor";
}

}  // namespace
}  // namespace q7dlg::testing
