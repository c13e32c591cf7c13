// The text field on the headless backend: its text, placeholder and the
// keyboard it shares with the router and the view.
#include "engine/textinput/CCTextFieldTTF.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/textinput/CCIMERouter.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/HeadlessDirectorTest.h"

namespace {

// Drives a text field through its insert, delete, set and attach calls, then compares its own
// answers with what others saw: the delegate's log, the label's text, the router's keyboard holder
// and the view's text input. A Recorder answers the field's questions from flags and logs text
// events in call order, so a test can refuse one step and see which later ones still happen.
// Fields belong to the autorelease pool, so a test releases one only after retaining it. The comma
// expression sets up the test fonts during static initialisation, ahead of the test bodies.
const bool kTestFonts = (testfiles::useTestFonts(), true);

// Writes down what it is asked and told; each veto is set by the test.
class Recorder : public CCTextFieldDelegate {
public:
    // True is a refusal: with refuseAttach set, attachWithIME returns false.
    bool onTextFieldAttachWithIME(CCTextFieldTTF*) override { return refuseAttach; }
    bool onTextFieldDetachWithIME(CCTextFieldTTF*) override { return refuseDetach; }
    bool onTextFieldInsertText(CCTextFieldTTF*, const char* text, int length) override {
        log.push_back("insert:" + std::string(text, length));
        // The field asks about a newline by itself, apart from the text before it, so a newline
        // has its own flag and refuseInsert doesn't stop it.
        return std::string(text, length) == "\n" ? refuseNewline : refuseInsert;
    }
    bool onTextFieldDeleteBackward(CCTextFieldTTF*, const char* deleted, int length) override {
        log.push_back("delete:" + std::string(deleted, length));
        return refuseDelete;
    }
    void onTextChanged(CCTextFieldTTF* field) override {
        // Logs the string as it stands during the call, which shows that the field has already
        // changed when it tells.
        log.push_back(std::string("changed:") + field->getString());
    }

    bool refuseAttach = false, refuseDetach = false, refuseInsert = false, refuseNewline = false,
         refuseDelete = false;
    std::vector<std::string> log;
};

class CCTextFieldTTFGLTest : public HeadlessDirectorTest {
protected:
    void SetUp() override {
        HeadlessDirectorTest::SetUp();
        ASSERT_TRUE(start(200, 60, 1.f, 0x000000FF));
    }
    CCTextFieldTTF* makeField(Recorder* delegate = nullptr) {
        CCTextFieldTTF* field = CCTextFieldTTF::textFieldWithPlaceHolder("name", "Helvetica", 20);
        EXPECT_NE(field, nullptr);
        // ASSERT can't be used in a function that returns a value, so a null field is reported
        // above and guarded here.
        if (field)
            field->setDelegate(delegate);
        return field;
    }
    bool keyboardOpen() { return view->getTextInput()->isFirstResponder(); }
    // The pixel with the most red (brightest) or the least (darkest) of a frame.
    static uint32_t extreme(const CCFramePixels& frame, bool brightest) {
        uint32_t found = frame.pixelAt(0, 0);
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                // Pixels are packed as 0xRRGGBBAA, so the shift by 24 leaves red: 0x7F7F7FFF gives
                // 0x7F.
                uint32_t p = frame.pixelAt(x, y);
                if (brightest ? (p >> 24) > (found >> 24) : (p >> 24) < (found >> 24))
                    found = p;
            }
        return found;
    }
    // The label's own text (what it shows).
    static std::string shown(CCTextFieldTTF* field) { return field->CCLabelTTF::getString(); }
};

TEST_F(CCTextFieldTTFGLTest, ANewlineEndsTheInputUnlessTheDelegateRefusesIt) {
    for (bool refuseNewline : {false, true}) {
        Recorder recorder;
        recorder.refuseNewline = refuseNewline;
        CCTextFieldTTF* field = makeField(&recorder);
        ASSERT_TRUE(field->attachWithIME());
        // Length 5 takes in the newline and the xy behind it. The field cuts at the newline: ab
        // goes in, the newline is put to the delegate on its own, and xy is dropped whichever way
        // that is answered.
        field->insertText("ab\nxy", 5);
        EXPECT_STREQ(field->getString(), "ab");
        EXPECT_EQ(recorder.log, (std::vector<std::string>{"insert:ab", "changed:ab", "insert:\n"}));
        EXPECT_EQ(field->isAttachedWithIME(), refuseNewline);
        EXPECT_EQ(keyboardOpen(), refuseNewline);
        // In the refusing round the field is still attached here. It gives up the keyboard while
        // the recorder, which ends with the round, can still answer.
        field->detachWithIME();
    }
}

