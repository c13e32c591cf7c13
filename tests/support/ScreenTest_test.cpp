// The screen harness on a small screen of its own: a menu, tapped, sends a
// login to the local game server; its reply opens the engine's message box,
// which the player dismisses.
#include "tests/support/ScreenTest.h"

#include <string>

#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemSprite.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCMessageBox.h"
#include "engine/platform/CCMessageBoxLayer.h"
#include "net/com/RequestClasses.h"
#include "net/session/TelCom.h"

namespace {

// The tests find the entry by these numbers: the path "1/2" means the child tagged 1 and, inside
// it, the child tagged 2. A change to either value has to be made in those paths as well.
constexpr int kMenuTag = 1;
constexpr int kLoginTag = 2;

// A title and one menu entry, "登录"; its reply greets the player by name.
class LoginSampleScene : public CCScene, public CurlHttpDelegate {
public:
    // The scene comes back autoreleased, so the caller does not own it; show() is handed it
    // straight away.
    static LoginSampleScene* node() {
        auto* scene = new LoginSampleScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    bool init() override {
        if (!CCScene::init())
            return false;
        CCSize win = CCDirector::sharedDirector()->getWinSize();
        CCLabelTTF* title = CCLabelTTF::labelWithString("Quilmora", "Helvetica-Bold", 32);
        title->setPosition(CCPoint(win.width / 2, win.height * 0.75f));
        addChild(title);
        CCLabelTTF* normal = CCLabelTTF::labelWithString("登录", "Helvetica", 24);
        CCLabelTTF* pressed = CCLabelTTF::labelWithString("登录", "Helvetica", 24);
        // Both labels carry the same text, so the colour alone tells the pressed state from the
        // normal one.
        pressed->setColor(ccc3(255, 220, 60));
        CCMenuItemSprite* login = CCMenuItemSprite::itemFromNormalSprite(
            normal, pressed, this, menu_selector(LoginSampleScene::onLogin));
        login->setTag(kLoginTag);
        CCMenu* menu = CCMenu::menuWithItem(login);
        menu->setTag(kMenuTag);
        menu->setPosition(CCPoint(win.width / 2, win.height * 0.25f));
        addChild(menu);
        return true;
    }
    // The request holds this scene as its delegate, so one still under way is cancelled before the
    // scene leaves the stage; otherwise its reply could reach a scene that is gone.
    void onExit() override {
        if (m_pending)
            m_pending->cancel();
        m_pending = nullptr;
        CCScene::onExit();
    }
    void onLogin(CCObject*) {
        auto* request = new UserCom();
        request->delegate = this;
        // Noted before the send, so that a request ending within send() would already find itself
        // here and be cleared.
        m_pending = request;
        TelCom::shared()->send(request);
    }
    void onReply(int, JSONNode& root) override {
        m_pending = nullptr;
        std::string nick = root.find("retData").find("userData").find("userInfo_Nick").asString();
        ccMessageBox(("欢迎回来, " + nick).c_str(), "Notification");
    }
    void onRequestEnd(CurlHttp* request) override {
        // Another tap puts a newer request in m_pending; the end of the older one must not clear
        // it.
        if (request == m_pending)
            m_pending = nullptr;
    }

private:
    CurlHttp* m_pending = nullptr;
};

class ScreenHarnessTest : public ScreenTest {};

TEST_F(ScreenHarnessTest, ATappedMenuAsksTheServerAndItsReplyShowsAnAlertUntilDismissed) {
    show(LoginSampleScene::node());
    // "登录" is expected once although two labels hold it: the pressed one is not listed.
    EXPECT_EQ(labelTexts(), (std::vector<std::string>{"Quilmora", "登录"}));
    ASSERT_NE(findNode("1/2"), nullptr);
    EXPECT_EQ(findNode(kLoginTag), findNode("1/2"));

    tap(findNode("1/2"));
    ASSERT_TRUE(settle());
    // An ASSERT, because the next line reads the first record and there must be one.
    ASSERT_EQ(server().records().size(), 1u);
    EXPECT_EQ(server().records()[0].act, "user/login");
    EXPECT_EQ(alerts(), (std::vector<std::string>{"Notification: 欢迎回来, Tester"}));
    ASSERT_NE(openAlert(), nullptr);
    EXPECT_NE(findLabel("欢迎回来, Tester"), nullptr);
    EXPECT_TRUE(expectFrame("harness/login_alert"));

    // While the box is up the menu below does not take the tap.
    tap(findNode("1/2"));
    ASSERT_TRUE(settle());
    // Still one record: a tap that got through to the menu would have sent a second login.
    EXPECT_EQ(server().records().size(), 1u);

    dismissAlert();
    ASSERT_TRUE(settle());
    EXPECT_EQ(openAlert(), nullptr);
}

TEST_F(ScreenHarnessTest, AReplyChosenByTheTestIsTheOneShown) {
    // Set before the tap, since the login goes out with it. The nesting is the path onReply walks
    // down to the name.
    server().setReply("user/login",
                      *JSONNode::parse(R"({"retCode":0,"retData":{"userData":{"userInfo_Nick":"Mira"}}})"));
    show(LoginSampleScene::node());
    tap(findNode(kLoginTag));
    ASSERT_TRUE(settle());
    EXPECT_EQ(alerts(), (std::vector<std::string>{"Notification: 欢迎回来, Mira"}));
    dismissAlert();
    ASSERT_TRUE(settle());
}

TEST_F(ScreenHarnessTest, DragsAndAdvancesMoveGameTimeOnlyWhenAsked) {
    show(LoginSampleScene::node());
    // The director's total keeps running, so the test compares differences: one second is 30
    // frames, and the drag in 4 steps adds 6 more, making 36.
    unsigned int frames = CCDirector::sharedDirector()->getTotalFrames();
    advance(1.0);
    EXPECT_EQ(CCDirector::sharedDirector()->getTotalFrames() - frames, 30u);
    drag(CCPoint(10, 10), CCPoint(100, 10), 4);
    EXPECT_EQ(CCDirector::sharedDirector()->getTotalFrames() - frames, 36u);
    EXPECT_TRUE(settle());
}

} // namespace
