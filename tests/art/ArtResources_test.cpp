// The generated resource folder against what the game asks of it: every
// resource name written in the code and every card picture of the catalogue is
// loaded through the engine's own loaders (texture cache, sprite-frame cache,
// audio engine, file reader and JSON parser), at content scale 1 and 2. A name
// that does not load fails the test by name.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/CardPictureFile.h"
#include "engine/platform/CCAudioEngine.h"
#include "engine/platform/CCFileRoots.h"
#include "engine/sprites/CCSpriteFrameCache.h"
#include "engine/support/CCFileData.h"
#include "engine/support/CCFileSystem.h"
#include "engine/support/CCWorldReset.h"
#include "engine/textures/CCTextureCache.h"
#include "net/json/JSONNode.h"
#include "tests/support/HeadlessDirectorTest.h"
#include "tests/support/ScopedEnv.h"

namespace fs = std::filesystem;

namespace {

const std::string kArtDir = std::string(QM_ART_DIR) + "/";

// Names that are no bundle resource the generator owes: the server's download
// index, and the tutorial boards authored by hand.
const std::set<std::string> kNotGenerated = {"meta.json", "DNoviceItemConfig.plist"};

struct Asked {
    std::string name;
    std::string where; // file:line of the code that asks
};

std::string extension(const std::string& name) {
    size_t point = name.find_last_of('.');
    return point == std::string::npos ? "" : name.substr(point + 1);
}

// Every resource-name literal of the game's code; format strings and bare
// suffixes are built into names at run time and left to the card and frame lists.
std::vector<Asked> namesTheCodeAsksFor() {
    static const std::regex literal(R"re("([^"\\]*\.(png|jpg|plist|pvr|ccz|gz|mp3|ttf|json))")re");
    std::vector<Asked> asked;
    for (const char* folder :
         {"app", "services", "common", "net", "game", "missions", "battle", "cards", "screens", "social"}) {
        const fs::path root = fs::path(QM_SOURCE_DIR) / folder;
        if (!fs::exists(root))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number)
                for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it) {
                    const std::string name = (*it)[1];
                    // Format strings, placeholders and suffixes are built into names at
                    // run time; a message that ends in a file name is no name.
                    if (name.find_first_of("%<") != std::string::npos || name[0] == '.' ||
                        name.find(": ") != std::string::npos ||
                        std::count(name.begin(), name.end(), ' ') > 1 || kNotGenerated.count(name) ||
                        fs::exists(fs::path(QM_SOURCE_DIR) / "resources" /
                                   name) || // the repository's own files
                        fs::exists(fs::path(QM_SOURCE_DIR) / name))
                        continue;
                    asked.push_back({name, fs::relative(entry.path(), QM_SOURCE_DIR).string() + ":" +
                                               std::to_string(number)});
                }
        }
    }
    return asked;
}

// The picture numbers of the card catalogue; 1 to 200 when the build has none.
std::vector<long> cataloguePictures() {
    std::vector<long> numbers;
    std::ifstream in(QM_CARD_CATALOGUE);
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        std::optional<JSONNode> document = JSONNode::parse(text.str());
        if (document) {
            JSONNode cards = document->isObject() ? document->find("cards") : *document;
            for (size_t i = 0; i < cards.size(); ++i) {
                JSONNode card = cards.at(i);
                long n = static_cast<long>(card.has("cardImage") ? card.find("cardImage").asInt()
                                                                 : card.find("card_id").asInt());
                if (n >= 0 && n <= 246)
                    numbers.push_back(n);
            }
            return numbers;
        }
    }
    for (long n = 1; n <= 200; ++n)
        numbers.push_back(n);
    return numbers;
}

std::vector<Asked> cardPictureNames() {
    std::vector<Asked> names;
    for (long n : cataloguePictures()) {
        const std::string where = "card catalogue, picture " + std::to_string(n);
        for (const std::string& name : {"1_" + std::to_string(n) + ".pvr", std::to_string(n) + ".pvr",
                                        "2_" + std::to_string(n) + ".png"})
            names.push_back({name, where});
    }
    for (const char* name : {"1_unknown.pvr", "unknown.pvr", "2_unknown.png"})
        names.push_back({name, "card picture placeholder"});
    return names;
}

