// The root menu scene: its node tree, the first scene after login, the start
// check that resumes a battle or reopens a cleared battle's result, and the
// scene changes between the menus and the battle.
#include "common/scene/GameScene.h"

#include <string>
#include <vector>

#include "game/battle/SavedBattle.h"
#include "common/pages/NavigatorDetailView.h"
#include "common/pages/NavigatorMenu.h"
#include "common/pages/NavigatorView.h"
#include "common/pages/NavigatorViewGroup.h"
#include "common/widgets/SpriteFrameLookup.h"
#include "common/widgets/ZTMarquee.h"
#include "engine/director/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSprite.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/textures/CCTextureCache.h"
#include "net/resources/ResourceUpdate.h"
#include "engine/support/CCArray.h"
#include "battle/Dragon.h"
#include "app/wiring/GameLayerHooksInstall.h"
#include "game/tutorial/Novice.h"
#include "game/missions/MissionInfo.h"
#include "game/missions/MissionManager.h"
#include "game/missions/PlayerMaster.h"
#include "game/missions/RoundInfo.h"
#include "game/missions/SoldierInfo.h"
#include "tests/common/scene/MenuSceneTest.h"

namespace {

constexpr int kBattleSceneTag = 77;
constexpr int kTutorialOver = 8;

class GameSceneTest : public MenuSceneTest {
protected:
    void SetUp() override {
        MenuSceneTest::SetUp();
        mission = MissionInfo::createWithJson(parse(R"({"name":"森林","codenum":10001,"ports":3})"));
        mission->retain();
        GameLayerHooks& hooks = gameLayerHooks();
        hooks.savedBattleState = [this] { return savedState; };
        hooks.tutorialMainStep = [this] { return tutorialStep; };
        hooks.resumeSavedMission = [this] {
            ++resumeCalls;
            if (missionSaved)
                current = mission;
            return current;
        };
        hooks.currentMission = [this] { return current; };
        hooks.restoreTutorialSteps = [this] { ++tutorialRestores; };
        hooks.discardSavedBattle = [this] { ++discards; };
        hooks.battleScene = [this](MissionInfo* m) -> CCScene* {
            battlesOf.push_back(m);
            CCScene* battle = CCScene::node();
            battle->setTag(kBattleSceneTag);
            return battle;
        };
        hooks.taskResultView = [this](MissionInfo* m, NavigatorView* page) {
            resultViewsOf.push_back(m);
            resultPage = page;
            return NavigatorDetailView::create(page, false);
        };
    }
    void TearDown() override {
        MenuSceneTest::TearDown();
        mission->release();
    }

    // The GameScene of the running scene (after any fade), or null.
    GameScene* runningMenus() const {
        CCScene* scene = runningScene();
        if (!scene || !scene->getChildren() || scene->getChildren()->count() == 0)
            return nullptr;
        return dynamic_cast<GameScene*>(static_cast<CCNode*>(scene->getChildren()->objectAtIndex(0)));
    }
    bool battleRunning() const { return runningScene() && runningScene()->getTag() == kBattleSceneTag; }

