#include "tools/fixture-server/DescriptorBudget.h"

#include <gtest/gtest.h>

namespace {

// However few descriptors a process has left, its server takes connections
// and downloads, keeping a reserve that never shuts downloads out: a budget
// of none would leave the accepting thread waiting for good, and a reserve as
// large as the budget would close every download at once.
TEST(DescriptorBudgetTest, AFewDescriptorsStillServeWithAReserveBesideThem) {
    for (const size_t most : {size_t{0}, size_t{8}, DescriptorBudget::kLeastReserve, size_t{40}}) {
        SCOPED_TRACE(most);
        DescriptorBudget budget("test", most);
        EXPECT_GE(budget.most(), DescriptorBudget::kLeastBudget);
        EXPECT_FALSE(budget.full());
        budget.take(); // a connection
        EXPECT_TRUE(budget.takeForDownload()) << "a download beside it";
        EXPECT_EQ(budget.intoReserve(), 0u);
    }
}

} // namespace