// What the generator wrote (its manifest), "-hd" files left to the scale 2 pass.
std::vector<Asked> generatedNames() {
    std::vector<Asked> names;
    std::ifstream in(kArtDir + ".artgen-manifest");
    std::string name;
    while (std::getline(in, name))
        if (!name.empty() && name.find("-hd.") == std::string::npos)
            names.push_back({name, "generator manifest"});
    return names;
}

std::vector<Asked> everyName() {
    std::vector<Asked> all = namesTheCodeAsksFor();
    for (const std::vector<Asked>& more : {cardPictureNames(), generatedNames()})
        all.insert(all.end(), more.begin(), more.end());
    std::set<std::string> seen;
    all.erase(
        std::remove_if(all.begin(), all.end(), [&](const Asked& a) { return !seen.insert(a.name).second; }),
        all.end());
    return all;
}

bool isImage(const std::string& ext) {
    return ext == "png" || ext == "jpg" || ext == "pvr" || ext == "ccz" || ext == "gz";
}

class ArtResourcesGLTest : public HeadlessDirectorTest {
protected:
    void SetUp() override {
        HeadlessDirectorTest::SetUp();
        CCFileRoots::setBundleDir(kArtDir);
        CCFileRoots::setCachesDir((fs::temp_directory_path() / "qm-art-test-caches").string());
        ASSERT_TRUE(fs::exists(kArtDir + ".artgen-manifest")) << "the art was not generated into " << kArtDir;
    }
    void TearDown() override {
        CCAudioEngine::sharedEngine()->end();
        HeadlessDirectorTest::TearDown();
        ccResetWorld();
        CCFileRoots::reset();
    }

    ScopedEnv m_audioDriver{"SDL_AUDIODRIVER", "dummy"};

    // Loads one name by its kind; the reason it failed, or "" when it loaded.
    std::string load(const std::string& name) {
        const std::string ext = extension(name);
        if (isImage(ext)) {
            CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(name.c_str());
            return texture && texture->getPixelsWide() > 0 ? "" : "no texture";
        }
        if (ext == "plist")
            return loadSheet(name);
        if (ext == "mp3") {
            CCAudioEngine* audio = CCAudioEngine::sharedEngine();
            if (!audio->isAvailable())
                return "no audio device";
            bool ok = audio->playEffect(name.c_str(), false) != 0;
            audio->stopAllEffects();
            return ok ? "" : "the audio engine cannot play it";
        }
        if (ext == "json") {
            CCFileData file(CCFileSystem::fullPathFromRelativePath(name.c_str()).c_str());
            if (file.getSize() <= 0)
                return "cannot be read";
            std::string error;
            std::optional<JSONNode> doc = JSONNode::parse(
                std::string_view(reinterpret_cast<const char*>(file.getBuffer()), file.getSize()), &error);
            return doc && doc->isObject() && !doc->empty() ? "" : "no JSON object: " + error;
        }
        return fs::exists(CCFileSystem::fullPathFromRelativePath(name.c_str())) ? "" : "missing";
    }

