// Placing rectangles on a page and taking them back.
#include "engine/textures/CCShelfPacker.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Placed {
    unsigned int x, y, w, h;
};

bool overlap(const Placed& a, const Placed& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Places every size in turn; true when all fit, inside the area and apart.
::testing::AssertionResult placeAll(CCShelfPacker& packer,
                                    const std::vector<std::pair<unsigned, unsigned>>& sizes,
                                    std::vector<Placed>* placed) {
    for (auto [w, h] : sizes) {
        Placed p{0, 0, w, h};
        if (!packer.place(w, h, &p.x, &p.y))
            return ::testing::AssertionFailure() << w << " x " << h << " found no room";
        if (p.x + w > packer.side() || p.y + h > packer.side())
            return ::testing::AssertionFailure()
                   << w << " x " << h << " placed outside at " << p.x << "," << p.y;
        for (const Placed& other : *placed)
            if (overlap(p, other))
                return ::testing::AssertionFailure() << w << " x " << h << " at " << p.x << "," << p.y
                                                     << " overlaps the one at " << other.x << "," << other.y;
        placed->push_back(p);
    }
    return ::testing::AssertionSuccess();
}

TEST(CCShelfPackerTest, MixedSizesFillTheAreaWithoutOverlapAndFreedRoomIsReused) {
    CCShelfPacker packer(64);
    // Gutter-sized cells of mixed sides, interleaved so shelves of one height fill up
    // in turns; 18 x 18 three to a row, and the 66-wide one never fits.
    std::vector<std::pair<unsigned, unsigned>> sizes;
    for (int i = 0; i < 3; ++i)
        sizes.insert(sizes.end(), {{18, 18}, {10, 6}, {34, 10}, {6, 6}});
    std::vector<Placed> placed;
    ASSERT_TRUE(placeAll(packer, sizes, &placed));
    unsigned int x = 0, y = 0;
    EXPECT_FALSE(packer.place(65, 1, &x, &y));
    EXPECT_FALSE(packer.place(0, 4, &x, &y));

    // Fill up with 18 x 10 until the area refuses (into the gaps of the 10
    // high shelves, then a shelf of their own): still all apart.
    while (packer.place(18, 10, &x, &y))
        placed.push_back({x, y, 18, 10});
    EXPECT_EQ(placed.size(), sizes.size() + 3 + 3);
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(overlap(placed[i], placed[j])) << i << " and " << j;

    // A freed cell is found again; freeing twice or where nothing starts fails.
    const Placed gone = placed[0];
    EXPECT_TRUE(packer.free(gone.x, gone.y));
    EXPECT_FALSE(packer.free(gone.x, gone.y));
    EXPECT_FALSE(packer.free(gone.x + 1, gone.y));
    ASSERT_TRUE(packer.place(gone.w, gone.h, &x, &y));
    EXPECT_EQ(x, gone.x);
    EXPECT_EQ(y, gone.y);

    // Emptied, the whole area is one band again: a full-height cell fits.
    for (const Placed& p : placed)
        EXPECT_TRUE(packer.free(p.x, p.y));
    EXPECT_TRUE(packer.empty());
    EXPECT_TRUE(packer.place(64, 64, &x, &y));
}

TEST(CCShelfPackerTest, AnEmptiedShelfGivesItsBandToAnotherHeight) {
    CCShelfPacker packer(32);
    unsigned int x = 0, y = 0, lowY = 0;
    ASSERT_TRUE(packer.place(8, 10, &x, &y));
    ASSERT_TRUE(packer.place(8, 12, &x, &lowY));
    ASSERT_TRUE(packer.place(8, 10, &x, &y));
    // No band of 12 is left below the two shelves; freeing the 12 one opens it.
    EXPECT_FALSE(packer.place(32, 12, &x, &y));
    EXPECT_TRUE(packer.free(0, lowY));
    ASSERT_TRUE(packer.place(32, 12, &x, &y));
    EXPECT_EQ(y, lowY);
}

} // namespace
