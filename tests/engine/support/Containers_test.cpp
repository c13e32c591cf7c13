/*
 * Exercises the reference-counted arrays, dictionary and set, and the string class, mostly by
 * comparing retain counts as objects go in and out. The Objects helper holds one reference to each
 * object it creates, so a count of 1 means no container holds it, and each slot or copy adds one.
 * Containers made with new are released by the test itself, while those from the arrayWith
 * factories are left to the autorelease pool, which the test pops.
 */
#include <gtest/gtest.h>

#include "engine/support/CCArray.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCMutableArray.h"
#include "engine/support/CCMutableDictionary.h"
#include "engine/support/CCSet.h"
#include "engine/support/CCString.h"

namespace {

// Objects owned by the test; each starts with the test's own reference.
struct Objects {
    explicit Objects(int n) {
        for (int i = 0; i < n; ++i)
            items.push_back(new CCObject());
    }
    // Gives back only the reference that came from new, so a test must have its containers let go
    // of the objects too.
    ~Objects() {
        for (CCObject* o : items)
            o->release();
    }
    CCObject* operator[](int i) { return items[i]; }
    std::vector<CCObject*> items;
};

} // namespace

TEST(CCMutableArrayTest, RetainCountsFollowInsertReplaceRemoveAndClear) {
    Objects o(3);
    auto* array = new CCMutableArray<CCObject*>();
    array->addObject(o[0]);
    array->addObject(nullptr);
    // Null was ignored above, so this gives {o1, o0}, and the insert at 99 makes it {o1, o0, o2}.
    array->insertObjectAtIndex(o[1], 0);
    array->insertObjectAtIndex(o[2], 99); // beyond the count appends
    ASSERT_EQ(array->count(), 3u);
    EXPECT_EQ(array->getObjectAtIndex(0), o[1]);
    EXPECT_EQ(array->getObjectAtIndex(2), o[2]);
    EXPECT_EQ(array->getObjectAtIndex(3), nullptr);
    EXPECT_EQ(o[0]->retainCount(), 2u);

    // Slot 0 lets go of o1 and takes o0, which now fills two slots: 1 + 2 = 3 references.
    array->replaceObjectAtIndex(0, o[0]);
    EXPECT_EQ(o[1]->retainCount(), 1u);
    EXPECT_EQ(o[0]->retainCount(), 3u);

    array->removeObject(o[0]); // first occurrence only
    EXPECT_EQ(array->count(), 2u);
    EXPECT_EQ(array->getObjectAtIndex(0), o[0]);
    EXPECT_EQ(o[0]->retainCount(), 2u);

    // With false the array's reference passes to the caller: the count stays 2, and without the
    // release below o2 would leak.
    array->removeObject(o[2], false); // out without a release
    EXPECT_EQ(o[2]->retainCount(), 2u);
    o[2]->release();

    array->removeObject(o[1]); // absent: nothing
    array->removeAllObjects();
    EXPECT_EQ(o[0]->retainCount(), 1u);
    array->release();
}

TEST(CCMutableArrayTest, OutOfRangeAndEmptyOperationsAreHarmless) {
    auto* array = new CCMutableArray<CCObject*>();
    array->removeLastObject();
    array->removeObjectAtIndex(0);
    array->replaceObjectAtIndex(5, nullptr);
    array->removeObject(nullptr);
    EXPECT_EQ(array->count(), 0u);
    array->release();
}

TEST(CCMutableArrayTest, CopyRetainsAndDestructorReleases) {
    Objects o(2);
    auto* array = new CCMutableArray<CCObject*>();
    array->addObject(o[0]);
    array->addObject(o[1]);
    CCMutableArray<CCObject*>* copy = array->copy();
    EXPECT_EQ(copy->retainCount(), 1u);
    EXPECT_EQ(o[0]->retainCount(), 3u);
    array->release();
    copy->release();
    EXPECT_EQ(o[0]->retainCount(), 1u);
    EXPECT_EQ(o[1]->retainCount(), 1u);
    // A null source gives an empty array, not null. It is autoreleased, so the pop below frees it.
    CCMutableArray<CCObject*>* empty = CCMutableArray<CCObject*>::arrayWithArray(nullptr);
    EXPECT_EQ(empty->count(), 0u);
    CCPoolManager::sharedPoolManager()->pop();
}

