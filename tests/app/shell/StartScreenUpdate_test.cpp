// The start screen's resource update: the bar per file, the tap-to-start
// button at the end, failed files, and the banner.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/shell/UpdateSourceLayer.h"
#include "engine/misc/CCProgressTimer.h"
#include "engine/platform/CCFileRoots.h"
#include "engine/support/CCUserSettings.h"
#include "engine/textures/CCTextureCache.h"
#include "net/resources/ResourceUpdate.h"
#include "net/session/RetCodeText.h"
#include "social/SomeDetailLayer.h"
#include "tests/app/shell/ShellScreenTest.h"
#include "tests/engine/PNGFileBytes.h"

namespace {

CCProgressTimer* progressTimer(UpdateSourceLayer* layer) {
    CCNode* bar = layer->getChildByTag(UpdateSourceLayer::kTagProgressBar);
    return bar ? dynamic_cast<CCProgressTimer*>(bar->getChildByTag(UpdateSourceLayer::kTagProgressTimer))
               : nullptr;
}

bool barShown(UpdateSourceLayer* layer) {
    CCNode* bar = layer->getChildByTag(UpdateSourceLayer::kTagProgressBar);
    return bar && bar->getIsVisible();
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A whole PNG of more pixels than a picture may have: refused from its header.
std::string oversizedPicture() {
    return testfiles::encodePNG(4096, 1100, PNG_COLOR_TYPE_GRAY, 1,
                                std::vector<unsigned char>(512 * 1100, 0));
}

constexpr const char* kLaunchPicture = "Default@2x.png";

} // namespace

class StartScreenNothingToFetchGLTest : public ShellScreenTest {};

TEST_F(StartScreenNothingToFetchGLTest, AnEmptyIndexGoesStraightToTapToStartWithoutBarOrBanner) {
    show(UpdateSourceLayer::scene(0));
    UpdateSourceLayer* layer = startScreen();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getStartItem(), nullptr) << "the update runs before the button";
    ASSERT_TRUE(waitUntil([layer] { return layer->getStartItem() != nullptr; }));
    EXPECT_FALSE(barShown(layer));
    ASSERT_NE(layer->getBannerItem(), nullptr);
    EXPECT_FALSE(layer->getBannerItem()->getIsVisible()) << "no saved player id: no banner";
    advance(0.5);
    EXPECT_TRUE(expectFrame("app/start_tap_to_start"));
}

TEST_F(StartScreenNothingToFetchGLTest, TheBannerShowsForASavedPlayerAndOpensTheInvitationDetails) {
    CCUserSettings::sharedUserSettings()->setStringForKey("uid", "10001");
    UpdateSourceLayer* layer = showStartScreen();
    ASSERT_TRUE(layer && layer->getBannerItem());
    EXPECT_TRUE(layer->getBannerItem()->getIsVisible());
    advance(0.5);
    EXPECT_TRUE(expectFrame("app/start_banner")) << "the banner says what it opens";

    tap(layer->getBannerItem());
    advance(0.5);
    auto* details = sceneLayer<SomeDetailLayer>();
    ASSERT_NE(details, nullptr) << "the banner pushes the invitation details";
    EXPECT_NE(findLabel("10001"), nullptr) << "the player's ID is shown";

    CCTextureCache::sharedTextureCache(); // whatever the details loaded
    CCNode* close = details->getBackground()
                        ->getChildByTag(SomeDetailLayer::kTagTitleBar)
                        ->getChildByTag(SomeDetailLayer::kTagCloseMenu);
    ASSERT_NE(close, nullptr);
    tap(static_cast<CCNode*>(close->getChildren()->objectAtIndex(0)));
    advance(0.5);
    EXPECT_EQ(startScreen(), layer) << "closing returns to the same start screen";
    EXPECT_TRUE(layer->getStartItem()->getIsEnabled()) << "coming back restarts nothing";
}

