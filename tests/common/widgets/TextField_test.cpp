// The text field on injected touches and keys, and the multi-line text view.
#include <functional>
#include <string>

#include "common/widgets/panels/HLTextField.h"

#include "common/widgets/Indicator.h"
#include "common/widgets/panels/MutilTextView.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayerColor.h"
#include "net/resources/ResourceUpdate.h"
#include "tests/common/widgets/WidgetTestKit.h"

namespace {

using widgettest::WidgetGLTest;

// Serves as the target of the return call-back. The sender is kept as a plain pointer, without a
// retain, and is good for comparing.
class ReturnCounter : public CCObject {
public:
    void returned(CCObject* sender) {
        ++calls;
        field = sender;
    }
    int calls = 0;
    CCObject* field = nullptr;
};

class TextFieldGLTest : public WidgetGLTest {
protected:
    // The key receiver belongs to the view, so this may be called once the view has been started.
    CCTextInputReceiver* keys() { return view->getTextInput(); }
    // A 200 x 40 field centred near (100, 300) GL: view y about 160 to 200.
    HLTextField* runningField(int maxLength = -1) {
        // The view is started once, so a test can ask for several fields in turn, as the one with
        // the table of lengths does.
        if (!view) {
            EXPECT_TRUE(startView()); // labels need the GL context
        }
        HLTextField* field = HLTextField::create(CCRect(100, 300, 200, 40), maxLength);
        show(field);
        return field;
    }
    ReturnCounter counter;
};

TEST_F(TextFieldGLTest, TapInsideEditsAndTapOutsideStops) {
    HLTextField* field = runningField();
    EXPECT_STREQ(field->getTextField()->getPlaceHolder(), "input");
    EXPECT_FLOAT_EQ(field->getAnchorPoint().x, 0.48f);
    EXPECT_FALSE(field->isEditing());
    // View y 180 is GL y 480 - 180 = 300, the height the field was placed at.
    tap(100, 180);
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(field->getTextField()->isAttachedWithIME());
    EXPECT_TRUE(keys()->isFirstResponder());
    EXPECT_TRUE(field->getCursor()->getIsVisible());
    // The left margin of 10, a text width of 0 and a gap of 2.
    EXPECT_FLOAT_EQ(field->getCursor()->getPositionInPixels().x, 12) << "an empty field's cursor";
    // View y 400 is GL y 80, well below the field.
    tap(100, 400);
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(keys()->isFirstResponder());
    EXPECT_FALSE(field->getCursor()->getIsVisible());
}

TEST_F(TextFieldGLTest, TypingMovesTheCursorAndLongTextKeepsItsEndInView) {
    HLTextField* field = runningField();
    tap(100, 180);
    // A text that fits is anchored by its left end at 10, and the cursor stands 2 behind its right
    // end.
    keys()->keyText("abc");
    CCTextFieldTTF* text = field->getTextField();
    EXPECT_STREQ(text->getString(), "abc");
    EXPECT_FLOAT_EQ(text->getAnchorPoint().x, 0);
    EXPECT_FLOAT_EQ(text->getPositionInPixels().x, 10);
    EXPECT_FLOAT_EQ(field->getCursor()->getPositionInPixels().x,
                    10 + text->getContentSizeInPixels().width + 2);
    // Once the text is wider than the box it is anchored by its right end at 180 instead. The
    // beginning slides out on the left and the place of typing stays in view.
    keys()->keyText("你好世界 and a long tail of words");
    EXPECT_FLOAT_EQ(text->getAnchorPoint().x, 1) << "wider than the box";
    EXPECT_FLOAT_EQ(text->getPositionInPixels().x, 180);
    EXPECT_FLOAT_EQ(field->getCursor()->getPositionInPixels().x, 182);
    // The second text has 29 characters: four Chinese ones and 25 more. Taking 28 away leaves the
    // first, which shows that a backspace removes a whole character and not one of its three UTF-8
    // bytes.
    for (int i = 0; i < 28; ++i)
        keys()->keyBackspace();
    EXPECT_STREQ(text->getString(), "abc你");
    EXPECT_FLOAT_EQ(text->getAnchorPoint().x, 0) << "back at the left";
    EXPECT_FLOAT_EQ(text->getPositionInPixels().x, 10);
}

TEST_F(TextFieldGLTest, ALimitedFieldTakesItsLengthInCharactersHoweverTheTextArrives) {
    // These are 45 bytes in UTF-8. A limit of 12 counted in bytes would keep four characters, so
    // the expected twelve tell the two ways of counting apart.
    const std::string fifteen = "一二三四五六七八九十甲乙丙丁戊";
    const std::string twelve = "一二三四五六七八九十甲乙";
    // The input is a function, since the same limit has to hold on every way text can reach the
    // field: keys, pastes and compositions.
    struct Case {
        const char* name;
        int maxLength;
        std::function<void(CCTextInputReceiver*)> input;
        std::string expected;
    };
    const Case cases[] = {
        {"fifteen letters typed one by one", 12,
         [](CCTextInputReceiver* keys) {
             for (char letter : std::string("abcdefghijklmno"))
                 keys->keyText(std::string(1, letter));
         },
         "abcdefghijkl"},
        {"fifteen characters pasted at once", 12,
         [&](CCTextInputReceiver* keys) { keys->insertText(fifteen); }, twelve},
        {"a composition committed by the input method", 12,
         [&](CCTextInputReceiver* keys) {
             // The composition is provisional. None of it may stay in the field or use up the
             // limit once the final text replaces it.
             keys->keyComposition("yi er san");
             keys->keyText(fifteen);
         },
         twelve},
        {"a composition committed by the keyboard", 12,
         [&](CCTextInputReceiver* keys) {
             // Here no new text arrives at the end: the marked text itself becomes final, and the
             // limit must hold for it as well.
             keys->setMarkedText(fifteen);
             keys->unmarkText();
         },
         twelve},
        {"a paste into a field holding ten", 12,
         [](CCTextInputReceiver* keys) {
             keys->keyText("0123456789");
             // Ten are there and four arrive, so the first two fit. A paste that is too long is
             // shortened, not refused as a whole.
             keys->insertText("幻兽幻兽");
         },
         "0123456789幻兽"},
        {"more once full, and again after a deletion", 12,
         [&](CCTextInputReceiver* keys) {
             // The field is full at twelve, so the x is refused. The backspace then makes room for
             // one character, which the y takes, and the z is refused again.
             keys->insertText(twelve);
             keys->keyText("x");
             keys->keyBackspace();
             keys->keyText("yz");
         },
         "一二三四五六七八九十甲y"},
        {"no limit", -1, [&](CCTextInputReceiver* keys) { keys->insertText(fifteen); }, fifteen},
    };
    for (const Case& c : cases) {
        // Adds the case's name to the message of a failure inside the loop.
        SCOPED_TRACE(c.name);
        HLTextField* field = runningField(c.maxLength);
        tap(100, 180);
        ASSERT_TRUE(field->isEditing());
        c.input(keys());
        EXPECT_EQ(std::string(field->getTextField()->getString()), c.expected);
        EXPECT_TRUE(field->isEditing()) << "a refused insertion leaves the keyboard open";
        // Closes the keyboard before the next case, since all the fields share the view's one key
        // receiver.
        field->setEditing(false);
    }
}

TEST_F(TextFieldGLTest, EnterCallsTheReturnCallBackOnceAndInsertsNothing) {
    HLTextField* field = runningField();
    field->returnTarget = &counter;
    // The selector takes an object: the field passes itself, which tells a target serving several
    // fields which one returned.
    field->returnSelector = callfuncO_selector(ReturnCounter::returned);
    tap(100, 180);
    keys()->keyText("ok");
    // One Enter both calls the target and ends the editing, and the text stays as it was typed.
    keys()->keyEnter();
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.field, field);
    EXPECT_STREQ(field->getTextField()->getString(), "ok");
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(keys()->isFirstResponder());
    keys()->keyEnter();
    EXPECT_EQ(counter.calls, 1) << "the keyboard is closed";

