// Pens, brushes and fonts stay selected in device contexts from one request to the next, and GDI cannot delete an
// object that is selected. So each object knows where it is, and leaves those places when it is destroyed.
#pragma once

#include <windows.h>

#include <vector>

namespace xserver {

class SelectionSlot;

class GdiObject {
 public:
  enum class Ownership { Owned, Borrowed };

  explicit GdiObject(HGDIOBJ handle, Ownership ownership = Ownership::Owned) : handle_(handle), ownership_(ownership) {}
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  ~GdiObject();

  HGDIOBJ Handle() const { return handle_; }

 private:
  friend class SelectionSlot;

  HGDIOBJ handle_;
  Ownership ownership_;
  std::vector<SelectionSlot*> holders_;
};

// A stock object, such as Stock<NULL_PEN>().
template <int Index>
GdiObject& Stock() {
  static GdiObject object{GetStockObject(Index), GdiObject::Ownership::Borrowed};
  return object;
}

// The place of one kind of object in one device context.
class SelectionSlot {
 public:
  SelectionSlot() = default;
  SelectionSlot(const SelectionSlot&) = delete;
  SelectionSlot& operator=(const SelectionSlot&) = delete;
  ~SelectionSlot() { Restore(); }

  bool Holds(const GdiObject& object) const { return object_ == &object; }
  bool Select(HDC dc, GdiObject& object) { return Holds(object) || Replace(dc, object); }
  // Puts back what the device context had at first.
  void Restore();

 private:
  bool Replace(HDC dc, GdiObject& object);
  void Leave();

  HDC dc_ = nullptr;
  GdiObject* object_ = nullptr;
  size_t index_ = 0;  // among the object's holders
  HGDIOBJ original_ = nullptr;
};

}  // namespace xserver
