// "Q7treeview32": a tree of caret-separated paths shown in an owner-drawn list box. Expanding a node inserts rows for
// its children below it and collapsing removes them; a branch may be filled the first time it opens.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/dialog/base/control_factories.h"
#include "hostsession/dialog/base/gdi_objects.h"
#include "hostsession/dialog/base/text_utils.h"
#include "hostsession/dialog/controls/owner_draw_list.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

constexpr DWORD kSorted = kStyle4000;
constexpr DWORD kLines = kStyle8000;
constexpr DWORD kCollapsedInsertion = kStyle10000;
constexpr DWORD kLevelImages = kStyle80000;
constexpr DWORD kIncludeImages = kStyle100000;
constexpr DWORD kIncludePropagation = kStyle200000;
constexpr int kImageSlots = 20;
constexpr int kLevelIndent = 15;
constexpr int kBoxSize = 9;
constexpr int kRowIndentUnit = 6;
constexpr char kSeparator = '^';
enum AddMode : int { kBeside = -1, kByBranch = -2, kByPath = -3, kPathFirst = -4, kPathFirstToo = -5 };
enum Placement : int { kBefore = 2 };
enum AppendMode : int { kAppendAfter = -1, kAppendSorted = -2, kAppendSortedAfter = -3 };

// The closed and open image slots of a new node (-1 for none).
struct NodeImages {
  int closed = -1;
  int open = -1;
};

std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  std::string current;
  for (size_t i = 0; i < path.size();) {
    const size_t size = CharacterSize(path, i);
    if (size == 1 && path[i] == kSeparator) {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current.append(path.substr(i, size));
    }
    i += size;
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

std::string Compose(const std::string& parentPath, const std::string& name) {
  return parentPath + (!name.empty() && name[0] == kSeparator ? "" : "^") + name;
}

}  // namespace

struct TreeNode {
  std::string name;
  std::string fullName;
  std::string option;
  LPARAM data = 0;
  int closedImage = -1;
  int openImage = -1;
  bool visible = false;
  bool open = false;
  bool populated = false;
  bool branch = false;
  bool included = true;
  bool parentIncluded = true;
  int level = -1;
  TreeNode* parent = nullptr;
  std::vector<std::unique_ptr<TreeNode>> children;

  TreeNode* NextSibling() const {
    if (!parent) return nullptr;
    auto& siblings = parent->children;
    const auto found = std::ranges::find_if(siblings, [this](const auto& child) { return child.get() == this; });
    return found != siblings.end() && found + 1 != siblings.end() ? (found + 1)->get() : nullptr;
  }
  // Each node's full name is its own path, so a rename reaches every descendant.
  void Rename(const std::string& parentPath) {
    fullName = Compose(parentPath, name);
    for (auto& child : children) child->Rename(fullName);
  }
};

struct NodeTree {
  NodeTree() { Live().insert(this); }
  ~NodeTree() { Live().erase(this); }
  NodeTree(const NodeTree&) = delete;
  NodeTree& operator=(const NodeTree&) = delete;
  // Trees reach callers as bare pointers; only those that exist are taken back.
  static std::set<const NodeTree*>& Live() {
    static std::set<const NodeTree*> trees;
    return trees;
  }
  static bool IsLive(const NodeTree* tree) { return tree && Live().contains(tree); }

  TreeReleaseProc release = nullptr;
  SessionId session = 0;
  HWND control = nullptr;
  TreeNode root;
  bool sorted = false;

  void Release(TreeNode& node, bool always) {
    for (auto& child : node.children) Release(*child, false);
    if (release && (always || node.data != 0)) release(session, node.data);
  }
};

class TreeView : public OwnerDrawList {
 public:
  explicit TreeView(HWND window) : OwnerDrawList(window, ControlType::ListBox), tree_(std::make_unique<NodeTree>()) {
    SetWindowLongPtrA(window, GWL_STYLE,
                      GetWindowLongPtrA(window, GWL_STYLE) | WS_CHILD | WS_VSCROLL | WS_BORDER | LBS_NOTIFY |
                          LBS_OWNERDRAWFIXED | LBS_WANTKEYBOARDINPUT | LBS_DISABLENOSCROLL);
    tree_->control = window;
  }
  ~TreeView() override {
    for (HBITMAP& image : images_) {
      if (image) DeleteObject(image);
    }
    // The rows go before the nodes they point at; the nodes are then deleted, each handed back to the release
    // procedure, unless the tree was taken out to outlive the control.
    const bool keep = keepNodes_;
    keepNodes_ = true;
    Reset();
    if (keep && detached_) {
      tree_.release();
      return;
    }
    if (!keep) {
      for (auto& child : tree_->root.children) tree_->Release(*child, true);
    }
  }

  void AfterCreate() override {
    tree_->sorted = StyleFlag(kSorted);
    tree_->session = Session();
  }
  void SetStyle(DWORD bits) override {
    OwnerDrawList::SetStyle(bits);
    tree_->sorted = StyleFlag(kSorted);
  }

  TreeNode* NodeAt(int row) const {
    const ListItemRecord* record = Record(row == -1 ? int(CallBase(LB_GETCURSEL, 0, 0)) : row);
    return record ? reinterpret_cast<TreeNode*>(record->values[0]) : nullptr;
  }
  int RowOf(const TreeNode* node) const {
    for (int row = 0; row < count_; ++row) {
      if (NodeAt(row) == node) return row;
    }
    return -1;
  }