    int savedState = 0;
    int tutorialStep = kTutorialOver;
    bool missionSaved = false;
    MissionInfo* mission = nullptr;
    MissionInfo* current = nullptr;
    int resumeCalls = 0;
    int tutorialRestores = 0;
    int discards = 0;
    std::vector<MissionInfo*> battlesOf;
    std::vector<MissionInfo*> resultViewsOf;
    NavigatorView* resultPage = nullptr;
};

TEST_F(GameSceneTest, BuildsTheMenuSideInItsNodeTree) {
    show(GameScene::scene());
    GameScene* menus = runningMenus();
    ASSERT_NE(menus, nullptr);
    CCNode* root = menus->getChildByTag(GameScene::kRootNodeTag);
    ASSERT_EQ(root, menus->getRootNode());
    EXPECT_EQ(root->getZOrder(), 1);
    const struct {
        int tag;
        int z;
    } children[] = {{GameScene::kBackgroundTag, -2},
                    {GameScene::kViewContainerTag, 0},
                    {GameScene::kTabBarLayerTag, 1},
                    {GameScene::kTopLayerTag, 2}};
    for (const auto& child : children) {
        CCNode* node = root->getChildByTag(child.tag);
        ASSERT_NE(node, nullptr) << child.tag;
        EXPECT_EQ(node->getZOrder(), child.z) << child.tag;
    }
    EXPECT_EQ(root->getChildByTag(GameScene::kViewContainerTag), menus->getViewContainer());
    EXPECT_EQ(root->getChildByTag(GameScene::kTopLayerTag), menus->getTopLayer());
    ASSERT_TRUE(Userinfo::hasSharedUserinfo());
    Userinfo* header = Userinfo::sharedUserinfo();
    EXPECT_EQ(header->getHeaderLayer()->getParent(), root);
    EXPECT_EQ(header->getHeaderLayer()->getZOrder(), Userinfo::kHeaderZOrder);
    EXPECT_EQ(header->getTipMarquee(), menus->getMarquee());
    EXPECT_EQ(menus->getMarquee()->getParent(), menus->getTabBarLayer());
    EXPECT_EQ(menus->getTabBar()->getParent(), menus->getTabBarLayer());
    EXPECT_EQ(Navigator::shared()->getGameScene(), menus);
    EXPECT_EQ(Navigator::shared()->getViewContainer(), menus->getViewContainer());
    EXPECT_EQ(Navigator::shared()->getMenu(), menus->getTabBar());
    EXPECT_NE(Navigator::shared()->currentGroup(), nullptr);
    EXPECT_TRUE(expectFrame("menus/root_scene"));
}

TEST_F(GameSceneTest, TheFirstSceneAfterLoginIsTheSavedBattleOnlyWhenItCanResume) {
    const struct {
        const char* name;
        int state;
        int tutorial;
        bool saved;
        bool battle;
    } cases[] = {
        {"battle in progress, saved mission", 3, kTutorialOver, true, true},
        {"the tutorial never resumes a battle", 3, 4, true, false},
        {"nothing to resume", 3, kTutorialOver, false, false},
        {"cleared", 1, kTutorialOver, true, false},
        {"left in the middle", 2, kTutorialOver, true, false},
        {"nothing pending", 0, kTutorialOver, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        savedState = c.state;
        tutorialStep = c.tutorial;
        missionSaved = c.saved;
        current = nullptr;
        battlesOf.clear();
        CCScene* first = GameScene::startScene();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getTag() == kBattleSceneTag, c.battle);
        if (c.battle) {
            EXPECT_EQ(battlesOf, std::vector<MissionInfo*>{mission});
            // The menus were not built for it.
            EXPECT_FALSE(Userinfo::hasSharedUserinfo());
            EXPECT_FALSE(Navigator::exists());
        } else {
            EXPECT_TRUE(battlesOf.empty());
        }
        Userinfo::purgeUserinfo();
        Navigator::purge();
    }
    // A battle the game cannot make gives the menus.
    savedState = 3;
    missionSaved = true;
    gameLayerHooks().battleScene = nullptr;
    CCScene* first = GameScene::startScene();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->getTag(), kBattleSceneTag);
}

TEST_F(GameSceneTest, TheStartCheckResumesTheBattleAfterAShortDelay) {
    savedState = 3;
    missionSaved = true;
    show(GameScene::scene());
    advance(0.1);
    EXPECT_TRUE(battlesOf.empty());
    advance(0.2);
    EXPECT_EQ(battlesOf, std::vector<MissionInfo*>{mission});
    EXPECT_FALSE(Userinfo::hasSharedUserinfo());
    EXPECT_FALSE(Navigator::exists());
    advance(GameScene::kFadeSeconds + 0.1);
    EXPECT_TRUE(battleRunning());
}

