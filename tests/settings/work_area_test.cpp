#include "settings/work_area.h"

#include <gtest/gtest.h>

namespace pixmere {
namespace {

TEST(WorkArea, TheAvailableAreaElseTheScreenElseAFixedOne) {
  const WorkArea available{0, 32, 1920, 1048};
  const WorkArea screen{0, 0, 1920, 1080};
  EXPECT_EQ(UsableWorkArea(available, screen), available);
  // Some window systems report no available area at all.
  EXPECT_EQ(UsableWorkArea({0, 0, 0, 0}, screen), screen);
  EXPECT_EQ(UsableWorkArea({0, 0, 1920, 0}, screen), screen);
  EXPECT_EQ(UsableWorkArea({}, {}), (WorkArea{0, 0, 800, 600}));
}

}  // namespace
}  // namespace pixmere