    // Every frame the list names must come out of the cache, inside its texture,
    // with a clear pixel around it that no other frame covers (linear filtering
    // at a frame's edge reads one pixel beyond it).
    std::string loadSheet(const std::string& name) {
        const std::string path = CCFileSystem::fullPathFromRelativePath(name.c_str());
        CCPropertyDictionary* sheet = CCFileSystem::dictionaryWithContentsOfFile(path.c_str());
        auto* frames = dynamic_cast<CCPropertyDictionary*>(sheet->objectForKey("frames"));
        std::string failure = frames && frames->count() ? "" : "no frames";
        CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(name.c_str());
        // (A name two sheets share is found in the one loaded first: only frames
        // of the same texture are compared.)
        std::vector<std::tuple<std::string, CCRect, CCTexture2D*>> placed;
        for (const std::string& frame : frames ? frames->allKeys() : std::vector<std::string>()) {
            CCSpriteFrame* sprite =
                CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame.c_str());
            if (!sprite) {
                failure += " frame " + frame + " not loaded;";
                continue;
            }
            CCRect r = sprite->getRectInPixels();
            CCTexture2D* texture = sprite->getTexture();
            // Within the sheet's picture, not only its padded size: past the
            // picture the GL texture holds no pixels.
            const CCSize picture = texture->getContentSizeInPixels();
            if (r.origin.x + r.size.width > picture.width || r.origin.y + r.size.height > picture.height)
                failure += " frame " + frame + " lies outside its texture;";
            for (const auto& [other, o, sheetTexture] : placed)
                if (sheetTexture == texture && r.origin.x < o.origin.x + o.size.width + 2 &&
                    o.origin.x < r.origin.x + r.size.width + 2 &&
                    r.origin.y < o.origin.y + o.size.height + 2 &&
                    o.origin.y < r.origin.y + r.size.height + 2)
                    failure += " frames " + other + " and " + frame + " have no clear pixel between them;";
            placed.emplace_back(frame, r, texture);
        }
        sheet->release();
        return failure;
    }

    // The names that failed, each with who asked and why.
    std::vector<std::string> failuresOf(const std::vector<Asked>& names) {
        std::vector<std::string> failures;
        int loaded = 0;
        for (const Asked& asked : names) {
            std::string reason = load(asked.name);
            if (!reason.empty())
                failures.push_back(asked.name + " (" + asked.where + "): " + reason);
            // Keep the GL memory of a few hundred pictures from piling up.
            if (++loaded % 64 == 0)
                CCTextureCache::sharedTextureCache()->removeAllTextures();
        }
        return failures;
    }
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

// The name's "-hd" variant (bg.png -> bg-hd.png, a.pvr.ccz -> a-hd.pvr.ccz).
std::string highResolutionName(const std::string& name) {
    size_t point = name.find('.');
    return point == std::string::npos ? name : name.substr(0, point) + "-hd" + name.substr(point);
}

TEST_F(ArtResourcesGLTest, EveryNameTheCodeAndTheCatalogueAskForLoadsAtBothScales) {
    const std::vector<Asked> names = everyName();
    ASSERT_GT(names.size(), 500u) << "the scan found too little to be the game's resources";
    // At scale 2 the loaders take the "-hd" files where there are some; the
    // other names load the same files as at scale 1.
    std::vector<Asked> highResolution;
    std::copy_if(names.begin(), names.end(), std::back_inserter(highResolution),
                 [](const Asked& a) { return fs::exists(kArtDir + highResolutionName(a.name)); });
    ASSERT_GT(highResolution.size(), 300u);
    for (float scale : {1.f, 2.f}) {
        SCOPED_TRACE(scale);
        ASSERT_TRUE(start(320, 480, scale));
        std::vector<std::string> failures = failuresOf(scale == 1.f ? names : highResolution);
        EXPECT_TRUE(failures.empty())
            << failures.size() << " resources do not load at scale " << scale << ":" << joined(failures);
        director->end();
        director->mainLoop();
    }
}

TEST_F(ArtResourcesGLTest, HighResolutionPicturesAreTwiceThePlainOnes) {
    // At scale 2 the cache takes the "-hd" file; it must be the same picture at twice the pixels.
    std::vector<std::pair<std::string, unsigned>> plain;
    ASSERT_TRUE(start(320, 480, 1.f));
    for (const char* name :
         {"btn_180X70_green.png", "bg_Main.png", "DragonItem_0.png", "public_title_bg.png"}) {
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(name);
        ASSERT_TRUE(texture) << name;
        plain.emplace_back(name, texture->getPixelsWide());
    }
    director->end();
    director->mainLoop();
    ASSERT_TRUE(start(320, 480, 2.f));
    for (const auto& [name, width] : plain) {
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(name.c_str());
        ASSERT_TRUE(texture) << name;
        EXPECT_EQ(texture->getPixelsWide(), 2 * width) << name;
    }
}