TEST_F(GameSceneTest, TheStartCheckLeavesTheMenusAloneWhileTheTutorialRuns) {
    savedState = 3;
    missionSaved = true;
    tutorialStep = 5;
    show(GameScene::scene());
    advance(1.0);
    EXPECT_TRUE(battlesOf.empty());
    EXPECT_TRUE(resultViewsOf.empty());
    EXPECT_EQ(resumeCalls, 1); // the saved mission became current all the same
    EXPECT_EQ(discards, 1) << "the battle the tutorial left is let go";
    EXPECT_NE(runningMenus(), nullptr);
}

TEST_F(GameSceneTest, ACleanedBattleReopensItsResultOverTheCurrentTab) {
    savedState = 1;
    missionSaved = true;
    show(GameScene::scene());
    advance(0.5);
    EXPECT_EQ(tutorialRestores, 1);
    ASSERT_EQ(resultViewsOf, std::vector<MissionInfo*>{mission});
    NavigatorViewGroup* group = Navigator::shared()->currentGroup();
    EXPECT_EQ(resultPage, group->topView());
    EXPECT_EQ(Navigator::shared()->currentTabIndex(), kNavigatorTabTasks);
    EXPECT_EQ(runningMenus()->getTopLayer()->getChildrenCount(), 1u);
    EXPECT_TRUE(battlesOf.empty());
}

TEST_F(GameSceneTest, LeavingBlocksEveryTouchDuringTheFadeAndEndsHeaderAndNavigator) {
    show(GameScene::scene());
    advance(0.5);
    ASSERT_TRUE(GameScene::enterBattle(mission));
    EXPECT_FALSE(Userinfo::hasSharedUserinfo());
    EXPECT_FALSE(Navigator::exists());
    // Taps on the old tab bar and page while the menus fade out.
    tap(CCPoint(186, 30));
    tap(CCPoint(160, 240));
    EXPECT_FALSE(Navigator::exists()); // no tab bar saw the tap
    EXPECT_TRUE(sounds().empty());
    advance(GameScene::kFadeSeconds + 0.1);
    EXPECT_TRUE(battleRunning());
}

TEST_F(GameSceneTest, EnteringABattleThatCannotBeMadeKeepsTheMenus) {
    show(GameScene::scene());
    gameLayerHooks().battleScene = nullptr;
    EXPECT_FALSE(GameScene::enterBattle(mission));
    EXPECT_TRUE(Userinfo::hasSharedUserinfo());
    EXPECT_TRUE(Navigator::exists());
}

TEST_F(GameSceneTest, ReturningToTheMenusBuildsAFreshHeaderAndNavigator) {
    show(GameScene::scene());
    advance(0.5);
    GameScene::leave();
    GameScene::returnToMenus();
    advance(GameScene::kFadeSeconds + 0.1);
    GameScene* menus = runningMenus();
    ASSERT_NE(menus, nullptr);
    ASSERT_TRUE(Userinfo::hasSharedUserinfo());
    EXPECT_EQ(Userinfo::sharedUserinfo()->getHeaderLayer()->getParent(), menus->getRootNode());
    ASSERT_TRUE(Navigator::exists());
    EXPECT_EQ(Navigator::shared()->getGameScene(), menus);
    // The menus answer taps again: the tab bar switches tabs.
    const int before = Navigator::shared()->currentTabIndex();
    tap(CCPoint(before == kNavigatorTabShop ? 26 : 186, 30));
    advance(0.5);
    EXPECT_NE(Navigator::shared()->currentTabIndex(), before);
}