  int AddImage(int slot, const char* name) {
    if (slot == -1) {
      const auto free = std::ranges::find(images_, nullptr);
      if (free == std::end(images_)) return -1;
      slot = int(free - std::begin(images_));
    }
    if (slot < 0 || slot >= kImageSlots || !name) return -1;
    const HBITMAP bitmap = LoadBitmapA(ResourceModule(), name);
    if (!bitmap) return -1;
    if (images_[slot]) DeleteObject(images_[slot]);
    images_[slot] = bitmap;
    MeasureBitmap(bitmap, nullptr);
    return slot;
  }

  TreeNode* InsertChild(TreeNode& parent, const std::string& name, int at = -1) {
    auto node = std::make_unique<TreeNode>();
    node->name = name;
    node->parent = &parent;
    node->level = parent.level + 1;
    node->fullName = Compose(parent.fullName, name);
    node->parentIncluded = parent.level < 0 || (parent.parentIncluded && parent.included);
    auto& siblings = parent.children;
    size_t position = at < 0 ? siblings.size() : std::min<size_t>(size_t(at), siblings.size());
    if (tree_->sorted && at < 0) {
      // Siblings are in name order: the new one goes after its equals.
      position = size_t(std::upper_bound(siblings.begin(), siblings.end(), name,
                                         [](const std::string& key, const std::unique_ptr<TreeNode>& sibling) {
                                           return base::CompareIgnoringCase(key, sibling->name) < 0;
                                         }) -
                        siblings.begin());
    }
    TreeNode* raw = node.get();
    siblings.insert(siblings.begin() + long(position), std::move(node));
    return raw;
  }

  int ShowRow(TreeNode& node, int position) {
    if (!StyleFlag(kCollapsedInsertion) && node.parent && node.parent->level >= 0) node.parent->open = true;
    node.visible = true;
    const int row = Insert(position, node.name.c_str());
    if (row < 0) return row;
    SetItemElement(row, kValue1, LPARAM(&node));
    SetItemElement(row, kLevel, node.level);
    if (node.branch && !StyleFlag(kCollapsedInsertion)) node.open = true;
    ChooseImages(node, row);
    WidenExtent(row);
    return row;
  }

  // With lines the text follows the node's own column; otherwise each level indents by the width of the row's
  // image, and rows without an image by a small fixed step.
  void SetIndent(const TreeNode& node, int row) {
    const ListItemRecord* record = Record(row);
    if (!record) return;
    int indent = (node.level + 1) * kLevelIndent;
    if (!StyleFlag(kLines)) {
      const bool image = record->bitmap || record->mask;
      indent = node.level * (image && record->bitmapWidth > 0 ? record->bitmapWidth : kRowIndentUnit);
    }
    SetItemElement(row, kIndent, indent);
  }

