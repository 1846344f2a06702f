#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsession/dialog/base/messages.h"
#include "hostsession/dialog/tests/session_fixture.h"

namespace q7dlg::testing {
namespace {

constexpr DWORD kSorted = 0x4000;
constexpr DWORD kCollapsed = 0x10000;
constexpr DWORD kPropagation = 0x200000;
constexpr int kByPath = -3;

// A parent as the library's dialogs are: it answers the session query and hands the list's drawing to it.
LRESULT CALLBACK DrawingParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kSessionQuery) return SessionTest::kSession;
  if (message == WM_DRAWITEM || message == WM_MEASUREITEM) {
    const int id = message == WM_DRAWITEM ? int(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->CtlID)
                                          : int(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID);
    if (const HWND control = GetDlgItem(window, id)) return vcParentMessage(control, window, message, wParam, lParam);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class TreeTest : public SessionTest {
 protected:
  void TearDown() override {
    if (parent_) DestroyWindow(parent_);
    SessionTest::TearDown();
  }
  // A tree in a shown parent of the session, so that it loads images and paints.
  HWND MakeShown(DWORD style) {
    WNDCLASSA parentClass{0,       DrawingParent, 0,       0,       GetModuleHandleA(nullptr),
                          nullptr, nullptr,       nullptr, nullptr, "Q7TreeTestParent"};
    RegisterClassA(&parentClass);
    parent_ = CreateWindowExA(0, "Q7TreeTestParent", "Tree", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 340, main_,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
    const HWND tree = CreateWindowExA(0, "Q7treeview32", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 300, parent_,
                                      HMENU(INT_PTR(100)), nullptr, nullptr);
    vcSetStyle(tree, style);
    return tree;
  }
  HWND parent_ = nullptr;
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

  // A full name that the caller gave keeps its own prefix; only its last component changes.
  const int row = treeAppendItem(tree, -1, 0, 0, "Y", "^Sites^Y", nullptr, TRUE, FALSE, FALSE, TRUE, -1, -1, 0);
  ASSERT_GE(row, 0);
  ASSERT_EQ(treeUpdateItem(tree, row, "W", 0), 1);
  EXPECT_EQ(FullName(tree, row), "^Sites^W");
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

  // Without a full name the item is sought by the path that it would have beside each row.
  EXPECT_EQ(append(-1, 1, "A3", nullptr), 2);
  EXPECT_EQ(append(-2, 1, "A2", nullptr), 2);
  EXPECT_EQ(FullName(tree, 2), "^A^A2");
  EXPECT_EQ(append(-2, 1, "a3", nullptr), -1) << "an equal path";
}

// Each row's elements as the list base holds them.
constexpr int kBitmapElement = 1;
constexpr int kLevelImages = 0x80000;

// A failed or row-less add keeps its images to the new node and leaves the selected row's alone.
TEST_F(TreeTest, ImagesOfAnAddWithoutARowGoToTheNewNode) {
  const HWND tree = MakeShown(kSorted | kCollapsed | kLevelImages);
  ASSERT_EQ(treeAddImage(tree, 4, "BITMAP_NORMAL_MASK"), 4);
  ASSERT_EQ(treeAddImage(tree, 5, "BITMAP_NORMAL_FOLDER"), 5);
  ASSERT_EQ(treeAddImage(tree, 8, "BITMAP_FLOPPY_MASK"), 8);
  ASSERT_EQ(treeAddImage(tree, 9, "BITMAP_FLOPPY"), 9);
  ASSERT_EQ(treeAddItem(tree, kByPath, 0, 0, FALSE, 0, 8, 8, "^C", 0), 0);
  const LRESULT explicitPair = itemGetElement(tree, 0, kBitmapElement);
  ASSERT_EQ(Add(tree, "^A"), 0);
  const LRESULT leafPair = itemGetElement(tree, 0, kBitmapElement);
  ASSERT_NE(leafPair, explicitPair);
  treeSetSelection(tree, 0);
  EXPECT_EQ(treeAddItem(tree, kByPath, 0, 0, FALSE, 0, 8, 8, "^A", 0), -1) << "a sorted duplicate";
  EXPECT_EQ(treeAddItem(tree, kByPath, 0, 0, FALSE, 0, 8, 8, "^A^B", 0), -1) << "no row below the top level";
  EXPECT_EQ(itemGetElement(tree, 0, kBitmapElement), leafPair) << "the selected row keeps its images";
  treeExpandCurLevel(tree);
  ASSERT_EQ(FullName(tree, 1), "^A^B");
  EXPECT_EQ(itemGetElement(tree, 1, kBitmapElement), explicitPair) << "the hidden node kept its own";
}

// Children come back closed from an expansion, and show the closed images of their level.
TEST_F(TreeTest, ExpandedChildrenShowTheirClosedImages) {
  const HWND tree = MakeShown(kLevelImages);
  for (const auto& [slot, name] : {std::pair{4, "BITMAP_NORMAL_MASK"}, std::pair{5, "BITMAP_NORMAL_FOLDER"},
                                   std::pair{6, "BITMAP_FLOPPY_MASK"}, std::pair{7, "BITMAP_FLOPPY"}}) {
    ASSERT_EQ(treeAddImage(tree, slot, name), slot);
  }
  const auto branch = [&](const char* path) { return treeAddItem(tree, kByPath, 0, 0, TRUE, 0, -1, -1, path, 0); };
  ASSERT_EQ(branch("^A"), 0);
  ASSERT_EQ(branch("^A^B"), 1);
  ASSERT_EQ(Add(tree, "^A^C"), 2);
  const LRESULT closedPair = itemGetElement(tree, 2, kBitmapElement);
  treeSetSelection(tree, 0);
  treeExpandCurLevel(tree);
  ASSERT_EQ(treeGetCount(tree), 1);
  treeExpandCurLevel(tree);
  ASSERT_EQ(treeGetCount(tree), 3);
  EXPECT_EQ(treeIsOpen(tree, 1), 0);
  EXPECT_EQ(itemGetElement(tree, 1, kBitmapElement), closedPair);
}

// In an unsorted tree a node added by path shows below its previous sibling's branch, not at the end.
TEST_F(TreeTest, PathAddedRowsFollowTheTree) {
  const HWND tree = Make(0);
  Add(tree, "^A^B");
  Add(tree, "^C");
  EXPECT_EQ(Add(tree, "^A^D"), 2);
  EXPECT_EQ(FullName(tree, 2), "^A^D");
  EXPECT_EQ(FullName(tree, 3), "^C");
}

// Placement 2 takes the row before the given one; before row 0 there is only the root.
TEST_F(TreeTest, AddingBeforeARowTakesTheRowBefore) {
  const HWND tree = Make(0);
  const auto beside = [&](int row, int placement, const char* name) {
    return treeAddItem(tree, row, 0, 0, FALSE, placement, -1, -1, name, 0);
  };
  EXPECT_EQ(beside(-1, 0, "X"), 0);
  EXPECT_EQ(beside(0, 2, "Y"), 0) << "the root: the first top-level node";
  EXPECT_EQ(FullName(tree, 1), "^X");
  EXPECT_EQ(beside(-1, 2, "Z"), 1) << "beside the row before the last";
  EXPECT_EQ(FullName(tree, 1), "^Z");
  EXPECT_EQ(FullName(tree, 2), "^X");
}

TEST_F(TreeTest, FirstAppendOfADeeperItemIsATopLevelNode) {
  const HWND tree = Make(0);
  EXPECT_EQ(treeAppendItem(tree, -1, 0, 1, "A", nullptr, nullptr, TRUE, FALSE, FALSE, TRUE, -1, -1, 0), 0);
  EXPECT_EQ(treeGetLevel(tree, 0), 0);
  EXPECT_EQ(FullName(tree, 0), "^A");
}

int expansions = 0;
BOOL WINAPI Expanded(SessionId, int) {
  ++expansions;
  return FALSE;
}

// A branch at the maximum level is a leaf: its expand procedure is not called either.
TEST_F(TreeTest, BranchAtTheMaximumLevelIsNotFilled) {
  const HWND tree = Make(0);
  treeAppendItem(tree, -1, 0, 0, "A", nullptr, nullptr, TRUE, TRUE, FALSE, TRUE, -1, -1, 0);
  ASSERT_EQ(treeAppendItem(tree, -1, 0, 1, "B", nullptr, nullptr, TRUE, TRUE, FALSE, FALSE, -1, -1, 0), 1);
  treeSetDblClkProc(tree, Expanded);
  treeSetSelection(tree, 1);
  treeExpandCurLevel(tree);
  ASSERT_EQ(treeIsOpen(tree, 1), 0) << "a shown branch comes open; the first toggle closes it";
  expansions = 0;
  treeSetMaxLevel(tree, 1);
  treeExpandCurLevel(tree);
  EXPECT_EQ(expansions, 0);
  treeSetMaxLevel(tree, 0);
  treeExpandCurLevel(tree);
  EXPECT_EQ(expansions, 1);
}

TEST_F(TreeTest, DestroyingTheControlReleasesItsNodes) {
  const HWND tree = Make(0);
  Add(tree, "^A", 1);
  Add(tree, "^A^B", 0);
  Add(tree, "^A^C", 3);
  Add(tree, "^D", 0);
  treeSetForEachProc(tree, Released);
  released.clear();
  DestroyWindow(tree);
  EXPECT_EQ(released, (std::vector<LPARAM>{3, 1, 0})) << "a top-level node always, the others when not 0";
}

// Within one control only a copy placed before a row answers with the source's new row.
TEST_F(TreeTest, CopyAnswersTheSourceRowUnlessPlacedBefore) {
  const HWND tree = Make(0);
  treeAddItem(tree, kByPath, 0, 0, TRUE, 0, -1, -1, "^A", 0);
  Add(tree, "^A^B");
  EXPECT_EQ(treeCopyItem(tree, treeGetTreeData(tree, FALSE), 1, 0, 0, FALSE), 1) << "B's copy went above it";
  EXPECT_EQ(FullName(tree, 2), "^A^B");
  EXPECT_EQ(treeCountItems(tree), 3);
}

// The list box scrolls sideways as far as the widest row reaches, deeper rows further.
TEST_F(TreeTest, WideRowsWidenTheScrollExtent) {
  const HWND tree = Make(0);
  Add(tree, "^Name");
  const LRESULT shallow = SendMessageA(tree, LB_GETHORIZONTALEXTENT, 0, 0);
  EXPECT_GT(shallow, 0);
  Add(tree, "^Name^Name^Name");
  EXPECT_GT(SendMessageA(tree, LB_GETHORIZONTALEXTENT, 0, 0), shallow);
}

// The selection is a band behind the text alone: the rest of the row keeps the window colour, with no focus frame.
TEST_F(TreeTest, SelectionCoversTheTextOnly) {
  const HWND tree = MakeShown(0);
  Add(tree, "^A");
  treeSetSelection(tree, 0);
  SetFocus(tree);
  RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  RECT row{};
  SendMessageA(tree, LB_GETITEMRECT, 0, LPARAM(&row));
  const HDC dc = GetDC(tree);
  const int middle = (row.top + row.bottom) / 2;
  EXPECT_EQ(GetPixel(dc, row.right - 10, middle), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(GetPixel(dc, row.right - 10, row.top), GetSysColor(COLOR_WINDOW)) << "no focus frame";
  EXPECT_EQ(GetPixel(dc, row.left + 3, row.top + 1), GetSysColor(COLOR_HIGHLIGHT)) << "behind the text";
  ReleaseDC(tree, dc);
}

}  // namespace
}  // namespace q7dlg::testing