TEST_F(CCTextFieldTTFGLTest, OnlyANewlineChangesNothingButStillTellsAndDetaches) {
    Recorder recorder;
    CCTextFieldTTF* field = makeField(&recorder);
    ASSERT_TRUE(field->attachWithIME());
    field->insertText("\n", 1);
    // The empty piece before the newline is not offered for insertion, yet a change is told, with
    // the empty string.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"changed:", "insert:\n"}));
    EXPECT_FALSE(field->isAttachedWithIME());
    EXPECT_EQ(shown(field), "name") << "the placeholder shows again";
}

TEST_F(CCTextFieldTTFGLTest, ARefusedInsertionChangesNothingAndTellsNothing) {
    Recorder recorder;
    recorder.refuseInsert = true;
    CCTextFieldTTF* field = makeField(&recorder);
    field->insertText("zz", 2);
    EXPECT_STREQ(field->getString(), "");
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"insert:zz"}));
}

TEST_F(CCTextFieldTTFGLTest, DeletingRemovesOneWholeUTF8Character) {
    Recorder recorder;
    CCTextFieldTTF* field = makeField(&recorder);
    // Four bytes but two characters: one byte for the first and three for the second. setString
    // leaves no entry in the log, which starts with the deletion below.
    field->setString("a中", 0);
    EXPECT_EQ(field->getCharCount(), 2);
    field->deleteBackward();
    EXPECT_STREQ(field->getString(), "a");
    EXPECT_EQ(field->getCharCount(), 1);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"delete:中", "changed:a"}));

    recorder.refuseDelete = true;
    field->deleteBackward();
    EXPECT_STREQ(field->getString(), "a");
}

TEST_F(CCTextFieldTTFGLTest, DeletingTheLastCharacterHidesThePlaceholderUntilTheNextSetString) {
    CCTextFieldTTF* field = makeField();
    field->setString("x", 0);
    field->deleteBackward();
    EXPECT_STREQ(field->getString(), "");
    EXPECT_EQ(field->getCharCount(), 0);
    // Deleting leaves the label blank; setString with null, taken as empty text, brings the
    // placeholder back.
    EXPECT_EQ(shown(field), "");
    field->deleteBackward(); // nothing left: nothing happens
    field->setString(nullptr, 0);
    EXPECT_EQ(shown(field), "name");
}

// Broken UTF-8 (stray continuation bytes) never makes a deletion step before
// the start of the text, and one deletion takes at most one character's bytes.
TEST_F(CCTextFieldTTFGLTest, DeletingMalformedUTF8StaysInsideTheText) {
    struct Case {
        std::string text;
        std::vector<std::string> remaining;
    };
    // A deletion steps back over continuation bytes to a lead byte, four bytes at most. Six 0x80
    // therefore go as four and then two; a with two 0xBF behind it goes as one character of three
    // bytes; ab with four 0x80 loses those four, then b, then a.
    for (const Case& c : {Case{"\x80", {""}}, Case{"\x80\x80\x80\x80\x80\x80", {"\x80\x80", ""}},
                          Case{"a\xBF\xBF", {"", ""}}, Case{"ab\x80\x80\x80\x80", {"ab", "a", ""}}}) {
        CCTextFieldTTF* field = makeField();
        field->insertText(c.text.data(), static_cast<int>(c.text.size()));
        ASSERT_EQ(field->getString(), c.text);
        for (const std::string& expected : c.remaining) {
            field->deleteBackward();
            EXPECT_EQ(field->getString(), expected);
        }
    }
}