  // Where the row's text starts and ends, in the row's coordinates.
  std::pair<int, int> TextSpan(int row) const {
    const ListItemRecord* record = Record(row);
    if (!record) return {0, 0};
    int left = BitmapColumn(record);
    if (!record->bitmap && !record->mask) left += record->indent;
    const HDC dc = GetDC(window_);
    const HGDIOBJ before = SelectObject(dc, font_ ? HGDIOBJ(font_) : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32A(dc, record->text.c_str(), int(record->text.size()), &size);
    SelectObject(dc, before);
    ReleaseDC(window_, dc);
    return {left, left + size.cx + 2};
  }

  // The list box scrolls sideways as far as the widest row shown so far reaches.
  void WidenExtent(int row) {
    const int width = TextSpan(row).second;
    if (width <= widestRow_) return;
    widestRow_ = width;
    CallBase(LB_SETHORIZONTALEXTENT, WPARAM(width), 0);
  }

  void ChooseImages(const TreeNode& node, int row) {
    int first = -1;
    if (StyleFlag(kIncludeImages)) {
      first = node.included ? 0 : 2;
    } else if (StyleFlag(kLevelImages)) {
      if (node.closedImage >= 0) {
        first = node.open && node.openImage >= 0 ? node.openImage : node.closedImage;
      } else if (node.level == 0) {
        first = node.branch ? (node.open && images_[2] ? 2 : 0) : 4;
      } else if (node.level == 1) {
        first = node.open && images_[6] ? 6 : 4;
      } else if (node.level == 2) {
        first = images_[8] ? 8 : 4;
      } else if (node.level == 3) {
        first = images_[10] ? 10 : 4;
      }
    }
    if (first >= 0 && first + 1 < kImageSlots) {
      if (images_[first]) SetItemElement(row, kMask, LPARAM(images_[first]));
      if (images_[first + 1]) SetItemElement(row, kBitmap, LPARAM(images_[first + 1]));
    }
    SetIndent(node, row);
  }

  int AddByPath(int mode, const std::string& path, LPARAM data, bool branch, NodeImages images) {
    const auto parts = SplitPath(path);
    if (parts.empty()) return -1;
    TreeNode* at = &tree_->root;
    for (size_t i = 0; i < parts.size(); ++i) {
      const bool last = i + 1 == parts.size();
      TreeNode* found = FindChild(*at, parts[i]);
      if (last && found && tree_->sorted) return -1;
      if (!found || last) {
        found = InsertChild(*at, parts[i]);
        found->branch = !last || branch;
        if (!last) found->populated = true;
        if (!last && (!StyleFlag(kCollapsedInsertion) || found->level == 0)) ShowRow(*found, RowFor(*found));
      }
      at = found;
    }
    at->data = data;
    at->populated = true;
    at->closedImage = images.closed;
    at->openImage = images.open;
    if (StyleFlag(kCollapsedInsertion) && at->level > 0) return -1;
    const int position = mode == kPathFirst || mode == kPathFirstToo ? 0 : RowFor(*at);
    return ShowRow(*at, position);
  }

  // The last child of that name; siblings of a sorted tree are in name order, so it is found by halving.
  TreeNode* FindChild(TreeNode& parent, const std::string& name) const {
    auto& children = parent.children;
    if (tree_->sorted) {
      const auto after = std::upper_bound(children.begin(), children.end(), name,
                                          [](const std::string& key, const std::unique_ptr<TreeNode>& sibling) {
                                            return base::CompareIgnoringCase(key, sibling->name) < 0;
                                          });
      if (after == children.begin()) return nullptr;
      TreeNode* candidate = (after - 1)->get();
      return base::EqualsIgnoringCase(candidate->name, name) ? candidate : nullptr;
    }
    TreeNode* found = nullptr;
    for (auto& child : children) {
      if (base::EqualsIgnoringCase(child->name, name)) found = child.get();
    }
    return found;
  }

  // The row where a new node shows: below its previous sibling's branch, else below its parent.
  int RowFor(const TreeNode& node) const {
    const auto& siblings = node.parent->children;
    const auto self = siblings.begin() + SiblingIndex(node);
    for (auto previous = self; previous != siblings.begin();) {
      --previous;
      if ((*previous)->visible) return RowAfterBranch(**previous);
    }
    if (node.parent->level < 0) return 0;
    const int parentRow = RowOf(node.parent);
    return parentRow < 0 ? count_ : parentRow + 1;
  }

  // The node's place among its siblings. Those of a sorted tree are in name order, so it is looked for among its
  // equals first.
  int SiblingIndex(const TreeNode& node) const {
    const auto& siblings = node.parent->children;
    if (tree_->sorted) {
      const auto [first, last] = std::equal_range(
          siblings.begin(), siblings.end(), node.name,
          [](const auto& one, const auto& other) { return base::CompareIgnoringCase(NameOf(one), NameOf(other)) < 0; });
      const auto self = std::find_if(first, last, [&](const auto& child) { return child.get() == &node; });
      if (self != last) return int(self - siblings.begin());
    }
    return IndexOf(node);
  }
  static const std::string& NameOf(const std::string& name) { return name; }
  static const std::string& NameOf(const std::unique_ptr<TreeNode>& node) { return node->name; }

  // In a sorted tree the rows of the top level are in name order, so a top-level node's row is found by halving.
  int TopLevelRow(const TreeNode& top) const {
    int low = 0, high = count_;
    while (low < high) {
      const int middle = (low + high) / 2;
      const TreeNode* at = NodeAt(middle);
      if (!at) return RowOf(&top);
      while (at->level > 0) at = at->parent;
      if (at == &top) {
        if (NodeAt(middle) == &top) return middle;
        high = middle;
        continue;
      }
      if (base::CompareIgnoringCase(at->name, top.name) < 0) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    return NodeAt(low) == &top ? low : RowOf(&top);
  }

  // The row below the last visible row of the node's branch.
  int RowAfterBranch(const TreeNode& node) const {
    if (node.level < 0) return count_;
    const int row = tree_->sorted && node.level == 0 ? TopLevelRow(node) : RowOf(&node);
    if (row < 0) return count_;
    int next = row + 1;
    while (next < count_ && NodeAt(next) && NodeAt(next)->level > node.level) ++next;
    return next;
  }

  int AddByBranch(int number, const std::string& path, LPARAM data, bool branch, NodeImages images) {
    int counted = 0;
    TreeNode* target = nullptr;
    Walk(tree_->root, [&](TreeNode& node) {
      if (node.branch && ++counted == number) target = &node;
      return !target;
    });
    const auto parts = SplitPath(path);
    TreeNode* node = InsertChild(target ? *target : tree_->root, parts.empty() ? path : parts.back(), target ? 0 : -1);
    node->fullName = path;
    node->branch = branch;
    node->data = data;
    node->populated = true;
    node->closedImage = images.closed;
    node->openImage = images.open;
    if (StyleFlag(kCollapsedInsertion) && node->level > 0) return -1;
    const int position = target ? (RowOf(target) < 0 ? count_ : RowOf(target) + 1) : count_;
    return ShowRow(*node, position);
  }

  // Where a node added beside a row goes: the first child of an open or empty branch, else the next sibling.
  struct Spot {
    TreeNode* parent;
    int index;
    int row;  // the reference row; the new node's row follows it
  };
  Spot Beside(int row, int placement) {
    if (row == -1) row = count_ - 1;
    if (placement == kBefore) --row;
    TreeNode* reference = row >= 0 ? NodeAt(row) : nullptr;
    if (!reference) return {&tree_->root, 0, -1};
    if (reference->branch && (reference->open || reference->children.empty())) {
      reference->open = true;
      return {reference, 0, row};
    }
    return {reference->parent, IndexOf(*reference) + 1, row};
  }
  static int IndexOf(const TreeNode& node) {
    const auto& siblings = node.parent->children;
    return int(std::ranges::find_if(siblings, [&](const auto& c) { return c.get() == &node; }) - siblings.begin());
  }

  int AddBeside(int row, int placement, const std::string& name, LPARAM data, bool branch, NodeImages images) {
    const Spot spot = Beside(row, placement);
    TreeNode* node = InsertChild(*spot.parent, name, spot.index);
    node->branch = branch;
    node->data = data;
    node->populated = true;
    node->closedImage = images.closed;
    node->openImage = images.open;
    return ShowRow(*node, spot.row + 1);
  }

  // Copies a node with its branch below a row of this control; the source may be this control's own tree.
  int Copy(NodeTree* source, int sourceRow, int row, int placement, bool collapsed) {
    TreeView* from = NodeTree::IsLive(source) ? GetControl<TreeView>(source->control) : nullptr;
    if (!from || from->tree_.get() != source) return -1;
    if (sourceRow == -1) sourceRow = int(from->CallBase(LB_GETCURSEL, 0, 0));
    const TreeNode* original = from->NodeAt(sourceRow);
    if (!original) return -1;
    // The branch is listed before anything is added, since the copy may land inside it.
    std::vector<const TreeNode*> originals{original};
    Walk(const_cast<TreeNode&>(*original), [&](TreeNode& node) {
      originals.push_back(&node);
      return true;
    });
    const Spot spot = Beside(row, placement);
    const bool allRows = !collapsed || original->open;
    std::vector<TreeNode*> copies;  // the latest copy at each depth below the original
    int position = spot.row + 1;
    for (const TreeNode* copied : originals) {
      const size_t depth = size_t(copied->level - original->level);
      TreeNode* node = depth == 0
                           ? InsertChild(*spot.parent, copied->name, spot.index)
                           : InsertChild(*copies[depth - 1], copied->name, int(copies[depth - 1]->children.size()));
      copies.resize(depth);
      copies.push_back(node);
      node->branch = copied->branch;
      node->populated = copied->populated;
      node->closedImage = copied->closedImage;
      node->openImage = copied->openImage;
      node->data = copy_ ? copy_(tree_->session, copied->data) : copied->data;
      if (depth == 0 || allRows) {
        const int added = ShowRow(*node, position);
        if (added >= 0) position = added + 1;
      }
    }
    if (!allRows) {
      copies.front()->open = false;
      RefreshImages(*copies.front(), RowOf(copies.front()));
    }
    // Only a copy placed before a row of its own control can move the source's row.
    return from == this && placement == kBefore ? RowOf(original) : sourceRow;
  }

  // Places a node of a flat list given in tree order (see treeAppendItem).
  int Append(int mode, int level, const std::string& name, const char* fullName, bool collapsed, TreeNode*& made) {
    TreeNode* anchor = appendNode_;
    int position = -1;
    if (mode == kAppendSorted || mode == kAppendSortedAfter) {
      // Without a full name the item's path beside a row of its level is that row's parent path and its name.
      const auto key = [&](const TreeNode& beside) {
        return fullName ? std::string(fullName) : Compose(beside.parent ? beside.parent->fullName : "", name);
      };
      const int appendRow = mode == kAppendSortedAfter && appendNode_ ? RowOf(appendNode_) : -1;
      position = count_;
      for (int at = appendRow + 1; at < count_; ++at) {
        const TreeNode* node = NodeAt(at);
        if (!node) continue;
        if (mode == kAppendSortedAfter && node->level < level) {
          position = at;
          break;
        }
        if (node->level != level) continue;
        const int order = base::CompareIgnoringCase(node->fullName, key(*node));
        if (order == 0) return -1;
        if (order > 0) {
          position = at;
          break;
        }
      }
      anchor = position > 0 ? NodeAt(position - 1) : nullptr;
    } else if (mode >= 0) {
      position = std::min(mode, count_);
    }
    TreeNode* parent = &tree_->root;
    int index = 0;
    if (anchor) {
      const int difference = anchor->level - level;
      if (difference < 0 && difference >= -2) {
        parent = anchor;
      } else if (difference >= 0 && difference <= 2) {
        TreeNode* sibling = anchor;
        for (int up = 0; up < difference; ++up) sibling = sibling->parent;
        parent = sibling->parent;
        index = IndexOf(*sibling) + 1;
      } else {
        return -1;
      }
    }
    made = InsertChild(*parent, name, index);
    made->fullName = fullName ? std::string(fullName) : Compose(parent->fullName, name);
    if (mode != kAppendSortedAfter) appendNode_ = made;
    if (StyleFlag(kCollapsedInsertion) && made->level > 0) return -1;
    if (collapsed && made->level > 0 && !parent->open) return -1;
    if (position < 0) position = parent->level < 0 && index == 0 ? 0 : RowAfterBranch(*PreviousOf(*made));
    return position;
  }
  // The node whose branch ends just before this one in tree order: its previous sibling, else its parent.
  static TreeNode* PreviousOf(TreeNode& node) {
    const int index = IndexOf(node);
    return index > 0 ? node.parent->children[size_t(index) - 1].get() : node.parent;
  }

  template <class Visit>
  static bool Walk(TreeNode& from, Visit visit) {
    for (auto& child : from.children) {
      if (!visit(*child) || !Walk(*child, visit)) return false;
    }
    return true;
  }

  void Collapse(TreeNode& node, int row) {
    node.open = false;
    while (row + 1 < count_) {
      TreeNode* below = NodeAt(row + 1);
      if (!below || below->level <= node.level) break;
      RemoveRow(row + 1, false);
    }
    RefreshImages(node, row);
  }

  void Expand(TreeNode& node, int row) {
    node.open = true;
    int position = row + 1;
    for (auto& child : node.children) {
      child->open = false;
      const bool collapsed = StyleFlag(kCollapsedInsertion);
      const int added = ShowRow(*child, position);
      if (!collapsed) child->open = false;
      if (added < 0) continue;
      ChooseImages(*child, added);  // the row showed the child open until now
      position = added + 1;
    }
    RefreshImages(node, row);
  }

  void Toggle(int row) {
    TreeNode* node = NodeAt(row);
    if (!node) return;
    const HCURSOR before = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    if (node->open) {
      Collapse(*node, row);
    } else if (expand_ && node->branch && !node->populated && !AtMaxLevel(*node)) {
      node->open = node->populated = true;
      if (!expand_(tree_->session, row)) node->open = false;
      RefreshImages(*node, row);
      CallBase(LB_SETCURSEL, WPARAM(row), 0);
    } else if (!node->children.empty() && !AtMaxLevel(*node)) {
      Expand(*node, row);
    }
    SetCursor(before);
  }

  // Nodes at the maximum level are leaves, whatever they hold.
  bool AtMaxLevel(const TreeNode& node) const { return maxLevel_ != 0 && node.level >= maxLevel_; }

  void RefreshImages(const TreeNode& node, int row) {
    ChooseImages(node, row);
    RECT rect;
    if (CallBase(LB_GETITEMRECT, WPARAM(row), LPARAM(&rect)) != LB_ERR) InvalidateRect(window_, &rect, TRUE);
  }

  // Removes a row; unless the node is only hidden, it is deleted with its branch.
  void RemoveRow(int row, bool deleteNode) {
    TreeNode* node = NodeAt(row);
    if (!node) return;
    node->visible = false;
    DeleteItem(row);
    if (!deleteNode || keepNodes_) return;
    tree_->Release(*node, true);
    TreeNode* parent = node->parent;
    // Rows of the branch go first; they point at the nodes.
    for (int below = row; below < count_ && NodeAt(below) && IsInside(NodeAt(below), node);) DeleteItem(below);
    // The next append goes beside the row before the deleted branch.
    if (appendNode_ && IsInside(appendNode_, node)) appendNode_ = row > 0 ? NodeAt(row - 1) : nullptr;
    std::erase_if(parent->children, [node](const auto& child) { return child.get() == node; });
    if (count_ == 0) appendNode_ = nullptr;
  }

  static bool IsInside(const TreeNode* node, const TreeNode* branch) {
    for (const TreeNode* at = node; at; at = at->parent) {
      if (at == branch) return true;
    }
    return false;
  }

  void Clear() {
    const bool keep = keepNodes_;
    keepNodes_ = true;
    Reset();
    CallBase(LB_RESETCONTENT, 0, 0);
    keepNodes_ = keep;
    if (!keepNodes_) {
      for (auto& child : tree_->root.children) tree_->Release(*child, true);
      tree_->root.children.clear();
    } else {
      Walk(tree_->root, [](TreeNode& node) {
        node.visible = false;
        return true;
      });
    }
    appendNode_ = nullptr;
  }

  int Iterate(TreeIterateProc procedure) {
    if (!procedure) return 0;
    int branches = 0;
    std::function<bool(TreeNode&, int)> visit = [&](TreeNode& parent, int number) {
      for (auto& child : parent.children) {
        if (!procedure(tree_->session, number, child->included, child->data)) return false;
        if (child->branch || !child->children.empty()) {
          const int mine = ++branches;
          if (!visit(*child, mine)) return false;
        }
      }
      return true;
    };
    visit(tree_->root, 0);
    return 1;
  }

  int Update(int row, const char* name, LPARAM data) {
    TreeNode* node = NodeAt(row);
    if (!node) return 0;
    if (name) {
      // The last component of the node's own full name is replaced, so that a full name given to treeAppendItem
      // keeps its prefix; the descendants follow the new path.
      node->name = name;
      const size_t last = node->fullName.rfind('^');
      node->Rename(last == std::string::npos ? node->parent->fullName : node->fullName.substr(0, last));
    }
    node->data = data;
    // The row is built again in place; the node keeps its open or closed state and its children's rows.
    const bool open = node->open;
    DeleteItem(row);
    ShowRow(*node, row);
    node->open = open;
    RefreshImages(*node, row);
    CallBase(LB_SETCURSEL, WPARAM(row), 0);
    return 1;
  }

  int Enable(int row, bool included) {
    TreeNode* node = NodeAt(row);
    if (!node) return -1;
    if (StyleFlag(kIncludePropagation)) {
      if (included && !node->parentIncluded) return -1;
      if (!included) {
        Walk(*node, [](TreeNode& below) {
          below.parentIncluded = false;
          return true;
        });
      } else {
        for (auto& child : node->children) child->parentIncluded = true;
      }
      InvalidateRect(window_, nullptr, TRUE);
    }
    node->included = included;
    RefreshImages(*node, row);
    return 1;
  }

  void SetTree(NodeTree* tree) {
    if (!NodeTree::IsLive(tree) || tree == tree_.get()) return;
    // A control that still shows the tree gives it up; one whose control has gone is taken as it is.
    TreeView* holder = GetControl<TreeView>(tree->control);
    std::unique_ptr<NodeTree> taken =
        holder && holder->tree_.get() == tree ? holder->GiveUpTree() : std::unique_ptr<NodeTree>(tree);
    keepNodes_ = false;
    Clear();
    tree_ = std::move(taken);
    tree_->control = window_;
    detached_ = false;
    Walk(tree_->root, [this](TreeNode& node) {
      if (node.visible) {
        node.visible = false;
        ShowRow(node, count_);
      }
      return true;
    });
  }

  // Drops the rows without touching the nodes, and starts an empty tree of this control's own.
  std::unique_ptr<NodeTree> GiveUpTree() {
    keepNodes_ = true;
    Reset();
    CallBase(LB_RESETCONTENT, 0, 0);
    keepNodes_ = detached_ = false;
    appendNode_ = nullptr;
    std::unique_ptr<NodeTree> given = std::move(tree_);
    tree_ = std::make_unique<NodeTree>();
    tree_->control = window_;
    tree_->sorted = StyleFlag(kSorted);
    tree_->session = given->session;
    return given;
  }

  NodeTree* Detach(bool keep) {
    keepNodes_ = keep;
    detached_ = keep;
    return tree_.get();
  }

  // The selection shows as a band behind the text alone, with no focus frame; rows under an excluded parent are
  // drawn grayed, text and lines alike.
  void DrawItem(const DRAWITEMSTRUCT& given) override {
    if (given.itemAction == ODA_FOCUS) return;
    DRAWITEMSTRUCT draw = given;
    draw.itemState &= ~UINT(ODS_FOCUS);
    const TreeNode* node = int(draw.itemID) >= 0 ? NodeAt(int(draw.itemID)) : nullptr;
    const bool grayed = node && StyleFlag(kIncludePropagation) && !node->parentIncluded;
    if (grayed) draw.itemState |= ODS_DISABLED;
    OwnerDrawList::DrawItem(draw);
    if (!StyleFlag(kLines) || !node) return;
    const HDC dc = draw.hDC;
    const GdiObjects& o = SharedObjects();
    const COLORREF colour = GetSysColor(grayed ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
    const RECT& r = draw.rcItem;
    const int middle = (r.top + r.bottom) / 2;
    const auto dots = [&](int x1, int y1, int x2, int y2) {
      for (int x = x1, y = y1; x <= x2 && y <= y2; x += x1 == x2 ? 0 : 2, y += y1 == y2 ? 0 : 2) {
        SetPixel(dc, x, y, colour);
        if (x1 == x2 && y1 == y2) break;
      }
    };
    for (const TreeNode* at = node->parent; at && at->level >= 0; at = at->parent) {
      if (at->NextSibling()) {
        const int x = r.left + at->level * kLevelIndent + kLevelIndent / 2;
        dots(x, r.top, x, r.bottom);
      }
    }
    const int x = r.left + node->level * kLevelIndent + kLevelIndent / 2;
    const bool firstTop = node->level == 0 && node->parent->children.front().get() == node;
    dots(x, firstTop ? middle : r.top, x, node->NextSibling() ? r.bottom : middle);
    dots(x, middle, x + kLevelIndent / 2 + 2, middle);
    const bool box = (!node->children.empty() || (node->branch && !node->populated)) && !AtMaxLevel(*node);
    if (box) {
      RECT square{x - kBoxSize / 2, middle - kBoxSize / 2, x + kBoxSize / 2 + 1, middle + kBoxSize / 2 + 1};
      FillRect(dc, &square, o.windowBrush ? o.windowBrush : GetSysColorBrush(COLOR_WINDOW));
      FrameRect(dc, &square, grayed ? GetSysColorBrush(COLOR_GRAYTEXT) : GetSysColorBrush(COLOR_WINDOWTEXT));
      const HGDIOBJ before = SelectObject(dc, grayed ? o.greyTextPen : o.windowTextPen);
      MoveToEx(dc, x - 2, middle, nullptr);
      LineTo(dc, x + 3, middle);
      if (!node->open) {
        MoveToEx(dc, x, middle - 2, nullptr);
        LineTo(dc, x, middle + 3);
      }
      SelectObject(dc, before);
      boxX_ = x - kBoxSize / 2;
    }
  }

  void DrawBackground(const DRAWITEMSTRUCT& draw, const ListItemRecord* record) override {
    const GdiObjects& o = SharedObjects();
    RECT fill = draw.rcItem;
    InflateRect(&fill, 1, 1);
    FillRect(draw.hDC, &fill, o.windowBrush ? o.windowBrush : GetSysColorBrush(COLOR_WINDOW));
    if (!record || !(draw.itemState & ODS_SELECTED)) return;
    const auto [left, right] = TextSpan(int(draw.itemID));
    const RECT band{draw.rcItem.left + left, draw.rcItem.top, draw.rcItem.left + right, draw.rcItem.bottom};
    FillRect(draw.hDC, &band, o.highlightBrush ? o.highlightBrush : GetSysColorBrush(COLOR_HIGHLIGHT));
  }

  LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam) override {
    const int x = short(LOWORD(lParam));
    const int row = int(CallBase(LB_GETTOPINDEX, 0, 0)) + (itemHeight_ > 0 ? short(HIWORD(lParam)) / itemHeight_ : 0);
    const TreeNode* node = NodeAt(row);
    if (node && StyleFlag(kLines)) {
      const int box = node->level * kLevelIndent + kLevelIndent / 2 - kBoxSize / 2;
      if (x >= box - 2 && x <= box + 11) {
        Toggle(row);
        CallBase(LB_SETCURSEL, WPARAM(row), 0);
        return 0;
      }
    }
    return OwnerDrawList::OnLButtonDown(message, wParam, lParam);
  }

  LRESULT ParentMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && HIWORD(wParam) == LBN_DBLCLK) {
      Toggle(int(CallBase(LB_GETCURSEL, 0, 0)));
      return 0;
    }
    return OwnerDrawList::ParentMessage(window, message, wParam, lParam);
  }