    HLTextField* silent = HLTextField::create(CCRect(100, 100, 200, 40), 12, "name");
    // A newline handed straight to the inner text field is swallowed as well, so it does not end
    // up in the text even when nobody listens.
    silent->getTextField()->insertText("\n", 1); // no target: nothing to call
    EXPECT_STREQ(silent->getTextField()->getString(), "");
}

TEST_F(TextFieldGLTest, LeavingTheScreenClosesTheKeyboard) {
    HLTextField* field = runningField();
    tap(100, 180);
    // Keeps the field alive after its parent lets go of it, so that its state can still be read.
    // The release at the end balances this.
    field->retain();
    field->removeFromParentAndCleanup(true);
    EXPECT_FALSE(keys()->isFirstResponder());
    // Removal detaches the keyboard without going through setEditing, so isEditing() alone does
    // not tell whether keys still arrive.
    EXPECT_TRUE(field->isEditing()) << "the flag stays";
    field->release();
}

TEST_F(TextFieldGLTest, ClippedLongTextGolden) {
    ASSERT_TRUE(start(260, 50, 2.f, 0x404850FF));
    HLTextField* field = HLTextField::createNoteInput(40);
    ASSERT_NE(field, nullptr);
    field->setPosition(CCPoint(20, 9));
    field->setAnchorPoint(CCPoint(0, 0));
    CCScene* scene = CCScene::node();
    scene->addChild(field);
    // The scene is drawn once before the tap. The later drawFrame() without an argument goes on
    // with the same scene.
    drawFrame(scene);
    tap(100, 25);
    ASSERT_TRUE(field->isEditing());
    // These are 38 characters, fewer than the 40 given at creation, so the picture shows a text
    // cut by its box and not by the limit.
    keys()->keyText("A note long enough to run past its box");
    advance(0.3); // the cursor fully faded in
    EXPECT_TRUE(golden::matches(drawFrame(), "widgets/text_field_long"));
}

