/*
 * Checks how the router passes the keyboard between delegates and where it sends text and keyboard
 * events. Receivers enter the router's list when constructed and leave it when destroyed, so their
 * scopes decide who is listed. Each callback the receivers override for an event appends a line to
 * g_log, and the tests compare that log to prove both which calls came and in what order. The
 * router is shared by all tests, so none may leave a receiver behind.
 */
#include "engine/textinput/CCIMERouter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

// A receiver whose consent is set by the test and whose calls are logged.
class Receiver : public CCIMEDelegate {
public:
    explicit Receiver(std::string name) : m_name(std::move(name)) {}
    bool canAttachWithIME() override { return mayAttach; }
    bool canDetachWithIME() override { return mayDetach; }
    void didAttachWithIME() override { g_log.push_back(m_name + ".attached"); }
    void didDetachWithIME() override { g_log.push_back(m_name + ".detached"); }
    // Builds the string from the length, since the text may run on past the part meant for
    // insertion.
    void insertText(const char* text, int length) override {
        g_log.push_back(m_name + ".insert:" + std::string(text, length));
    }
    void deleteBackward() override { g_log.push_back(m_name + ".delete"); }
    void keyboardWillShow(CCIMEKeyboardNotificationInfo&) override { g_log.push_back(m_name + ".willShow"); }
    void keyboardDidHide(CCIMEKeyboardNotificationInfo&) override { g_log.push_back(m_name + ".didHide"); }

    bool mayAttach = true;
    bool mayDetach = true;

private:
    std::string m_name;
};

class IMERouterTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    CCIMERouter* router = CCIMERouter::sharedRouter();
};

TEST_F(IMERouterTest, TheKeyboardChangesHandsOnlyWhenTheHolderLetsGoAndTheNewcomerMayTake) {
    struct Case {
        bool holderMayDetach, newcomerMayAttach, moves;
    };
    // Both sides must agree before anything happens. In the third case the holder would let go but
    // the newcomer refuses, and the log must show no detach, or the keyboard would end up with
    // nobody.
    for (Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        g_log.clear();
        Receiver first("first"), second("second");
        ASSERT_TRUE(router->attachDelegateWithIME(&first));
        first.mayDetach = c.holderMayDetach;
        second.mayAttach = c.newcomerMayAttach;
        EXPECT_EQ(router->attachDelegateWithIME(&second), c.moves);
        EXPECT_EQ(router->getKeyboardHolder(), c.moves ? &second : &first);
        std::vector<std::string> expected{"first.attached"};
        if (c.moves)
            expected.insert(expected.end(), {"first.detached", "second.attached"});
        EXPECT_EQ(g_log, expected);
    }
    EXPECT_EQ(router->getKeyboardHolder(), nullptr) << "a destroyed holder is forgotten";
}

TEST_F(IMERouterTest, AttachAndDetachAskTheDelegate) {
    Receiver field("f");
    field.mayAttach = false;
    EXPECT_FALSE(router->attachDelegateWithIME(&field));
    EXPECT_FALSE(router->attachDelegateWithIME(nullptr));
    field.mayAttach = true;
    EXPECT_TRUE(router->attachDelegateWithIME(&field));
    // Taking it again is a full handover to itself, which is why the log below has f.detached and
    // f.attached in the middle. The refused attempts leave no entry.
    EXPECT_TRUE(router->attachDelegateWithIME(&field)) << "the holder may take it again when it agrees";
    field.mayDetach = false;
    EXPECT_FALSE(router->detachDelegateWithIME(&field));
    EXPECT_EQ(router->getKeyboardHolder(), &field);
    field.mayDetach = true;
    Receiver other("o");
    EXPECT_FALSE(router->detachDelegateWithIME(&other)) << "only the holder can give it back";
    EXPECT_TRUE(router->detachDelegateWithIME(&field));
    EXPECT_EQ(router->getKeyboardHolder(), nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"f.attached", "f.detached", "f.attached", "f.detached"}));
}

TEST_F(IMERouterTest, TextGoesToTheHolderOnlyAndKeyboardMovesToEveryone) {
    // b is constructed last, so it comes first in the keyboard events although a holds the
    // keyboard.
    Receiver a("a"), b("b");
    router->dispatchInsertText("x", 1);
    router->dispatchDeleteBackward();
    EXPECT_TRUE(g_log.empty()) << "nobody holds the keyboard";
    ASSERT_TRUE(router->attachDelegateWithIME(&a));
    g_log.clear();
    // Only the first 2 characters count, giving "hi". The empty and null texts that follow must
    // not reach the holder at all.
    router->dispatchInsertText("hi there", 2);
    router->dispatchInsertText("", 0);
    router->dispatchInsertText(nullptr, 3);
    router->dispatchDeleteBackward();
    CCIMEKeyboardNotificationInfo info;
    router->dispatchKeyboardWillShow(info);
    router->dispatchKeyboardDidHide(info);
    // Newest first.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.insert:hi", "a.delete", "b.willShow", "a.willShow",
                                               "b.didHide", "a.didHide"}));
}

TEST_F(IMERouterTest, ADelegateRegistersOnceAndUnregistersWhenDestroyed) {
    auto* field = new Receiver("f");
    EXPECT_TRUE(router->isListed(field));
    // The constructor has already listed it, so this second add must change nothing; a duplicate
    // would survive the single removal below.
    router->addDelegate(field);
    router->removeDelegate(field);
    EXPECT_FALSE(router->isListed(field)) << "listed once, so one removal takes it out";
    EXPECT_FALSE(router->attachDelegateWithIME(field)) << "an unlisted delegate cannot take the keyboard";
    router->addDelegate(field);
    ASSERT_TRUE(router->attachDelegateWithIME(field));
    // Deleted while holding the keyboard: the router must drop the pointer, or later text would go
    // to a dead object.
    delete field;
    EXPECT_EQ(router->getKeyboardHolder(), nullptr);
}

} // namespace