  // The indent of the owner-drawn list places the text after the level columns.
  void MeasureItem(MEASUREITEMSTRUCT& measure) override {
    HFONT font = parent_ ? HFONT(SendMessageA(parent_, WM_GETFONT, 0, 0)) : nullptr;
    const HDC dc = GetDC(window_);
    const HGDIOBJ before = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, before);
    ReleaseDC(window_, dc);
    int height = metrics.tmHeight + metrics.tmExternalLeading;
    if (const HBITMAP member = LoadBitmapA(ResourceModule(), "BITMAP_MEMBER")) {
      BITMAP info{};
      GetObjectA(member, sizeof info, &info);
      height = std::max<int>(height, info.bmHeight + 2);
      DeleteObject(member);
    }
    measure.itemHeight = UINT(height + height % 2);
    itemHeight_ = int(measure.itemHeight);
  }

  // The system list box empties itself with LB_RESETCONTENT when its last row goes; that reset belongs to the
  // removal under way and must leave the rows' records and the nodes to it.
  bool DeleteItem(int index) override {
    removingRow_ = true;
    const bool removed = OwnerDrawList::DeleteItem(index);
    removingRow_ = false;
    return removed;
  }

  bool Intercept(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message == LB_RESETCONTENT && removingRow_) {
      result = CallBase(message, wParam, lParam);
      return true;
    }
    if (message == LB_DELETESTRING) {
      if (!NodeAt(int(wParam))) return OwnerDrawList::Intercept(message, wParam, lParam, result);
      RemoveRow(int(wParam), true);
      result = count_;
      return true;
    }
    if (message == LB_RESETCONTENT) {
      Clear();
      result = 0;
      return true;
    }
    return OwnerDrawList::Intercept(message, wParam, lParam, result);
  }

  TreeExpandProc expand_ = nullptr;
  TreeCopyProc copy_ = nullptr;
  int maxLevel_ = 0;
  TreeNode* appendNode_ = nullptr;
  std::unique_ptr<NodeTree> tree_;

  NodeTree& Tree() { return *tree_; }

 private:
  HBITMAP images_[kImageSlots]{};
  bool keepNodes_ = false;
  bool detached_ = false;
  bool removingRow_ = false;
  int boxX_ = 0;
  int widestRow_ = 0;
};