class StartScreenThreeFilesGLTest : public ShellScreenTest {
protected:
    std::map<std::string, std::string> resourceFiles() const override {
        return {{"a.txt", "first"}, {"b.txt", "second"}, {"c.txt", "third"}};
    }
};

TEST_F(StartScreenThreeFilesGLTest, TheBarMovesPerFileAndTheButtonComesAfterTheLast) {
    // The files arrive one after the other.
    server().misbehave("/dlcVyn/res/b.txt", FixtureMisbehaviour::Delay, 600);
    server().misbehave("/dlcVyn/res/c.txt", FixtureMisbehaviour::Delay, 1200);
    show(UpdateSourceLayer::scene(0));
    UpdateSourceLayer* layer = startScreen();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(waitUntil([layer] { return barShown(layer); })) << "three files: the bar shows";

    std::vector<int> seen;
    ASSERT_TRUE(waitUntil([&] {
        CCProgressTimer* timer = progressTimer(layer);
        int percent = timer ? static_cast<int>(timer->getPercentage() + 0.5f) : -1;
        if (percent == 33 || percent == 66 || percent == 100)
            if (seen.empty() || seen.back() != percent)
                seen.push_back(percent);
        return layer->getStartItem() != nullptr && percent == 100;
    }));
    // The bar stands on whole files only. On a loaded machine two replies may
    // be handled in one frame, so a step may be skipped, never reversed.
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 100);
    EXPECT_FALSE(barShown(layer)) << "the bar goes with the button";
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        EXPECT_TRUE(std::filesystem::exists(getDownloadPath(name))) << name;
    waitQuiet();
}

TEST_F(StartScreenThreeFilesGLTest, TheBarShowsWhileAFileIsOnItsWay) {
    server().misbehave("/dlcVyn/res/c.txt", FixtureMisbehaviour::Delay, 2500);
    show(UpdateSourceLayer::scene(0));
    UpdateSourceLayer* layer = startScreen();
    ASSERT_TRUE(waitUntil([layer] { return getResourceUpdateDone() == 2; }));
    advance(1.2); // the bar's moves to 33 and on to 66 per cent
    EXPECT_TRUE(barShown(layer));
    EXPECT_TRUE(expectFrame("app/start_updating"));
    ASSERT_TRUE(waitUntil([layer] { return layer->getStartItem() != nullptr; }));
    waitQuiet();
}

class StartScreenLongDownloadGLTest : public ShellScreenTest {
protected:
    std::map<std::string, std::string> resourceFiles() const override {
        std::map<std::string, std::string> files;
        for (char c = 'a'; c < 'a' + kFiles; ++c)
            files[std::string(1, c) + ".txt"] = "x";
        return files;
    }
    static constexpr int kFiles = 8;
};

TEST_F(StartScreenLongDownloadGLTest, TheBarMovesWhileFilesArriveEveryFrame) {
    // A long download of many files finishes some in every frame: the bar
    // must follow them, not only catch up once they stop.
    for (char c = 'a'; c < 'a' + kFiles; ++c)
        server().misbehave(std::string("/dlcVyn/res/") + c + ".txt", FixtureMisbehaviour::Delay, 3000);
    show(UpdateSourceLayer::scene(0));
    UpdateSourceLayer* layer = startScreen();
    ASSERT_TRUE(waitUntil([layer] { return barShown(layer); }));
    ASSERT_EQ(getResourceUpdateTotal(), kFiles);
    for (int i = 0; i < 6; ++i) {
        layer->onFileDownloaded(0, "");
        advance(1.0 / 30);
    }
    EXPECT_GT(progressTimer(layer)->getPercentage(), 0.f) << "six files in six frames";
    advance(1.5);
    EXPECT_GE(progressTimer(layer)->getPercentage(), 75.f) << "six files of eight";
    ASSERT_TRUE(waitUntil([layer] { return layer->getStartItem() != nullptr; }));
    waitQuiet();
}