TEST_F(TextFieldGLTest, MissingBoxPictureGivesNull) {
    ASSERT_TRUE(startView());
    EXPECT_EQ(HLTextField::createWithBackground(getResourcePath("nowhere.png").c_str(), 10), nullptr);
}

// Keeps each sender, so one list shows both how often the call came and from which view.
class Closer : public CCObject {
public:
    void closed(CCObject* sender) { views.push_back(sender); }
    std::vector<CCObject*> views;
};

TEST_F(TextFieldGLTest, TextViewScrollsItsTextAndOkCallsThePanelsTarget) {
    ASSERT_TRUE(start(320, 480, 2.f, 0x202020FF));
    MutilTextView* textView = MutilTextView::create();
    ASSERT_NE(textView, nullptr);
    Closer closer;
    // The panel calls this target with itself as the argument, not with the OK item that was
    // tapped.
    textView->setTarget(&closer);
    textView->setCallback(callfuncO_selector(Closer::closed));
    textView->setAnchorPoint(CCPoint(0.5f, 0.5f));
    textView->setPosition(CCPoint(160, 240)); // the panel in the middle of the screen
    std::string text;
    for (int i = 1; i <= 30; ++i)
        text += "Help line " + std::to_string(i) + "\n";
    textView->setTitle("Help");
    textView->setText(text.c_str());
    show(textView);
    Ui::VScrollLayer* scroll = textView->getScrollLayer();
    const float viewHeight = scroll->getViewSize().height;
    const float contentHeight = scroll->getContentSizeInPixels().height;
    // The checks below need something to scroll: the indicator's ratio divides by the difference
    // of these two heights.
    ASSERT_GT(contentHeight, viewHeight);
    // The knob takes the same share of the view's height as the view takes of the content. With a
    // view of 200 and a content of 800, for example, it would be 200 x 200 / 800 = 50 long.
    EXPECT_NEAR(textView->getIndicator()->getKnobLength(), viewHeight * viewHeight / contentHeight, 0.01);
    EXPECT_TRUE(textView->getIndicator()->getIsVisible());

    EXPECT_GT(contentHeight, 30 * 24) << "every line is there to scroll to";

    // Drag the text up by 60 points and let it rest: the panel moves 60
    // design units (the finger's points are added as they are).
    touchDown(200, 260);
    touchMove(200, 200);
    flingClock.advance(0.5); // held still before lifting: no fling
    touchUp(200, 200);
    advance(0.1);
    EXPECT_FLOAT_EQ(scroll->getInnerPanel()->getPositionInPixels().y, 60);
    // The indicator runs the other way from the panel: 1 at the top of the text, 0 at its end.
    EXPECT_NEAR(textView->getIndicator()->getRatio(), 1 - 60 / (contentHeight - viewHeight), 1e-4);
    EXPECT_TRUE(golden::matches(drawFrame(), "widgets/text_view_scrolled"));

    // OK: the item hangs from y 110 pixels of the panel, 70 high, centred.
    const float foot = 240 - textView->getContentSize().height / 2;
    // At scale 2 the item's top is 55 points above the foot and the item is 35 high, so its middle
    // is at 55 - 17.5 = 37.5. The subtraction from 480 turns GL y into view y.
    tap(160, 480 - (foot + 37.5f));
    ASSERT_EQ(closer.views.size(), 1u);
    EXPECT_EQ(closer.views[0], textView);
}