ControlObject* MakeTreeView(HWND window) { return new TreeView(window); }

namespace {

TreeView* Tree(HWND window) { return GetControl<TreeView>(window); }

// No exception leaves the library: a node that cannot be made fails the call.
template <class Call>
int Guarded(Call call, int failure = -1) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return failure;
  }
}

int CopyText(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  return int(base::CopyText({buffer, size_t(size)}, text));
}

}  // namespace

extern "C" {

int WINAPI treeAddImage(HWND window, int slot, const char* name) {
  TreeView* tree = Tree(window);
  return tree ? tree->AddImage(slot, name) : -1;
}

int WINAPI treeAddItem(HWND window, int mode, int branch, int, BOOL isBranch, int placement, int closedImage,
                       int openImage, const char* path, LPARAM data) {
  TreeView* tree = Tree(window);
  if (!tree || !path) return -1;
  const NodeImages images{closedImage, openImage};
  return Guarded([&] {
    if (mode == kByBranch) return tree->AddByBranch(branch, path, data, isBranch != FALSE, images);
    if (mode <= kByPath) return tree->AddByPath(mode, path, data, isBranch != FALSE, images);
    return tree->AddBeside(mode, placement, path, data, isBranch != FALSE, images);
  });
}

int WINAPI treeAppendItem(HWND window, int mode, int, int level, const char* name, const char* fullName,
                          const char* option, BOOL included, BOOL branch, BOOL collapsed, BOOL populated,
                          int closedImage, int openImage, LPARAM data) {
  TreeView* tree = Tree(window);
  if (!tree || !name || level < 0) return -1;
  return Guarded([&] {
    TreeNode* node = nullptr;
    const int position = tree->Append(mode, level, name, fullName, collapsed != FALSE, node);
    if (!node) return -1;
    if (option) node->option = option;
    node->included = included != FALSE;
    node->branch = branch != FALSE;
    node->populated = populated != FALSE;
    node->data = data;
    node->closedImage = closedImage;
    node->openImage = openImage;
    node->parentIncluded =
        !node->parent || node->parent->level < 0 || (node->parent->parentIncluded && node->parent->included);
    return position < 0 ? -1 : tree->ShowRow(*node, position);
  });
}

int WINAPI treeFindItem(HWND window, LPARAM) { return Tree(window) ? 0 : -1; }
int WINAPI treeMoveItem(HWND window, LPARAM, LPARAM) { return Tree(window) ? 0 : -1; }

int WINAPI treeGetCurSel(HWND window) { return Tree(window) ? int(SendMessageA(window, LB_GETCURSEL, 0, 0)) : -1; }

void WINAPI treeSetSelection(HWND window, int row) {
  TreeView* tree = Tree(window);
  if (!tree) return;
  if (GetWindowLongA(window, GWL_STYLE) & LBS_EXTENDEDSEL) {
    tree->CallBase(LB_SETSEL, row >= 0, row);
  } else {
    tree->CallBase(LB_SETCURSEL, WPARAM(row), 0);
  }
}

int WINAPI treeDeleteItem(HWND window, int row) {
  TreeView* tree = Tree(window);
  if (!tree) return -1;
  if (TreeNode* node = tree->NodeAt(row); node && node->open) tree->Collapse(*node, row);
  tree->RemoveRow(row, true);
  return 1;
}

void WINAPI treeExpandCurLevel(HWND window) {
  if (TreeView* tree = Tree(window)) tree->Toggle(int(SendMessageA(window, LB_GETCURSEL, 0, 0)));
}

int WINAPI treeGetItemName(HWND window, int row, char* buffer, int size) {
  TreeView* tree = Tree(window);
  const TreeNode* node = tree ? tree->NodeAt(row) : nullptr;
  return node ? CopyText(node->name, buffer, size) : -1;
}

int WINAPI treeGetItemFullName(HWND window, int row, char* buffer, int size) {
  TreeView* tree = Tree(window);
  const TreeNode* node = tree ? tree->NodeAt(row) : nullptr;
  return node ? CopyText(node->fullName, buffer, size) : -1;
}

int WINAPI treeGetItemOptionText(HWND window, int row, char* buffer, int size) {
  TreeView* tree = Tree(window);
  const TreeNode* node = tree ? tree->NodeAt(row) : nullptr;
  return node ? CopyText(node->option, buffer, size) : -1;
}

LPARAM WINAPI treeGetItemData(HWND window, int row) {
  TreeView* tree = Tree(window);
  const TreeNode* node = tree ? tree->NodeAt(row) : nullptr;
  return node ? node->data : -1;
}

void WINAPI treeSetItemData(HWND window, int row, LPARAM data) {
  TreeView* tree = Tree(window);
  if (TreeNode* node = tree ? tree->NodeAt(row) : nullptr) node->data = data;
}

void WINAPI treeClear(HWND window) {
  if (TreeView* tree = Tree(window)) tree->Clear();
}

int WINAPI treeGetCount(HWND window) { return Tree(window) ? int(SendMessageA(window, LB_GETCOUNT, 0, 0)) : 0; }

void WINAPI treeSetForEachProc(HWND window, TreeReleaseProc procedure) {
  TreeView* tree = Tree(window);
  if (!tree) return;
  tree->Tree().release = procedure;
  tree->Tree().session = tree->Session();
}

int WINAPI treeIterate(HWND window, TreeIterateProc procedure) {
  TreeView* tree = Tree(window);
  return tree ? tree->Iterate(procedure) : 0;
}

void WINAPI treeSetCopyProc(HWND window, TreeCopyProc procedure) {
  if (TreeView* tree = Tree(window)) tree->copy_ = procedure;
}

int WINAPI treeCopyItem(HWND window, NodeTree* source, int sourceRow, int row, int placement, BOOL collapsed) {
  TreeView* tree = Tree(window);
  return tree ? Guarded([&] { return tree->Copy(source, sourceRow, row, placement, collapsed != FALSE); }) : -1;
}

void WINAPI treeSetDblClkProc(HWND window, TreeExpandProc procedure) {
  if (TreeView* tree = Tree(window)) tree->expand_ = procedure;
}

NodeTree* WINAPI treeGetTreeData(HWND window, BOOL keep) {
  TreeView* tree = Tree(window);
  return tree ? tree->Detach(keep != FALSE) : nullptr;
}

void WINAPI treeSetTreeData(HWND window, NodeTree* nodes) {
  if (TreeView* tree = Tree(window)) tree->SetTree(nodes);
}

int WINAPI treeUpdateItem(HWND window, int row, const char* name, LPARAM data) {
  TreeView* tree = Tree(window);
  return tree ? Guarded([&] { return tree->Update(row, name, data); }, 0) : 0;
}

int WINAPI treeGetLevel(HWND window, int row) {
  TreeView* tree = Tree(window);
  const TreeNode* node = tree ? tree->NodeAt(row) : nullptr;
  return node ? node->level : -1;
}

int WINAPI treeMoreItemsAtThisLevel(HWND window, int row) {
  TreeView* tree = Tree(window);
  const TreeNode* node = tree ? tree->NodeAt(row) : nullptr;
  return node ? (node->NextSibling() ? 1 : 0) : -1;
}

int WINAPI treeEnableItem(HWND window, int row, BOOL included) {
  TreeView* tree = Tree(window);
  return tree ? tree->Enable(row, included != FALSE) : -1;
}

int WINAPI treeCountBranchItems(HWND window, int row) {
  TreeView* tree = Tree(window);
  const TreeNode* node = tree ? tree->NodeAt(row) : nullptr;
  return node ? int(node->parent->children.size()) : -1;
}

int WINAPI treeCountNodes(HWND window) {
  TreeView* tree = Tree(window);
  if (!tree) return 0;
  int count = 0;
  TreeView::Walk(tree->Tree().root, [&](TreeNode& node) {
    count += node.branch ? 1 : 0;
    return true;
  });
  return count;
}

int WINAPI treeCountItems(HWND window) {
  TreeView* tree = Tree(window);
  if (!tree) return 0;
  int count = 0;
  TreeView::Walk(tree->Tree().root, [&](TreeNode&) { return ++count > 0; });
  return count;
}

int WINAPI treeCountIncludedItems(HWND window, int row) {
  TreeView* tree = Tree(window);
  TreeNode* node = tree ? tree->NodeAt(row) : nullptr;
  if (!node) return -1;
  int count = 1;
  TreeView::Walk(*node, [&](TreeNode&) { return ++count > 0; });
  return count;
}

int WINAPI treeItemSelected(HWND window, int row, BOOL* parentIncluded) {
  TreeView* tree = Tree(window);
  const TreeNode* node = tree ? tree->NodeAt(row) : nullptr;
  if (!node) return -1;
  if (parentIncluded) *parentIncluded = node->parentIncluded;
  return node->included;
}

void WINAPI treeSetMaxLevel(HWND window, int level) {
  if (TreeView* tree = Tree(window)) tree->maxLevel_ = level;
}

int WINAPI treeIsOpen(HWND window, int row) {
  TreeView* tree = Tree(window);
  const TreeNode* node = tree ? tree->NodeAt(row) : nullptr;
  return node ? (node->open ? 1 : 0) : -1;
}

int WINAPI treeGetItemParentText(HWND window, int row, char* buffer, int size, LPARAM* data) {
  TreeView* tree = Tree(window);
  const TreeNode* node = tree ? tree->NodeAt(row) : nullptr;
  if (!node || !node->parent || node->parent->level < 0) return -1;
  if (data) *data = node->parent->data;
  return CopyText(node->parent->name, buffer, size);
}

}  // extern "C"

}  // namespace q7dlg