// Around a change between scenes the art of the screen left goes: when the
// menus are left, the frames only the frame cache holds (a screen asking for
// one by its sheet reads it again) and the textures nothing shows; once the
// next scene is in, the frames and textures the menus still showed.
TEST_F(GameSceneTest, TheArtOfTheScreenLeftGoesWithIt) {
    show(GameScene::scene());
    advance(0.5);
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCTextureCache* textures = CCTextureCache::sharedTextureCache();
    // A page's picture from one sheet, a frame of another that an animation
    // holds until the menus are gone, and a sheet a page that has gone used.
    const struct {
        const char* frame;
        const char* sheet;
        const char* picture;
    } shown{"Icon_Gem.png", "taskCompleted.plist", "taskCompleted.png"},
        held{"btn_150X70_green.png", "pfxbg.plist", "pfxbg.png"},
        gone{"Default_Banner.png", "startPage.plist", "startPage.png"};
    auto cached = [&](const char* picture) {
        return textures->textureForKey(getResourcePath(picture).c_str()) != nullptr;
    };
    for (const auto& p : {shown, held, gone}) {
        ASSERT_NE(getSpriteFrameWithPlist(p.frame, p.sheet), nullptr) << p.frame;
        ASSERT_TRUE(cached(p.picture)) << p.picture;
    }
    runningMenus()->getViewContainer()->addChild(
        CCSprite::spriteWithSpriteFrame(frames->spriteFrameByName(shown.frame)));
    CCSpriteFrame* heldFrame = frames->spriteFrameByName(held.frame);
    heldFrame->retain();
    advance(kFrameSeconds); // the sheets' own references are let go at the frame's end

    GameScene::leave();
    EXPECT_EQ(frames->spriteFrameByName(shown.frame), nullptr);
    EXPECT_EQ(frames->spriteFrameByName("T_ExpCharge1.png"), nullptr);
    EXPECT_EQ(frames->spriteFrameByName(held.frame), heldFrame);
    EXPECT_FALSE(cached(gone.picture));
    EXPECT_TRUE(cached(shown.picture)) << "kept while the menus show it";
    GameScene::returnToMenus();
    advance(GameScene::kFadeSeconds / 2);
    EXPECT_TRUE(cached(held.picture));
    heldFrame->release(); // its animation went with the menus
    advance(GameScene::kFadeSeconds / 2 + 0.2);
    ASSERT_NE(runningMenus(), nullptr);
    EXPECT_FALSE(cached(shown.picture));
    EXPECT_EQ(frames->spriteFrameByName(held.frame), nullptr);
    EXPECT_FALSE(cached(held.picture)) << "its frames held the sheet only for the cache";
    EXPECT_NE(getSpriteFrameWithPlist(shown.frame, shown.sheet), nullptr) << "read again when asked";
}

// The battle is made once what the menus no longer show has gone: the two
// never stand in memory together with a sheet nothing shows.
TEST_F(GameSceneTest, ABattleIsMadeAfterTheArtNothingShowsHasGone) {
    show(GameScene::scene());
    advance(0.5);
    ASSERT_NE(getSpriteFrameWithPlist("Default_Banner.png", "startPage.plist"), nullptr);
    advance(kFrameSeconds);
    const std::string sheetPicture = getResourcePath("startPage.png");
    bool cachedWhenMade = true;
    gameLayerHooks().battleScene = [&](MissionInfo*) -> CCScene* {
        cachedWhenMade = CCTextureCache::sharedTextureCache()->textureForKey(sheetPicture.c_str()) != nullptr;
        return CCScene::node();
    };
    ASSERT_TRUE(GameScene::enterBattle(mission));
    EXPECT_FALSE(cachedWhenMade);
}

// Back to the menus, they are made at the fade's midpoint once the scene left
// has gone: a picture only it showed is no longer cached when they come.
TEST_F(GameSceneTest, TheMenusAreMadeOnceTheSceneLeftHasGone) {
    CCScene* battle = CCScene::node();
    const std::string picture = getResourcePath("gameover_glassbroken.png");
    battle->addChild(CCSprite::spriteWithFile(picture.c_str()));
    show(battle);
    CCTextureCache* textures = CCTextureCache::sharedTextureCache();
    ASSERT_NE(textures->textureForKey(picture.c_str()), nullptr);
    GameScene::returnToMenus();
    advance(GameScene::kFadeSeconds / 2 - 0.1);
    EXPECT_FALSE(Userinfo::hasSharedUserinfo()) << "not while the scene left still shows";
    EXPECT_NE(textures->textureForKey(picture.c_str()), nullptr);
    advance(0.2);
    EXPECT_TRUE(Userinfo::hasSharedUserinfo());
    EXPECT_EQ(textures->textureForKey(picture.c_str()), nullptr);
    advance(GameScene::kFadeSeconds / 2 + 0.1);
    EXPECT_NE(runningMenus(), nullptr);
}