// Every line of a long text is there to scroll to, up to the view's bound:
// past it the text ends in a line of the mark; a text of megabytes costs no
// more lines than that. Its labels are made as they come near: scrolled to
// the end, the last ones are there.
TEST_F(TextFieldGLTest, TextViewKeepsEveryLineUpToItsBound) {
    ASSERT_TRUE(start(320, 480, 2.f, 0x202020FF));
    MutilTextView* textView = MutilTextView::create();
    ASSERT_NE(textView, nullptr);
    show(textView);
    Ui::VScrollLayer* scroll = textView->getScrollLayer();
    // The labels made so far, top to bottom, and their text.
    auto madeText = [&] {
        std::string made;
        // The panel's children are places that exist from the start, and a place has no child
        // until its label is made. getChildren() can therefore be null and such places are
        // skipped. The newline added after each label keeps the lines of neighbouring labels
        // apart.
        for (CCObject* place : *scroll->getInnerPanel()->getChildren())
            if (CCArray* labels = static_cast<CCNode*>(place)->getChildren())
                made += std::string(static_cast<CCLabelTTF*>(labels->objectAtIndex(0))->getString()) + "\n";
        return made;
    };
    std::string rules;
    // 700 lines are more than the bound allows. The end expected below, Rule 599 and then the
    // mark, makes 600 lines with the mark counted as one of them.
    for (int i = 1; i <= 700; ++i)
        rules += "Rule " + std::to_string(i) + "\n";
    textView->setText(rules.c_str());
    // rfind from position 0 matches nowhere but at the very start, so this asks whether the text
    // begins with the first rule.
    EXPECT_EQ(madeText().rfind("Rule 1\n", 0), 0u) << "the first lines are there at once";
    EXPECT_EQ(madeText().find("Rule 500"), std::string::npos) << "those far out of sight are not";
    const float contentHeight = scroll->getContentSizeInPixels().height;
    const float lineHeight = contentHeight / MutilTextView::kMostLines;
    EXPECT_GT(lineHeight, 24) << "every line is there to scroll to";
    EXPECT_LT(lineHeight, 36);

    // Moving the panel is enough to have the labels near the new position made; neither a touch
    // nor a frame is needed.
    scroll->getInnerPanel()->setPositionInPixels(CCPoint(0, scroll->getMaxY()));
    const std::string shown = madeText();
    EXPECT_NE(shown.find("\nRule 599\n…\n"), std::string::npos) << "the last line kept, then the mark";
    EXPECT_EQ(shown.find("Rule 600"), std::string::npos);
    // The ending is 5 bytes long: two newlines and the three UTF-8 bytes of the ellipsis.
    EXPECT_EQ(shown.rfind("\n…\n"), shown.size() - 5);
    for (CCObject* place : *scroll->getInnerPanel()->getChildren()) {
        if (CCArray* labels = static_cast<CCNode*>(place)->getChildren()) {
            // The places are laid out before their labels exist. A label of another height would
            // leave a gap or run into its neighbour when it appears.
            EXPECT_FLOAT_EQ(static_cast<CCNode*>(labels->objectAtIndex(0))->getContentSize().height,
                            static_cast<CCNode*>(place)->getContentSize().height)
                << "each label fills its place";
        }
    }

    std::string huge;
    // 4u << 20 is 4,194,304 bytes. The text has no newline in it, so here the lines come from
    // wrapping at the view's width, and the bound must count those too.
    while (huge.size() < (4u << 20))
        huge += "幻兽 words ";
    textView->setText(huge.c_str());
    EXPECT_LE(scroll->getContentSizeInPixels().height, contentHeight * 1.5f)
        << "no more lines than the bound";
    scroll->getInnerPanel()->setPositionInPixels(CCPoint(0, scroll->getMaxY()));
    const std::string hugeShown = madeText();
    EXPECT_EQ(hugeShown.substr(hugeShown.size() - 5), "\n…\n");
}

