/*
 * Registers listeners with the shared notification center, posts to them and compares the order of
 * calls they leave in g_calls. Observers are told apart by target and name together, and the tests
 * cover duplicates, removal, changes made while a post is under way and the purge. Both the call
 * list and the center outlive a test, so the fixture empties the first before each test and purges
 * the second after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/support/CCNotificationCenter.h"

namespace {

std::vector<std::string> g_calls;

// Each callback adds the listener's name and a tag to g_calls, so one comparison shows who was
// called, in what order and with or without an object. Two of the callbacks change the center from
// inside a post.
class Listener : public CCObject {
public:
    explicit Listener(std::string name) : m_name(std::move(name)) {}
    void onA(CCObject* obj) { g_calls.push_back(m_name + ":a:" + (obj ? "obj" : "null")); }
    void onB(CCObject*) { g_calls.push_back(m_name + ":b"); }
    // Removes another listener's observer while a post is walking.
    void removeVictim(CCObject*) {
        g_calls.push_back(m_name + ":remover");
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(victim, "ev");
        // Registers under ev2 and not ev, so the set of observers grows during the post without
        // adding a call to it.
        CCNotificationCenter::sharedNotificationCenter()->addObserver(this, callfuncO_selector(Listener::onB),
                                                                      "ev2", nullptr);
    }
    void removeSelf(CCObject*) {
        g_calls.push_back(m_name + ":self");
        CCNotificationCenter::sharedNotificationCenter()->removeObserver(this, "ev");
    }
    CCObject* victim = nullptr;
    std::string m_name;
};

class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    void TearDown() override { CCNotificationCenter::purgeNotificationCenter(); }
    // Fetches the center anew on each use, because a pointer kept from before a purge would no
    // longer be the current one.
    CCNotificationCenter* center() { return CCNotificationCenter::sharedNotificationCenter(); }
};

} // namespace

TEST_F(NotificationTest, ObserversCalledInRegistrationOrderAndOncePerTargetAndName) {
    Listener one("1"), two("2");
    center()->addObserver(&two, callfuncO_selector(Listener::onA), "ev", nullptr);
    center()->addObserver(&one, callfuncO_selector(Listener::onA), "ev", nullptr);
    center()->addObserver(&one, callfuncO_selector(Listener::onB), "ev",
                          nullptr); // ignored: same target+name
    center()->addObserver(&one, callfuncO_selector(Listener::onB), "other", nullptr);
    CCObject payload;
    center()->postNotification("ev", &payload);
    center()->postNotification("other");
    center()->postNotification("nobody");
    // Listener 2 registered first and so comes first. Listener 1 answers ev with onA, its first
    // registration, and the post to nobody adds nothing.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"2:a:obj", "1:a:obj", "1:b"}));
}

TEST_F(NotificationTest, RemovalOnlyAffectsTheNamedObserver) {
    Listener one("1"), two("2");
    center()->addObserver(&one, callfuncO_selector(Listener::onA), "ev", nullptr);
    center()->addObserver(&two, callfuncO_selector(Listener::onA), "ev", nullptr);
    // The target is registered, but not under this name, so this removes nothing; the call after
    // it is the one that counts.
    center()->removeObserver(&one, "nothing");
    center()->removeObserver(&one, "ev");
    center()->postNotification("ev");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"2:a:null"}));
}

TEST_F(NotificationTest, ObserverRemovedDuringAPostIsNotCalledAndAddedOnesWait) {
    Listener remover("r"), victim("v"), self("s"), last("l");
    remover.victim = &victim;
    center()->addObserver(&self, callfuncO_selector(Listener::removeSelf), "ev", nullptr);
    center()->addObserver(&remover, callfuncO_selector(Listener::removeVictim), "ev", nullptr);
    center()->addObserver(&victim, callfuncO_selector(Listener::onA), "ev", nullptr);
    center()->addObserver(&last, callfuncO_selector(Listener::onA), "ev", nullptr);
    center()->postNotification("ev");
    // The first observer removes itself without making the walk skip the next one, and the victim,
    // which was still ahead, is never called.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"s:self", "r:remover", "l:a:null"}));
    // Four were registered; self and victim went and the one for ev2 came, which leaves three.
    EXPECT_EQ(center()->observerCount(), 3u); // remover(ev), remover(ev2), last
}

TEST_F(NotificationTest, PurgeGivesAFreshCentre) {
    Listener one("1");
    center()->addObserver(&one, callfuncO_selector(Listener::onA), "ev", nullptr);
    CCNotificationCenter::purgeNotificationCenter();
    center()->postNotification("ev");
    EXPECT_TRUE(g_calls.empty());
}