TEST_F(StartScreenThreeFilesGLTest, FailedDownloadsCountAsDoneWithOneAlertAndTheButtonStillComes) {
    server().misbehave("/dlcVyn/res/a.txt", FixtureMisbehaviour::Status503);
    server().misbehave("/dlcVyn/res/b.txt", FixtureMisbehaviour::DropConnection);
    show(UpdateSourceLayer::scene(0));
    UpdateSourceLayer* layer = startScreen();
    ASSERT_TRUE(waitUntil([layer] { return layer->getStartItem() != nullptr; }))
        << "a failed file must not keep the player from starting";
    waitQuiet();
    EXPECT_EQ(layer->retainCount(), 1u) << "the update's reference is given back exactly once";
    std::vector<std::string> texts = modalTexts();
    ASSERT_EQ(texts.size(), 3u) << "the first failure is told";
    EXPECT_TRUE(texts[0] == getRetCodeText(-7) || texts[0] == getRetCodeText(-12)) << texts[0];
    EXPECT_EQ(texts[1], "服务器请求错误");
    closeModal();
    advance(0.5);
    EXPECT_TRUE(modalTexts().empty()) << "one alert for the whole update";
    EXPECT_TRUE(std::filesystem::exists(getDownloadPath("c.txt")));
    EXPECT_FALSE(std::filesystem::exists(getDownloadPath("a.txt")));
}

TEST_F(StartScreenThreeFilesGLTest, LeavingDuringTheUpdateLetsTheScreenGo) {
    server().misbehave("/dlcVyn/res/c.txt", FixtureMisbehaviour::Delay, 800);
    show(UpdateSourceLayer::scene(0));
    UpdateSourceLayer* layer = startScreen();
    ASSERT_TRUE(waitUntil([layer] { return barShown(layer); }));
    layer->retain();
    show(CCScene::node());
    advance(0.1);
    EXPECT_EQ(layer->retainCount(), 1u) << "only the test's own reference is left";
    layer->release();
    waitQuiet(); // the last download ends quietly
}

// A downloaded launch picture that cannot be loaded, or is of another size
// than the bundle's (the screen is laid out on it), gives way to the bundle's:
// the start screen comes as ever, the copy set aside and named once.
class StartScreenDamagedLaunchPictureGLTest : public ShellScreenTest {};

TEST_F(StartScreenDamagedLaunchPictureGLTest, TheStartScreenComesWithTheBundlesPicture) {
    const std::string bundled = fileBytes(getBundleDir() + kLaunchPicture);
    ASSERT_GT(bundled.size(), 1000u);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut short", bundled.substr(0, bundled.size() / 3)},
        {"more pixels than a picture may have", oversizedPicture()},
        {"empty", ""},
        {"whole but of another size",
         testfiles::encodePNG(320, 480, PNG_COLOR_TYPE_GRAY, 8, std::vector<unsigned char>(320 * 480, 200))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(getDownloadPath(kLaunchPicture), std::ios::binary) << c.bytes;
        log().clear();
        show(UpdateSourceLayer::scene(0));
        UpdateSourceLayer* layer = startScreen();
        ASSERT_NE(layer, nullptr) << "the start screen comes";
        ASSERT_TRUE(waitUntil([layer] { return layer->getStartItem() != nullptr; }));
        advance(0.5);
        EXPECT_TRUE(expectFrame("app/start_tap_to_start")) << "the bundle's picture";
        EXPECT_EQ(log().count(CCLogLevel::Error, std::string("downloaded resource ") + kLaunchPicture), 1u)
            << log().text();
        EXPECT_FALSE(std::filesystem::exists(getDownloadPath(kLaunchPicture)));
        EXPECT_EQ(getResourcePath(kLaunchPicture), getBundleDir() + kLaunchPicture);
        waitQuiet();
    }
}