// The tip marquee lies over the tab bar's top edge: a tap on it switches no
// tab and leaves the page on screen; the buttons below it still switch.
TEST_F(GameSceneTest, ATapOnTheTipMarqueeSwitchesNoTab) {
    show(GameScene::scene());
    advance(0.5);
    const int first = Navigator::shared()->currentTabIndex();
    ASSERT_NE(first, kNavigatorTabTasks);
    ASSERT_NE(first, kNavigatorTabShop);
    const struct {
        const char* where;
        CCPoint at; // GL points
        int tab;
    } taps[] = {
        {"the marquee's middle, over the shop button", CCPoint(170, 70), first},
        {"the marquee's left part, over the tasks button", CCPoint(60, 65), first},
        {"the shop button below the marquee", CCPoint(186, 30), kNavigatorTabShop},
        {"the marquee over the tasks button, on the shop tab", CCPoint(60, 80), kNavigatorTabShop},
        {"the tasks button below the marquee", CCPoint(80, 20), kNavigatorTabTasks},
    };
    for (const auto& t : taps) {
        tap(t.at);
        advance(0.5);
        EXPECT_EQ(Navigator::shared()->currentTabIndex(), t.tab) << t.where;
        NavigatorView* page = Navigator::shared()->currentGroup()->topView();
        ASSERT_NE(page, nullptr) << t.where;
        EXPECT_TRUE(page->getIsVisible()) << t.where;
    }
}

// The same decision with the game layer's own answers: the battle state and
// the mission saved in the settings store, the tutorial step of the record.
TEST_F(GameSceneTest, TheGameLayersOwnAnswersResumeTheSavedMission) {
    installGameLayerHooks();
    gameLayerHooks().battleScene = [this](MissionInfo* m) -> CCScene* {
        battlesOf.push_back(m);
        return CCScene::node();
    };
    const std::string begin = testfiles::readFile(contentDir() + "/acts/task/begin.json");
    const JSONNode lst = JSONNode::parse(begin)->find("retData").find("lst");
    CCArray* rounds = CCArray::array();
    for (size_t i = 0; i < lst.size(); ++i)
        rounds->addObject(RoundInfo::createWithJson(lst.at(i)));
    mission->setRounds(rounds);
    // The player's side, as a begun battle has it.
    CCArray* team = CCArray::array();
    team->addObject(SoldierInfo::createForEnemy(lst.at(0), 0, 0));
    mission->setPlayerSoldiers(team);
    mission->setPlayerMaster(PlayerMaster::createWithTeam(team));
    mission->nextRound();
    MissionManager::saveCurrentMission(mission);
    SavedBattle::setSavedState(3);

    GameScene::startScene();
    ASSERT_EQ(battlesOf.size(), 1u);
    EXPECT_EQ(battlesOf[0], MissionManager::sharedManager()->getCurrentMission());
    EXPECT_EQ(battlesOf[0]->getCodenum(), 10001);
    EXPECT_EQ(battlesOf[0]->roundIndex, 1);

    // In the tutorial the menus come instead.
    setMember("userInfo_missionIdx", JSONNode(3));
    Novice::purge();
    battlesOf.clear();
    CCScene* first = GameScene::startScene();
    EXPECT_TRUE(battlesOf.empty());
    EXPECT_TRUE(Userinfo::hasSharedUserinfo());
    EXPECT_NE(first, nullptr);
    MissionManager::purge();
}

} // namespace
