// Placeholder so the suite builds before the first real tests land.
#include <gtest/gtest.h>
#include "scene/node.h"
TEST(Build, NodeLimits) { EXPECT_EQ(kNPnodeMax, 262144); }