TEST_F(CCTextFieldTTFGLTest, ThePlaceholderDrawsGreyWhateverTheLabelColourAndTheColourIsKept) {
    // Thick strokes give pixels wholly covered by a letter. Only those show the exact colour, as
    // edge pixels are mixed with the background.
    CCTextFieldTTF* field = CCTextFieldTTF::textFieldWithPlaceHolder("WWWW", "Helvetica-Bold", 40);
    ASSERT_NE(field, nullptr);
    field->setColor(ccc3(255, 0, 0));
    CCScene* scene = CCScene::node();
    field->setPosition(CCPoint(100, 30));
    scene->addChild(field);
    // The brightest pixel of the placeholder is the grey, not red.
    EXPECT_EQ(extreme(drawFrame(scene), true), 0x7F7F7FFFu);
    EXPECT_EQ(field->getColor().r, 255);
    EXPECT_EQ(field->getColor().g, 0);

    field->setString("WWWW", 0);
    EXPECT_EQ(extreme(drawFrame(), true), 0xFF0000FFu) << "typed text takes the label's colour";
}

TEST_F(CCTextFieldTTFGLTest, DarkTextIsTypedInBlack) {
    // Black letters wouldn't show on the black background, so this one is mid grey, about 0x80: a
    // red below 0x20 can then come only from the text.
    glClearColor(0.5f, 0.5f, 0.5f, 1.f);
    CCTextFieldTTF* field = makeField();
    field->m_bDarkText = true;
    CCScene* scene = CCScene::node();
    field->setPosition(CCPoint(100, 30));
    scene->addChild(field);
    ASSERT_TRUE(field->attachWithIME());
    field->insertText("WWWW", 4);
    EXPECT_EQ(field->getCharCount(), 4);
    EXPECT_LT(extreme(drawFrame(scene), false) >> 24, 0x20u);
    field->detachWithIME();
}

// The field, the router and the keyboard agree on every answer.
TEST_F(CCTextFieldTTFGLTest, ARefusedAttachOpensNoKeyboardAndARefusedDetachKeepsItOpen) {
    Recorder recorder;
    recorder.refuseAttach = true;
    CCTextFieldTTF* field = makeField(&recorder);
    EXPECT_FALSE(field->attachWithIME());
    EXPECT_FALSE(field->isAttachedWithIME());
    EXPECT_FALSE(keyboardOpen());
    EXPECT_EQ(CCIMERouter::sharedRouter()->getKeyboardHolder(), nullptr);

    recorder.refuseAttach = false;
    field->setKeyboardType(3);
    field->setReturnKeyType(9);
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(keyboardOpen());
    EXPECT_EQ(view->getTextInput()->keyboardType(), 3);
    EXPECT_EQ(view->getTextInput()->returnKeyType(), 9);

    recorder.refuseDetach = true;
    // A refused detach has to leave all three in agreement: the field attached, the keyboard open
    // and the router still naming the field.
    EXPECT_FALSE(field->detachWithIME());
    EXPECT_TRUE(field->isAttachedWithIME());
    EXPECT_TRUE(keyboardOpen());
    EXPECT_EQ(CCIMERouter::sharedRouter()->getKeyboardHolder(), field);

    recorder.refuseDetach = false;
    EXPECT_TRUE(field->detachWithIME());
    EXPECT_FALSE(keyboardOpen());
    EXPECT_TRUE(field->detachWithIME()) << "not attached: nothing to give back";
}

TEST_F(CCTextFieldTTFGLTest, AFieldThatLosesTheKeyboardToAnotherKnowsIt) {
    CCTextFieldTTF* first = makeField();
    CCTextFieldTTF* second = makeField();
    ASSERT_TRUE(first->attachWithIME());
    ASSERT_TRUE(second->attachWithIME());
    EXPECT_FALSE(first->isAttachedWithIME());
    EXPECT_TRUE(second->isAttachedWithIME());
    EXPECT_TRUE(keyboardOpen());
    EXPECT_TRUE(first->detachWithIME());
    EXPECT_TRUE(keyboardOpen()) << "the other field still holds it";
    second->detachWithIME();
}

TEST_F(CCTextFieldTTFGLTest, AFieldDestroyedHoldingTheKeyboardClosesIt) {
    CCTextFieldTTF* field = makeField();
    // The pool holds the field's other reference. With this retain, the pop below leaves the test
    // as last owner, so release destroys the field right there, still attached, and the checks
    // after it see the outcome.
    field->retain();
    ASSERT_TRUE(field->attachWithIME());
    CCPoolManager::sharedPoolManager()->pop();
    field->release();
    EXPECT_EQ(CCIMERouter::sharedRouter()->getKeyboardHolder(), nullptr);
    EXPECT_FALSE(keyboardOpen());
}

} // namespace