TEST(CCMutableArrayTest, AppendingAnArrayToItselfDoublesIt) {
    Objects o(2);
    auto* array = new CCMutableArray<CCObject*>();
    array->addObject(o[0]);
    array->addObject(o[1]);
    // The source grows while it is read, so the append must stop after the two items present at
    // the start, giving {o0, o1, o0, o1}.
    array->addObjectsFromArray(array);
    ASSERT_EQ(array->count(), 4u);
    EXPECT_EQ(array->getObjectAtIndex(2), o[0]);
    EXPECT_EQ(array->getObjectAtIndex(3), o[1]);
    EXPECT_EQ(o[0]->retainCount(), 3u);
    array->release();
}

TEST(CCMutableArrayTest, RemovingTheCurrentItemOfAForwardWalkSkipsTheNext) {
    Objects o(3);
    auto* array = new CCMutableArray<CCObject*>();
    for (CCObject* item : o.items)
        array->addObject(item);
    std::vector<CCObject*> visited;
    for (unsigned int i = 0; i < array->count(); ++i) {
        visited.push_back(array->getObjectAtIndex(i));
        // Removing o0 moves o1 down to index 0 while i goes on to 1, where o2 now sits, so o1 is
        // never visited.
        if (i == 0)
            array->removeObjectAtIndex(i);
    }
    EXPECT_EQ(visited, (std::vector<CCObject*>{o[0], o[2]}));
    array->release();
}

TEST(CCMutableDictionaryTest, SetObjectKeepsTheFirstValue) {
    Objects o(2);
    auto* dict = new CCMutableDictionary<std::string, CCObject*>();
    EXPECT_TRUE(dict->setObject(o[0], "k"));
    // A value for a key already in use is refused and not retained; replacing one means removing
    // the key first.
    EXPECT_FALSE(dict->setObject(o[1], "k"));
    EXPECT_EQ(dict->objectForKey("k"), o[0]);
    EXPECT_EQ(o[1]->retainCount(), 1u);
    EXPECT_EQ(dict->objectForKey("absent"), nullptr);
    dict->removeObjectForKey("absent");
    EXPECT_EQ(dict->count(), 1u);
    dict->removeObjectForKey("k");
    EXPECT_EQ(o[0]->retainCount(), 1u);
    dict->release();
}

TEST(CCMutableDictionaryTest, EnumerationInKeyOrderMayRemoveTheReturnedPair) {
    Objects o(3);
    auto* dict = new CCMutableDictionary<std::string, CCObject*>();
    dict->setObject(o[2], "c");
    dict->setObject(o[0], "a");
    dict->setObject(o[1], "b");
    std::vector<std::string> keys;
    std::string key;
    ASSERT_TRUE(dict->begin());
    // Inserted as c, a, b but returned as a, b, c. Removing the pair just returned must not
    // disturb the step to the following one.
    while (dict->next(&key)) {
        keys.push_back(key);
        dict->removeObjectForKey(key);
    }
    dict->end();
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(dict->count(), 0u);
    EXPECT_FALSE(dict->begin());
    dict->release();
}

TEST(CCMutableDictionaryTest, NextOnOnePairReturnsOnceThenNull) {
    Objects o(1);
    auto* dict = new CCMutableDictionary<std::string, CCObject*>();
    dict->setObject(o[0], "only");
    ASSERT_TRUE(dict->begin());
    EXPECT_EQ(dict->next(), o[0]);
    EXPECT_EQ(dict->next(), nullptr);
    EXPECT_EQ(dict->next(), nullptr);
    dict->release();
}

TEST(CCMutableDictionaryTest, ObjectKeysCompareByAddress) {
    // Equal texts in two objects make two keys, so a lookup needs the same object that stored the
    // value.
    CCString a("same"), b("same");
    Objects o(2);
    auto* dict = new CCMutableDictionary<CCString*, CCObject*>();
    EXPECT_TRUE(dict->setObject(o[0], &a));
    EXPECT_TRUE(dict->setObject(o[1], &b));
    EXPECT_EQ(dict->count(), 2u);
    dict->release();
}