TEST_F(ArtResourcesGLTest, AMissingNameFailsByName) {
    ASSERT_TRUE(start(64, 64));
    std::vector<std::string> failures = failuresOf(
        {{"no_such_picture.png", "here:1"}, {"bg_Main.png", "here:2"}, {"no_such_sound.mp3", "here:3"}});
    ASSERT_EQ(failures.size(), 2u) << joined(failures);
    EXPECT_EQ(failures[0].rfind("no_such_picture.png (here:1)", 0), 0u) << failures[0];
    EXPECT_EQ(failures[1].rfind("no_such_sound.mp3 (here:3)", 0), 0u) << failures[1];
}

TEST_F(ArtResourcesGLTest, ACardOutsideTheCatalogueShowsTheMarkedPlaceholderWithAWarning) {
    std::set<long> known;
    for (long n : cataloguePictures())
        known.insert(n);
    long outside = 1;
    while (outside <= 246 && known.count(outside))
        ++outside;
    const std::string image = outside <= 246 ? std::to_string(outside) : "not-a-number";

    struct Case {
        std::string (*lookup)(const std::string&);
        const char* placeholder;
    };
    for (const Case& c : {Case{cardThumbnailFile, "1_unknown.pvr"}, Case{cardLargePictureFile, "unknown.pvr"},
                          Case{enemyPictureFile, "2_unknown.png"}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.lookup(image), c.placeholder);
        EXPECT_EQ(c.lookup(image), c.placeholder);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("missing"), std::string::npos) << log;
        EXPECT_EQ(log.find("missing"), log.rfind("missing")) << "warned once per name:\n" << log;
    }
    ASSERT_TRUE(start(64, 64));
    EXPECT_EQ(load("1_unknown.pvr"), "");
    EXPECT_EQ(load("unknown.pvr"), "");
}

TEST_F(ArtResourcesGLTest, CataloguePicturesAreNamedAsTheCardsAsk) {
    const long n = cataloguePictures().front();
    const std::string text = std::to_string(n);
    EXPECT_EQ(cardThumbnailFile(text), "1_" + text + ".pvr");
    EXPECT_EQ(cardLargePictureFile(text), text + ".pvr");
    EXPECT_EQ(enemyPictureFile(text), "2_" + text + ".png");
    // Numbers above the last picture share picture 1 (thumbnail, enemy) and 246 (large), when those exist.
    EXPECT_EQ(cardThumbnailFile("300"), fs::exists(kArtDir + "1_1.pvr") ? "1_1.pvr" : "1_unknown.pvr");
    EXPECT_EQ(cardLargePictureFile("300"), fs::exists(kArtDir + "246.pvr") ? "246.pvr" : "unknown.pvr");
}

TEST_F(ArtResourcesGLTest, DataFilesHoldTheirDocuments) {
    auto read = [](const char* name) {
        CCFileData file((kArtDir + name).c_str());
        return JSONNode::parse(std::string_view(reinterpret_cast<const char*>(file.getBuffer()),
                                                static_cast<size_t>(std::max<long>(0, file.getSize()))));
    };
    std::optional<JSONNode> tips = read("TipText.json");
    ASSERT_TRUE(tips && tips->isObject());
    for (const JSONMember& tip : tips->members())
        EXPECT_TRUE(tip.value.isString() && !tip.value.asString().empty()) << tip.name;
    std::optional<JSONNode> help = read("help.json");
    ASSERT_TRUE(help && help->isObject() && !help->empty());
    // Rows are texts or sections of rows, to any depth.
    std::function<void(const JSONNode&)> check = [&](const JSONNode& section) {
        for (const JSONMember& row : section.members()) {
            EXPECT_TRUE(row.value.isString() || (row.value.isObject() && !row.value.empty())) << row.name;
            if (row.value.isObject())
                check(row.value);
        }
    };
    check(*help);
}

} // namespace