// Scrolled to its end, a long text's last line (here the mark of a cut
// text) stands above the OK, whose top reaches into the foot of the view.
TEST_F(TextFieldGLTest, TextViewsLastLineStandsAboveTheOkAtTheEnd) {
    ASSERT_TRUE(start(320, 480, 2.f, 0x202020FF));
    MutilTextView* textView = MutilTextView::create();
    ASSERT_NE(textView, nullptr);
    textView->setAnchorPoint(CCPoint(0.5f, 0.5f));
    textView->setPosition(CCPoint(160, 240));
    std::string rules;
    for (int i = 1; i <= 700; ++i)
        rules += "Rule " + std::to_string(i) + "\n";
    textView->setText(rules.c_str());
    show(textView);
    Ui::VScrollLayer* scroll = textView->getScrollLayer();
    // getMaxY() is the end of the range, the furthest the text comes to rest.
    scroll->getInnerPanel()->setPositionInPixels(CCPoint(0, scroll->getMaxY()));
    advance(0.1);
    CCLabelTTF* last = nullptr;
    // The loop goes from top to bottom and overwrites its result, so what remains is the lowest
    // label made.
    for (CCObject* place : *scroll->getInnerPanel()->getChildren())
        if (CCArray* labels = static_cast<CCNode*>(place)->getChildren())
            last = static_cast<CCLabelTTF*>(labels->lastObject());
    ASSERT_NE(last, nullptr);
    const std::string text = last->getString();
    // A label can hold several lines. The last 4 bytes are a newline and the three bytes of the
    // ellipsis, so the mark stands on a line of its own.
    ASSERT_EQ(text.substr(text.size() - 4), "\n…") << "the mark is the last line";
    // The OK hangs from 110 pixels of the panel, 55 points above its foot.
    const float okTop = 240 - textView->getContentSize().height / 2 + 55;
    // (0, 0) in the label is its lower left corner, so this compares the foot of the last line
    // with the top of the OK.
    EXPECT_GE(last->convertToWorldSpace(CCPoint(0, 0)).y, okTop - 0.01f);
    const CCPoint viewFoot = scroll->convertToWorldSpace(CCPoint(0, 0));
    // Secures the premise: if the view ended above the OK, the check before this one would hold
    // without any room being kept at the end of the text.
    EXPECT_LT(viewFoot.y, okTop) << "the OK does reach into the view";
}

} // namespace
