#include "hostsession/dialog/containers/pointer_map.h"

#include <gtest/gtest.h>

namespace q7dlg {
namespace {

TEST(PointerMapTest, KeepsPairsUniqueAndInOrder) {
  PointerMap map;
  int objects[20];
  int keys[20];
  for (int i = 0; i < 17; ++i) ASSERT_TRUE(map.Add(&objects[i], &keys[i]));
  EXPECT_EQ(map.Capacity(), 32u) << "grows by 16";
  EXPECT_FALSE(map.Add(&objects[18], &keys[3])) << "a key twice";
  EXPECT_FALSE(map.Add(&objects[3], &keys[18])) << "an object twice";
  EXPECT_FALSE(map.Add(nullptr, &keys[19]));
  EXPECT_EQ(map.Count(), 17u);
  EXPECT_EQ(map.FindObjectByKey(&keys[5]), &objects[5]);
  EXPECT_EQ(map.NeighbourObject(nullptr, 1), &objects[0]);
  EXPECT_EQ(map.NeighbourObject(reinterpret_cast<void*>(-1), 1), &objects[16]);
  EXPECT_EQ(map.NeighbourObject(&objects[5], -1), &objects[4]);
  EXPECT_EQ(map.NeighbourObject(&objects[16], 1), nullptr);
  map.RemoveByObject(&objects[5]);
  EXPECT_EQ(map.NeighbourObject(&objects[4], 1), &objects[6]);
  EXPECT_EQ(map.IndexOfObject(&objects[6]), 5u);
}

}  // namespace
}  // namespace q7dlg
