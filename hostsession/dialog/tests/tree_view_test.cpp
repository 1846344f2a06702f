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
}

TEST_F(TreeTest, RenamingReachesTheDescendants) {
  const HWND tree = Make(0);
  Add(tree, "^A^B^C");
  ASSERT_EQ(treeUpdateItem(tree, 0, "Z", 9), 1);
  EXPECT_EQ(FullName(tree, 0), "^Z");
  EXPECT_EQ(FullName(tree, 2), "^Z^B^C");
  EXPECT_EQ(treeGetItemData(tree, 0), 9);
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

}  // namespace
}  // namespace q7dlg::testing