// Not even the bundle's launch picture: the start screen still comes, its bar
// and button placed over a bare background of the view's size.
TEST_F(StartScreenDamagedLaunchPictureGLTest, WithoutAnyLaunchPictureTheStartScreenStillComes) {
    namespace fs = std::filesystem;
    const fs::path bundle = getBundleDir();
    const fs::path stripped = fs::path(cachesDir()) / "bundle-without-launch-picture";
    fs::create_directories(stripped);
    for (const fs::directory_entry& entry : fs::directory_iterator(bundle))
        if (entry.path().filename() != kLaunchPicture)
            fs::create_symlink(entry.path(), stripped / entry.path().filename());
    CCFileRoots::setBundleDir(stripped.string());
    std::ofstream(getDownloadPath(kLaunchPicture), std::ios::binary) << "not a picture";

    UpdateSourceLayer* layer = showStartScreen();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getStartItem(), nullptr);
    const CCSize view = CCDirector::sharedDirector()->getWinSize();
    const CCSize background = layer->getBackground()->getContentSize();
    EXPECT_FLOAT_EQ(background.width * layer->getScale(), view.width);
    EXPECT_FLOAT_EQ(background.height * layer->getScale(), view.height);
    EXPECT_TRUE(log().contains(CCLogLevel::Error, "the screen shows without it")) << log().text();
}

// Published broken: the start sheet's picture has more pixels than a picture
// may have, and the index lists it as it is. Set aside at the launch, the
// picture is missing to the update that follows, which fetches it again; the
// screen meanwhile frames its bar from the bundle's sheet.
class StartScreenPublishedBrokenSheetGLTest : public ShellScreenTest {};

TEST_F(StartScreenPublishedBrokenSheetGLTest, TheUpdateFetchesTheSetAsideCopyAgain) {
    const std::map<std::string, std::string> sheet = {
        {"startPage.plist", fileBytes(getBundleDir() + "startPage.plist")},
        {"startPage.png", oversizedPicture()}};
    for (const auto& [name, bytes] : sheet) {
        std::ofstream(contentDir() + "/res/" + name, std::ios::binary) << bytes;
        std::ofstream(getDownloadPath(name), std::ios::binary) << bytes;
    }
    UpdateSourceLayer* layer = showStartScreen();
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(layer->getChildByTag(UpdateSourceLayer::kTagProgressBar), nullptr) << "the bundle's sheet";
    EXPECT_EQ(log().count(CCLogLevel::Error, "downloaded resource startPage.png"), 1u) << log().text();
    EXPECT_EQ(getResourceUpdateTotal(), 1) << "only the picture set aside is fetched again";
    EXPECT_EQ(getResourceUpdateDone(), 1);
    EXPECT_EQ(fileBytes(getDownloadPath("startPage.png")), oversizedPicture());
}

// An index listing far more files than the game has (200,000, within the
// reply's size limit) is refused with one line: nothing is fetched, and the
// button comes at once over what is on disk.
class StartScreenHugeIndexGLTest : public ShellScreenTest {};

TEST_F(StartScreenHugeIndexGLTest, TheIndexIsRefusedAndTheButtonComes) {
    std::string index = "{";
    for (int i = 0; i < 200000; ++i)
        index += (i ? ",\"f" : "\"f") + std::to_string(i) + "\":\"0\"";
    std::ofstream(contentDir() + "/meta.json", std::ios::binary) << index << "}";
    UpdateSourceLayer* layer = showStartScreen();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getStartItem(), nullptr);
    EXPECT_EQ(getResourceUpdateTotal(), 0);
    EXPECT_FALSE(barShown(layer));
    EXPECT_EQ(log().count(CCLogLevel::Error, "the resource index lists more than the 20000"), 1u)
        << log().text();
    EXPECT_EQ(log().countFrom(CCLogLevel::Error, "resources"), 1u) << log().text();
}
