#include <gtest/gtest.h>

#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCWorldReset.h"

namespace {

// Counts destructions so tests can see exactly when an object dies.
class Tracked : public CCObject {
public:
    explicit Tracked(int* deaths) : m_deaths(deaths) {}
    ~Tracked() override { ++*m_deaths; }

private:
    int* m_deaths;
};

// Autoreleases another object from its destructor, as nodes do when they die
// during a drain.
class AutoreleasesOnDeath : public CCObject {
public:
    AutoreleasesOnDeath(int* deaths) : m_deaths(deaths) {}
    ~AutoreleasesOnDeath() override { (new Tracked(m_deaths))->autorelease(); }

private:
    int* m_deaths;
};

class PoolTest : public ::testing::Test {
protected:
    void TearDown() override {
        CCPoolManager::sharedPoolManager()->pop();
        while (CCPoolManager::sharedPoolManager()->poolCount() > 1)
            CCPoolManager::sharedPoolManager()->pop();
    }
    CCPoolManager* pools() { return CCPoolManager::sharedPoolManager(); }
};

} // namespace

TEST(CCObjectTest, IdsIncreaseAndNeverRepeat) {
    CCObject* a = new CCObject();
    CCObject* b = new CCObject();
    EXPECT_GE(a->getID(), 1u);
    EXPECT_EQ(b->getID(), a->getID() + 1);
    a->release();
    CCObject* c = new CCObject();
    EXPECT_EQ(c->getID(), b->getID() + 1);
    b->release();
    c->release();
}

TEST(CCObjectTest, DefaultCopyIsNullAndEqualityIsIdentity) {
    CCObject* a = new CCObject();
    CCObject* b = new CCObject();
    EXPECT_EQ(a->copy(), nullptr);
    EXPECT_TRUE(a->isEqual(a));
    EXPECT_FALSE(a->isEqual(b));
    a->release();
    b->release();
}

TEST(CCObjectTest, ReleaseToZeroDestroys) {
    int deaths = 0;
    auto* t = new Tracked(&deaths);
    t->retain();
    EXPECT_EQ(t->retainCount(), 2u);
    t->release();
    EXPECT_EQ(deaths, 0);
    t->release();
    EXPECT_EQ(deaths, 1);
}

TEST_F(PoolTest, AutoreleasedObjectDiesAtPopUnlessRetained) {
    int deaths = 0;
    auto* dies = new Tracked(&deaths);
    auto* kept = new Tracked(&deaths);
    dies->autorelease();
    kept->autorelease();
    EXPECT_TRUE(kept->isManaged());
    kept->retain();
    pools()->pop();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept->retainCount(), 1u);
    EXPECT_FALSE(kept->isManaged());
    kept->release();
    EXPECT_EQ(deaths, 2);
}

TEST_F(PoolTest, AutoreleasedTwiceIsReleasedTwice) {
    int deaths = 0;
    auto* t = new Tracked(&deaths);
    t->autorelease();
    t->retain(); // the second autorelease needs a reference of its own
    t->autorelease();
    EXPECT_EQ(t->retainCount(), 2u);
    t->retain();
    pools()->pop();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(t->retainCount(), 1u);
    t->release();
    EXPECT_EQ(deaths, 1);
}

TEST_F(PoolTest, ObjectReleasedToZeroWhileListedLeavesThePool) {
    int deaths = 0;
    auto* t = new Tracked(&deaths);
    t->retain();
    t->autorelease();
    CCAutoreleasePool* pool = pools()->getCurReleasePool();
    ASSERT_EQ(pool->count(), 1u);
    t->release();
    t->release(); // destroyed while listed: must take itself out
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(pool->count(), 0u);
    pools()->pop(); // nothing destroyed twice (ASan would report it)
    EXPECT_EQ(deaths, 1);
}

TEST_F(PoolTest, NestedPoolsDrainInnermostFirstAndBottomPoolStays) {
    int deaths = 0;
    (new Tracked(&deaths))->autorelease();
    unsigned int base = pools()->poolCount();
    CCAutoreleasePool* bottom = pools()->getCurReleasePool();
    pools()->push();
    (new Tracked(&deaths))->autorelease();
    (new Tracked(&deaths))->autorelease();
    EXPECT_EQ(pools()->poolCount(), base + 1);
    pools()->pop();
    EXPECT_EQ(deaths, 2); // only the inner pool's objects
    EXPECT_EQ(pools()->getCurReleasePool(), bottom);
    pools()->pop();
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(pools()->poolCount(), base); // the bottom pool is never removed
    EXPECT_EQ(pools()->getCurReleasePool(), bottom);
    EXPECT_EQ(bottom->count(), 0u);
}

TEST_F(PoolTest, DestructorsThatAutoreleaseDuringADrainAreReleasedExactlyOnce) {
    int deaths = 0;
    (new AutoreleasesOnDeath(&deaths))->autorelease();
    (new AutoreleasesOnDeath(&deaths))->autorelease();
    pools()->pop();
    pools()->pop();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(pools()->getCurReleasePool()->count(), 0u);
}

// What waits in an outer pool (a view made before the director pushed its
// pool) must not outlive the reset into the next test or the next game.
TEST_F(PoolTest, TheWorldResetDrainsEveryPoolNotOnlyTheInnermost) {
    int deaths = 0;
    // Its death autoreleases into the inner pool, already drained by then.
    (new AutoreleasesOnDeath(&deaths))->autorelease();
    pools()->push();
    const unsigned int count = pools()->poolCount();
    (new Tracked(&deaths))->autorelease();
    ccResetWorld();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(pools()->poolCount(), count) << "the pools themselves stay";
}

TEST(CCAutoreleasePoolTest, StandAlonePoolCanBeClearedAndDeleted) {
    CCAutoreleasePool* pool = new CCAutoreleasePool();
    pool->clear();
    EXPECT_EQ(pool->count(), 0u);
    pool->release();
}
