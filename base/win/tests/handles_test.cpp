#include "base/win/handles.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/win/guards.h"

namespace win {
namespace {

bool IsOpen(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags);
}

TEST(Owner, ClosesWhatItHoldsOnceWhereverItHasMoved) {
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  {
    Handle first{event};
    Handle second = std::move(first);
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(second.Get(), event);
    EXPECT_TRUE(IsOpen(event));
  }
  EXPECT_FALSE(IsOpen(event));

  const HANDLE kept = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  Handle{kept}.Release();
  EXPECT_TRUE(IsOpen(kept));
  CloseHandle(kept);

  // What CreateFile returns for "none" is not closed, and tests like null.
  EXPECT_EQ(Handle{INVALID_HANDLE_VALUE}.Get(), nullptr);
}

TEST(Selected, PutsTheEarlierObjectBack) {
  const Dc dc{CreateCompatibleDC(nullptr)};
  const Pen pen{CreatePen(PS_SOLID, 1, RGB(1, 2, 3))};
  const HGDIOBJ earlier = GetCurrentObject(dc, OBJ_PEN);
  {
    const Selected inUse{dc, pen};
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen.Get());
  }
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), earlier);
}

TEST(MutexLock, TakesOverAMutexWhoseOwnerDied) {
  const Handle mutex{CreateMutexA(nullptr, FALSE, nullptr)};
  std::thread{[&] { WaitForSingleObject(mutex, INFINITE); }}.join();
  {
    const MutexLock lock{mutex, 0};
    EXPECT_TRUE(lock);
  }
  std::thread{[&] { EXPECT_TRUE(MutexLock(mutex, 0)); }}.join();
  // Held by a live thread, it is not taken.
  const MutexLock held{mutex, 0};
  std::thread{[&] { EXPECT_FALSE(MutexLock(mutex, 0)); }}.join();
}

}  // namespace
}  // namespace win
