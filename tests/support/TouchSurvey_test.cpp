// The button survey on a screen of one menu button whose touch area is made
// to match its picture, to reach past it, or to fall short of it.
#include "tests/support/TouchSurvey.h"

#include <string>

#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemSprite.h"
#include "engine/nodes/CCScene.h"
#include "engine/sprites/CCSprite.h"
#include "net/resources/ResourceUpdate.h"
#include "tests/support/ScreenTest.h"

namespace {

class TouchSurveyTest : public ScreenTest {};

TEST_F(TouchSurveyTest, AButtonMustAnswerOnItsPictureAndNowhereElse) {
    const struct {
        const char* name;
        float areaScale;   // the item's touch area against its 90 x 35 picture
        const char* fault; // in the survey's message; null: none
    } cases[] = {
        {"as drawn", 1.f, nullptr},
        {"reaching past the picture", 1.5f, "answers outside its picture"},
        {"short of the picture's middle", 0.4f, "nothing answered"},
    };
    for (const auto& c : cases) {
        CCSprite* picture = CCSprite::spriteWithFile(getResourcePath("btn_180X70_green.png").c_str());
        ASSERT_NE(picture, nullptr);
        CCMenuItemSprite* item = CCMenuItemSprite::itemFromNormalSprite(picture, nullptr, nullptr, nullptr);
        const CCSize drawn = picture->getContentSize();
        item->setContentSize(CCSize(drawn.width * c.areaScale, drawn.height * c.areaScale));
        item->setAnchorPoint(CCPoint(0, 0));
        item->setPosition(CCPoint(100, 200));
        CCMenu* menu = CCMenu::menuWithItem(item);
        menu->setPosition(CCPointZero);
        CCScene* scene = CCScene::node();
        scene->addChild(menu);
        show(scene);

        ASSERT_EQ(touchsurvey::visibleItems().size(), 1u) << c.name;
        const ::testing::AssertionResult surveyed =
            touchsurvey::everyButtonAnswersWhereDrawn("harness/survey");
        if (!c.fault) {
            EXPECT_TRUE(surveyed) << c.name;
            continue;
        }
        EXPECT_FALSE(surveyed) << c.name;
        EXPECT_NE(std::string(surveyed.message()).find(c.fault), std::string::npos)
            << c.name << ": " << surveyed.message();
    }
}

} // namespace
