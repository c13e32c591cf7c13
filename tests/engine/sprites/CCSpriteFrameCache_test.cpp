// The sprite-frame cache on sheets read from property-list files: the four
// layouts, aliases, the first sheet keeping a name, removal, and bad lists.
// Frames here carry no texture; loading through the texture cache is in the GL tests.
#include "engine/sprites/CCSpriteFrameCache.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/director/CCDirector.h"
#include "engine/sprites/CCAnimation.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCFileSystem.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/sprites/SpriteSheetFiles.h"

using namespace sheetfiles;

namespace {

// Checks the sprite-frame cache by writing property-list text into a bundle folder, parsing it
// back into a dictionary and handing that to the cache with a null texture, then looking frames up
// by name. The fixture keeps every parsed dictionary, because removal works from a dictionary and
// a test may need the same one again; the latest is at the back of the vector. The cache is a
// shared object, so frames pile up within a test and are purged after it. A test that reuses a
// frame name has to remove the earlier frame first.
class CCSpriteFrameCacheTest : public ::testing::Test {
protected:
    // Autoreleased objects made by a test land in this pool and live until TearDown pops it, so a
    // test can use them without retaining them.
    void SetUp() override { CCPoolManager::sharedPoolManager()->push(); }
    // The pool is popped last, so autoreleased objects that the cache also refers to are still
    // alive while it is purged.
    void TearDown() override {
        for (CCPropertyDictionary* sheet : sheets)
            sheet->release();
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCPoolManager::sharedPoolManager()->pop();
    }

    // Writes the list into the bundle and reads it back as the cache will.
    CCPropertyDictionary* read(const std::string& name, const std::string& text) {
        testfiles::writeFile(folders.bundle(name), text);
        // The fixture takes over the reference returned here and gives it up with the one release
        // in TearDown. Callers of read borrow the pointer and must not release it.
        sheets.push_back(CCFileSystem::dictionaryWithContentsOfFile(folders.bundle(name).c_str()));
        return sheets.back();
    }
    // Adds the list's frames without a texture.
    void add(const std::string& name, const std::string& text) {
        cache->addSpriteFramesWithDictionary(read(name, text), nullptr);
    }

    testfiles::GameFolders folders;
    // GoogleTest builds a new fixture for each test, so this fetches the shared cache again after
    // the previous test's purge.
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    std::vector<CCPropertyDictionary*> sheets;
};

// ASSERT_NE leaves only this helper when the frame is missing; the calling test goes on. The
// caller's trace tells which case failed.
void expectFrame(CCSpriteFrame* frame, const CCRect& rect, bool rotated, const CCPoint& offset,
                 const CCSize& original) {
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->getRectInPixels().equalToRect(rect))
        << frame->getRectInPixels().origin.x << "," << frame->getRectInPixels().origin.y << " "
        << frame->getRectInPixels().size.width << "x" << frame->getRectInPixels().size.height;
    EXPECT_EQ(frame->isRotated(), rotated);
    EXPECT_TRUE(frame->getOffsetInPixels().equalToPoint(offset))
        << frame->getOffsetInPixels().x << "," << frame->getOffsetInPixels().y;
    EXPECT_TRUE(frame->getOriginalSizeInPixels().equalToSize(original))
        << frame->getOriginalSizeInPixels().width << "x" << frame->getOriginalSizeInPixels().height;
}