TEST(CCArrayTest, GrowthIndexingAndRemoval) {
    Objects o(3);
    CCArray* array = CCArray::arrayWithCapacity(0);
    EXPECT_EQ(array->capacity(), 1u);
    for (CCObject* item : o.items)
        array->addObject(item);
    EXPECT_EQ(array->capacity(), 4u); // doubles: 1, 2, 4
    EXPECT_EQ(array->indexOfObject(o[1]), 1u);
    EXPECT_EQ(array->indexOfObject(nullptr), 0xFFFFFFFFu);
    // This gives {o2, o0, o1, o2}; removing the first o2 shifts the rest down, which leaves the
    // other at index 2.
    array->insertObject(o[2], 0);
    EXPECT_EQ(array->objectAtIndex(0), o[2]);
    EXPECT_EQ(o[2]->retainCount(), 3u);
    array->removeObject(o[2]); // first occurrence
    EXPECT_EQ(array->objectAtIndex(2), o[2]);
    EXPECT_EQ(array->lastObject(), o[2]);
    // Emptying keeps the room for 4, but a copy does not inherit it: the empty copy starts at 1.
    array->removeAllObjects();
    EXPECT_EQ(array->capacity(), 4u);
    EXPECT_EQ(array->lastObject(), nullptr);
    array->removeLastObject(); // empty: harmless
    CCArray* copy = CCArray::arrayWithArray(array);
    EXPECT_EQ(copy->capacity(), 1u);
    CCPoolManager::sharedPoolManager()->pop();
    for (CCObject* item : o.items)
        EXPECT_EQ(item->retainCount(), 1u);
}

TEST(CCSetTest, MembershipAndCounts) {
    Objects o(2);
    auto* set = new CCSet();
    // Adding the same object twice makes one entry and one retain, so a single removal lets it go.
    set->addObject(o[0]);
    set->addObject(o[0]);
    set->addObject(nullptr);
    EXPECT_EQ(set->count(), 1u);
    EXPECT_EQ(o[0]->retainCount(), 2u);
    set->removeObject(o[1]);
    EXPECT_EQ(o[1]->retainCount(), 1u);
    set->addObject(o[1]);
    // The set yields the object with the lowest address, which depends on where new placed the
    // two, hence the min.
    EXPECT_EQ(set->anyObject(), std::min(o[0], o[1]));
    CCSet* copy = set->copy();
    EXPECT_EQ(o[0]->retainCount(), 3u);
    copy->release();
    set->release();
    EXPECT_EQ(o[0]->retainCount(), 1u);
    CCSet empty;
    EXPECT_EQ(empty.anyObject(), nullptr);
}

TEST(CCStringTest, ConversionsAndEquality) {
    // A leading number is read and the rest dropped; with no number in front the result is 0. The
    // last text is too large for an int and stops at 2147483647, while toFloat keeps its
    // magnitude.
    struct Case {
        const char* text;
        int asInt;
        float asFloat;
    } cases[] = {{"42abc", 42, 42.f},
                 {"", 0, 0.f},
                 {"-7", -7, -7.f},
                 {"3.5", 3, 3.5f},
                 {" 12", 12, 12.f},
                 {"x1", 0, 0.f},
                 {"99999999999", 2147483647, 99999999999.f}};
    for (const Case& c : cases) {
        CCString s(c.text);
        EXPECT_EQ(s.toInt(), c.asInt) << c.text;
        EXPECT_FLOAT_EQ(s.toFloat(), c.asFloat) << c.text;
    }
    CCString a("x"), b("x"), c("y");
    CCObject other;
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&c));
    // A plain CCObject has no text to compare, so isEqual must tell the types apart first.
    EXPECT_FALSE(a.isEqual(&other));
    EXPECT_FALSE(a.isEqual(nullptr));
}

TEST(CCStringTest, ContainsStringComparesText) {
    auto* list = new CCMutableArray<CCString*>();
    CCString needle("12");
    EXPECT_FALSE(containsString(&needle, list));
    EXPECT_FALSE(containsString(&needle, nullptr));
    auto* a = new CCString("7");
    auto* b = new CCString("12");
    list->addObject(a);
    list->addObject(b);
    EXPECT_TRUE(containsString(&needle, list));
    a->release();
    b->release();
    list->release();
}