// The case's name serves as file name, frame name and trace. Names must differ, since the cache is
// not emptied between cases and the first sheet to use a name keeps it.
TEST_F(CCSpriteFrameCacheTest, EachLayoutGivesItsFrame) {
    struct Case {
        const char* name;
        int format; // -1: no metadata at all
        Entries keys;
        // In format 3 the origin comes from textureRect and the size from spriteSize:
        // {{5,6},{99,99}} with {12,14} gives 5, 6, 12, 14, and the 99s are ignored.
        CCRect rect;
        bool rotated;
        CCPoint offset;
        // Format 0 gives whole, positive original sizes: -64 becomes 64, "7.9" becomes 7, and an
        // absent height becomes 0. Its frame rect keeps fractions, as the width "3.5" shows.
        CCSize original;
    };
    const Case cases[] = {
        {"no metadata is format 0",
         -1,
         {{"x", real(4)},
          {"y", real(8)},
          {"width", real(30)},
          {"height", real(20)},
          {"offsetX", real(1.5)},
          {"offsetY", real(-2)},
          {"originalWidth", integer(-64)},
          {"originalHeight", integer(40)}},
         CCRect(4, 8, 30, 20),
         false,
         CCPoint(1.5f, -2),
         CCSize(64, 40)},
        {"format 0 numbers as text",
         0,
         {{"x", str("1")},
          {"y", str("2")},
          {"width", str("3.5")},
          {"height", str("4")},
          {"originalWidth", str("7.9")}},
         CCRect(1, 2, 3.5f, 4),
         false,
         CCPoint(0, 0),
         CCSize(7, 0)},
        {"format 1",
         1,
         {{"frame", str("{{10,20},{30,40}}")},
          {"offset", str("{5,-3}")},
          {"sourceSize", str("{50,50}")},
          {"rotated", boolean(true)}}, // format 1 knows no rotation
         CCRect(10, 20, 30, 40),
         false,
         CCPoint(5, -3),
         CCSize(50, 50)},
        {"format 2 rotated",
         2,
         {{"frame", str("{{0,0},{30,40}}")},
          {"offset", str("{0,0}")},
          {"sourceSize", str("{30,40}")},
          {"rotated", boolean(true)}},
         CCRect(0, 0, 30, 40),
         true,
         CCPoint(0, 0),
         CCSize(30, 40)},
        {"format 3",
         3,
         {{"spriteSize", str("{12,14}")},
          {"spriteOffset", str("{1,2}")},
          {"spriteSourceSize", str("{16,18}")},
          {"textureRect", str("{{5,6},{99,99}}")},
          {"textureRotated", boolean(true)}},
         CCRect(5, 6, 12, 14),
         true,
         CCPoint(1, 2),
         CCSize(16, 18)},
        {"missing keys read as zero", 2, {}, CCRect(0, 0, 0, 0), false, CCPoint(0, 0), CCSize(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        add(std::string(c.name) + ".plist", sheet({{c.name, dict(c.keys)}}, c.format));
        expectFrame(cache->spriteFrameByName(c.name), c.rect, c.rotated, c.offset, c.original);
    }
    // The frame text is well formed and uses the key of formats 1 and 2, so the format number
    // alone must make the cache turn the sheet down.
    add("format4.plist", sheet({{"future", dict({{"frame", str("{{0,0},{8,8}}")}})}}, 4));
    EXPECT_EQ(cache->spriteFrameByName("future"), nullptr);
}

TEST_F(CCSpriteFrameCacheTest, AliasesFindTheirFrameUntilItGoes) {
    Entries keys = {{"spriteSize", str("{8,8}")}, {"textureRect", str("{{16,0},{8,8}}")}};
    Entries withAliases = keys;
    withAliases.push_back({"aliases", array({str("ok"), str("confirm")})});
    // The dictionary is kept in a variable because the removal below takes the same list.
    CCPropertyDictionary* list =
        read("buttons.plist", sheet({{"btn_ok.png", dict(withAliases)}, {"plain.png", dict(keys)}}, 3));
    cache->addSpriteFramesWithDictionary(list, nullptr);

    CCSpriteFrame* frame = cache->spriteFrameByName("btn_ok.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(cache->spriteFrameByName("ok"), frame);
    EXPECT_EQ(cache->spriteFrameByName("confirm"), frame);
    EXPECT_NE(cache->spriteFrameByName("plain.png"), nullptr); // no "aliases": none

    // A later sheet cannot take over an alias.
    Entries other = keys;
    other.push_back({"aliases", array({str("ok")})});
    add("other.plist", sheet({{"other.png", dict(other)}}, 3));
    EXPECT_EQ(cache->spriteFrameByName("ok"), frame);

    cache->removeSpriteFramesFromDictionary(list);
    EXPECT_EQ(cache->spriteFrameByName("btn_ok.png"), nullptr);
    // The later sheet's claim to "ok" does not come back to life either: the lookup gives null,
    // not other.png.
    EXPECT_EQ(cache->spriteFrameByName("ok"), nullptr); // stale alias
    EXPECT_NE(cache->spriteFrameByName("other.png"), nullptr);
}

TEST_F(CCSpriteFrameCacheTest, TheFirstSheetKeepsASharedNameAndRemovalTakesOnlyItsOwn) {
    // The rects differ between the sheets, so the origin tells whose frame is cached: btn_ok.png
    // has y 0 in the first and y 8 in the second.
    auto frame = [](const char* rect) { return dict({{"frame", str(rect)}, {"sourceSize", str("{8,8}")}}); };
    CCPropertyDictionary* first = read(
        "first.plist", sheet({{"btn_ok.png", frame("{{0,0},{8,8}}")}, {"a.png", frame("{{8,0},{8,8}}")}}, 1));
    CCPropertyDictionary* second =
        read("second.plist",
             sheet({{"btn_ok.png", frame("{{0,8},{8,8}}")}, {"b.png", frame("{{8,8},{8,8}}")}}, 1));
    cache->addSpriteFramesWithDictionary(first, nullptr);
    cache->addSpriteFramesWithDictionary(second, nullptr);
    ASSERT_NE(cache->spriteFrameByName("btn_ok.png"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("btn_ok.png")->getRectInPixels().origin.y, 0.f);

    // A sprite made before the removal keeps showing its frame.
    CCSprite* sprite = CCSprite::spriteWithSpriteFrameName("b.png");
    ASSERT_NE(sprite, nullptr);
    // Removal goes by the names in the list, not by which sheet supplied the frame. So btn_ok.png
    // goes although its frame came from the first sheet, and a.png stays because the second never
    // names it.
    cache->removeSpriteFramesFromDictionary(second);
    EXPECT_EQ(cache->spriteFrameByName("btn_ok.png"), nullptr); // the name goes with the list that names it
    EXPECT_EQ(cache->spriteFrameByName("b.png"), nullptr);
    EXPECT_NE(cache->spriteFrameByName("a.png"), nullptr);
    EXPECT_TRUE(sprite->getTextureRectInPixels().equalToRect(CCRect(8, 8, 8, 8)));
}

TEST_F(CCSpriteFrameCacheTest, UnusedSweepKeepsFramesHeldElsewhere) {
    auto frame = dict({{"frame", str("{{0,0},{4,4}}")}});
    // All four names get the same frame data, so the only difference at the sweep is who else
    // holds them: the animation holds b, the test holds d, and nothing but the cache holds a and
    // c.
    add("sweep.plist", sheet({{"a", frame}, {"b", frame}, {"c", frame}, {"d", frame}}, 2));
    CCAnimation* animation = CCAnimation::animation();
    animation->addFrame(cache->spriteFrameByName("b"));
    CCSpriteFrame* kept = cache->spriteFrameByName("d");
    kept->retain();

    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->spriteFrameByName("a"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("c"), nullptr);
    // Comparing pointers shows that the very same frame stayed, not an equal one made anew.
    EXPECT_EQ(cache->spriteFrameByName("b"), animation->getFrames()->getObjectAtIndex(0));
    EXPECT_EQ(cache->spriteFrameByName("d"), kept);
    // This balances the retain above and must come after the sweep, or d would count as unused
    // too.
    kept->release();
}

TEST_F(CCSpriteFrameCacheTest, BrokenListsAddNothingAndNeverCrash) {
    const std::string lists[] = {
        "",
        "<plist><dict><key>frames</key><dict><key>a</key><dict><key>frame</key>", // cut short
        plist(dict({{"frames", str("not a dictionary")}})),
        plist(dict({{"frames", array({str("a")})}})),
        plist(dict({{"metadata", str("wrong")}, {"frames", dict({{"a", str("not a frame")}})}})),
        sheet({{"a", dict({{"frame", str("{{garbage")}, {"sourceSize", str("}}")}, {"offset", str("{,}")}})}},
              2),
        sheet({{"a", dict({{"aliases", str("not a list")}, {"spriteSize", integer(5)}})}}, 3),
        sheet({{"a", dict({{"aliases", array({integer(1), dict({})})}})}}, 3),
        sheet({{"a", dict({{"originalWidth", str("-99999999999999999999")}})}}, 0),
        plist(dict({{"frames", dict({{"a", dict({})}})}, {"metadata", dict({{"format", integer(-7)}})}})),
    };
    for (size_t i = 0; i < std::size(lists); ++i) {
        SCOPED_TRACE("list " + std::to_string(i));
        add("broken" + std::to_string(i) + ".plist", lists[i]);
        CCSpriteFrame* frame = cache->spriteFrameByName("a");
        if (frame) { // a readable frame dictionary gives a frame, with zeros where text was bad
            // The bound matters for the width "-99999999999999999999", which does not fit an int:
            // dropping its sign must not leave a negative size.
            EXPECT_GE(frame->getOriginalSizeInPixels().width, 0.f);
            // Most of these lists reuse the name "a". Left in place, this frame would keep the
            // name and hide what the next list does.
            cache->removeSpriteFramesFromDictionary(sheets.back());
        }
        // One list has the integer 1 among its aliases; it must not turn into the name "1".
        EXPECT_EQ(cache->spriteFrameByName("1"), nullptr);
    }
    cache->addSpriteFramesWithFile("no/such.plist");
    cache->addSpriteFramesWithFile(nullptr);
    cache->removeSpriteFramesFromFile("no/such.plist");
    EXPECT_EQ(cache->spriteFrameByName(nullptr), nullptr);
    // A null dictionary gives an empty string, not a null pointer, which EXPECT_STREQ would tell
    // apart.
    EXPECT_STREQ(CCSpriteFrameCache::valueForKey("frames", nullptr), "");
}

TEST_F(CCSpriteFrameCacheTest, TheDirectorsEndEmptiesTheCache) {
    add("one.plist", sheet({{"one", dict({})}}, 1));
    // Without this check the null at the end could just mean that the frame was never added.
    ASSERT_NE(cache->spriteFrameByName("one"), nullptr);
    CCDirector::sharedDirector()->end();
    // In cocos2d, end only marks the director for shutdown; the next pass of the main loop carries
    // it out, so both calls are needed.
    CCDirector::sharedDirector()->mainLoop();
    // The shared cache is fetched anew because the fixture's pointer may refer to an object the
    // shutdown destroyed. For the same reason that pointer is cleared below; TearDown purges
    // through the static call and does not need it.
    EXPECT_EQ(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("one"), nullptr);
    cache = nullptr;
}

} // namespace
