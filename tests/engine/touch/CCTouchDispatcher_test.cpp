/*
 * Sends made-up touches through the shared touch dispatcher and compares the resulting delegate
 * calls, in order, with expected log lines. A test registers recorders, sends phases, then takes
 * the log, which also empties it for the next comparison. Code hung on a recorder runs in the
 * middle of a dispatch, which is how changes to the registrations and cancels during delivery are
 * tried. Dispatcher and holds are shared by the whole process, so each test has to leave no
 * delegate and no hold behind.
 */
#include "engine/touch/CCTouchDispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/platform/CCGLViewBridge.h"
#include "engine/support/CCAutoreleasePool.h"
#include "engine/support/CCSet.h"
#include "engine/touch/CCTouch.h"
#include "engine/touch/CCTouchDelegate.h"
#include "engine/touch/CCTouchHandler.h"
#include "engine/touch/CCTouchHold.h"

namespace {

// A delegate that writes every call into a shared log as "<name>.<call><ids>"
// and can run a test's code from inside a callback.
class Recorder : public CCObject, public CCTouchDelegate {
public:
    // The log is borrowed: it belongs to the fixture and must outlive the recorder, since each
    // callback writes to it.
    Recorder(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}

    // The call is logged before the claim is decided, so a refused touch still shows that the
    // delegate was asked. With claims false the answer is no whatever claimOnly says.
    bool ccTouchBegan(CCTouch* touch, CCEvent*) override {
        note("began", touch);
        return claims && (claimOnly < 0 || claimOnly == touch->id());
    }
    void ccTouchMoved(CCTouch* touch, CCEvent*) override { note("moved", touch); }
    void ccTouchEnded(CCTouch* touch, CCEvent*) override { note("ended", touch); }
    void ccTouchCancelled(CCTouch* touch, CCEvent*) override { note("cancelled", touch); }
    void ccTouchesBegan(CCSet* touches, CCEvent*) override { note("Began", touches); }
    void ccTouchesMoved(CCSet* touches, CCEvent*) override { note("Moved", touches); }
    void ccTouchesEnded(CCSet* touches, CCEvent*) override { note("Ended", touches); }
    void ccTouchesCancelled(CCSet* touches, CCEvent*) override { note("Cancelled", touches); }

    bool claims = true;
    // -1 accepts any id; 0 can't serve for that because tests use it as a real touch id.
    int claimOnly = -1;               // claim only the touch with this id
    std::function<void()> onNextCall; // run once, inside the next callback

private:
    void note(const char* call, CCTouch* touch) {
        m_log->push_back(m_name + "." + call + std::to_string(touch->id()));
        fire();
    }
    // The ids are joined without a separator in the set's own order, so touches 1 and 2 may read
    // "Began12" or "Began21". Keep ids to one digit, or the lines become ambiguous.
    void note(const char* call, CCSet* touches) {
        std::string ids;
        for (CCObject* object : *touches)
            ids += std::to_string(static_cast<CCTouch*>(object)->id());
        m_log->push_back(m_name + "." + call + ids);
        fire();
    }
    // The member is emptied before the call, so a callback that leads back into this recorder
    // doesn't run the same code again, and one that sets a new onNextCall keeps it. The explicit
    // null is needed because a moved-from std::function has no promised state.
    void fire() {
        if (!onNextCall)
            return;
        auto call = std::move(onNextCall);
        onNextCall = nullptr;
        call();
    }
    std::string m_name;
    std::vector<std::string>* m_log;
};

// Owns the recorders and touches a test asks for, and keeps an autorelease pool open around the
// test so that dropped registrations can be freed at a known moment.
class TouchDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatcher->removeAllDelegates();
        CCPoolManager::sharedPoolManager()->push();
    }
    // Registrations go first, while their delegates surely exist. Their autoreleased handlers can
    // still hold recorders until the pool is popped, so a recorder may outlive the release here;
    // the log is a member and is still there then.
    void TearDown() override {
        dispatcher->removeAllDelegates();
        for (Recorder* r : recorders)
            r->release();
        for (CCTouch* t : made)
            t->release();
        CCPoolManager::sharedPoolManager()->pop();
    }

    // The fixture keeps the reference from new and releases it in TearDown, so a test must not
    // release the result. The same goes for touch().
    Recorder* recorder(const std::string& name) {
        recorders.push_back(new Recorder(name, &log));
        return recorders.back();
    }
    CCTouch* touch(int id) {
        made.push_back(new CCTouch(id));
        return made.back();
    }
    // Runs one phase with a set of the given touches.
    void send(unsigned int phase, std::initializer_list<CCTouch*> touches) {
        CCSet* set = new CCSet();
        for (CCTouch* t : touches)
            set->addObject(t);
        // Any phase other than the three named ones is sent as a cancel. The event is null
        // throughout, which the recorders ignore.
        switch (phase) {
        case CCTOUCHBEGAN:
            dispatcher->touchesBegan(set, nullptr);
            break;
        case CCTOUCHMOVED:
            dispatcher->touchesMoved(set, nullptr);
            break;
        case CCTOUCHENDED:
            dispatcher->touchesEnded(set, nullptr);
            break;
        default:
            dispatcher->touchesCancelled(set, nullptr);
            break;
        }
        set->release();
    }
    // One touch through began, moved and ended.
    void tap(CCTouch* t) {
        // The same touch object goes through all three phases, so a claim made at began decides
        // who hears the rest.
        send(CCTOUCHBEGAN, {t});
        send(CCTOUCHMOVED, {t});
        send(CCTOUCHENDED, {t});
    }
    // Popping frees what was autoreleased so far; pushing again leaves a pool for TearDown to pop.
    void drainPool() {
        CCPoolManager::sharedPoolManager()->pop();
        CCPoolManager::sharedPoolManager()->push();
    }
    // The swap leaves the log empty, so a comparison covers just the calls since the last take.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    // Fetched once per test. The world reset test goes on using this pointer after
    // purgeSharedDispatcher, so it relies on the purge keeping the same object.
    CCTouchDispatcher* dispatcher = CCTouchDispatcher::sharedDispatcher();
    std::vector<std::string> log;
    std::vector<Recorder*> recorders;
    std::vector<CCTouch*> made;
};

using Log = std::vector<std::string>;

TEST_F(TouchDispatcherTest, LowerPriorityIsAskedFirstAndASwallowedTouchGoesNoFurther) {
    Recorder* page = recorder("page");
    Recorder* menu = recorder("menu");
    Recorder* layer = recorder("layer");
    dispatcher->addTargetedDelegate(page, 0, true);
    // Registered after the page but asked before it, because -128 is below 0. The last argument
    // makes a claim swallow the touch, which is why the page and layer hear nothing of touch 0.
    dispatcher->addTargetedDelegate(menu, -128, true);
    dispatcher->addStandardDelegate(layer, 0);

    tap(touch(0));
    EXPECT_EQ(take(), (Log{"menu.began0", "menu.moved0", "menu.ended0"}));

    // Claimed by neither: both are asked, lower priority first, and the
    // layer gets the touch.
    menu->claims = false;
    page->claims = false;
    tap(touch(1));
    EXPECT_EQ(take(), (Log{"menu.began1", "page.began1", "layer.Began1", "layer.Moved1", "layer.Ended1"}));
}

TEST_F(TouchDispatcherTest, AClaimWithoutSwallowingLetsTheNextDelegateClaimToo) {
    Recorder* first = recorder("first");
    Recorder* second = recorder("second");
    Recorder* layer = recorder("layer");
    dispatcher->addTargetedDelegate(first, -10, false);
    // The first delegate claims without swallowing, so the touch travels on to this one, which
    // claims and swallows it. Both get the later phases, and the standard layer gets none.
    dispatcher->addTargetedDelegate(second, 0, true);
    dispatcher->addStandardDelegate(layer, 0);

    tap(touch(4));
    EXPECT_EQ(take(), (Log{"first.began4", "second.began4", "first.moved4", "second.moved4", "first.ended4",
                           "second.ended4"}));
}

// A scroll view that starts scrolling takes the touch from what lies inside
// it: those claimers get one cancel and nothing more of that touch; the
// others, and other touches, go on as before.
TEST_F(TouchDispatcherTest, ATouchTakenAwayFromSomeClaimersIsCancelledForThemAlone) {
    Recorder* card = recorder("card");
    Recorder* button = recorder("button");
    Recorder* page = recorder("page");
    dispatcher->addTargetedDelegate(card, -99, false);
    dispatcher->addTargetedDelegate(button, -50, false);
    dispatcher->addTargetedDelegate(page, -10, false);
    CCTouch* finger = touch(1);
    CCTouch* other = touch(2);
    send(CCTOUCHBEGAN, {finger, other});
    // All three claim both touches here. The log is thrown away because the order of two touches
    // in a set isn't fixed.
    take();

    // From inside the page's move, as a page does it.
    page->onNextCall = [&] {
        // The predicate picks which claimers lose the touch. The page has the highest priority
        // number and so is called last: card and button have already logged their move when the
        // cancels arrive. The page isn't picked and keeps its claim.
        dispatcher->cancelTouch(finger, nullptr,
                                [&](CCTouchDelegate* d) { return d == card || d == button; });
    };
    send(CCTOUCHMOVED, {finger});
    EXPECT_EQ(take(),
              (Log{"card.moved1", "button.moved1", "page.moved1", "card.cancelled1", "button.cancelled1"}));
    send(CCTOUCHMOVED, {finger});
    send(CCTOUCHENDED, {finger});
    EXPECT_EQ(take(), (Log{"page.moved1", "page.ended1"}));
    send(CCTOUCHENDED, {other});
    EXPECT_EQ(take(), (Log{"card.ended2", "button.ended2", "page.ended2"}));

    // The page's claim went when the touch ended, so even a predicate that accepts everyone finds
    // no claimer.
    dispatcher->cancelTouch(finger, nullptr, [](CCTouchDelegate*) { return true; });
    EXPECT_TRUE(take().empty()) << "a touch nobody holds any more cancels nothing";
}

TEST_F(TouchDispatcherTest, StandardDelegatesGetOnlyTheTouchesNobodySwallowed) {
    Recorder* button = recorder("button");
    Recorder* layer = recorder("layer");
    dispatcher->addTargetedDelegate(button, -1, true);
    dispatcher->addStandardDelegate(layer, 0);
    CCTouch* a = touch(1);
    CCTouch* b = touch(2);

    // The button swallows touch 1 and refuses touch 2, so the layer should get a set holding touch
    // 2 alone.
    button->claimOnly = 1;
    send(CCTOUCHBEGAN, {a, b});
    send(CCTOUCHENDED, {a, b});
    Log got = take();
    // Standard delegates are served after the targeted ones, so the layer's line comes last. Had
    // touch 1 leaked into its set, the line would carry two ids and not match. The button's two
    // began lines can come in either order, hence the counts.
    EXPECT_EQ(got.back(), "layer.Ended2");
    EXPECT_EQ(std::count(got.begin(), got.end(), "layer.Began2"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "button.ended1"), 1);

    // Every touch swallowed: the standard delegate is not called at all.
    button->claimOnly = -1;
    send(CCTOUCHBEGAN, {a, b});
    send(CCTOUCHENDED, {a, b});
    // rfind with position 0 matches only at the start of the line, so this tests for the prefix
    // "layer.".
    for (const std::string& line : take())
        EXPECT_EQ(line.rfind("layer.", 0), std::string::npos) << line;
}

TEST_F(TouchDispatcherTest, EqualPrioritiesServeTheLatestFirstAndASecondRegistrationIsIgnored) {
    Recorder* older = recorder("older");
    Recorder* newer = recorder("newer");
    Recorder* low = recorder("low");
    dispatcher->addTargetedDelegate(older, 5, false);
    dispatcher->addTargetedDelegate(low, -5, false);
    dispatcher->addTargetedDelegate(newer, 5, false);
    // Registering again at a lower priority changes nothing; the standard
    // list is a list of its own.
    dispatcher->addTargetedDelegate(older, -100, false);
    dispatcher->addStandardDelegate(low, -100);

    send(CCTOUCHBEGAN, {touch(0)});
    // Among the targeted delegates -5 comes first, then the two at 5 with the later registration
    // ahead. The standard call comes last although its -100 is the lowest number of all:
    // priorities order delegates within one list, not across both.
    EXPECT_EQ(take(), (Log{"low.began0", "newer.began0", "older.began0", "low.Began0"}));
    EXPECT_EQ(dispatcher->findHandler(older)->getPriority(), 5);
    // This delegate is in both lists, and the lookup returns its targeted handler.
    EXPECT_NE(dynamic_cast<CCTargetedTouchHandler*>(dispatcher->findHandler(low)), nullptr);
}

TEST_F(TouchDispatcherTest, RegistrationsMadeDuringADispatchTakeEffectAfterIt) {
    Recorder* host = recorder("host");
    Recorder* late = recorder("late");
    dispatcher->addTargetedDelegate(host, 0, false);
    // At -1 the newcomer belongs ahead of the host, but the list being walked must not change
    // under the dispatcher, so the addition waits until the dispatch is over.
    host->onNextCall = [&] { dispatcher->addTargetedDelegate(late, -1, false); };

    CCTouch* t = touch(0);
    send(CCTOUCHBEGAN, {t});
    EXPECT_EQ(take(), (Log{"host.began0"}));
    // Now registered, ahead of the host, but it never claimed this touch.
    send(CCTOUCHENDED, {t});
    EXPECT_EQ(take(), (Log{"host.ended0"}));
    send(CCTOUCHBEGAN, {touch(1)});
    EXPECT_EQ(take(), (Log{"late.began1", "host.began1"}));
}

TEST_F(TouchDispatcherTest, RemovalsMadeDuringADispatchTakeEffectAfterIt) {
    Recorder* quitter = recorder("quitter");
    Recorder* other = recorder("other");
    dispatcher->addTargetedDelegate(quitter, -1, false);
    dispatcher->addTargetedDelegate(other, 0, false);
    // The removal is asked for during the first touch of the set. Taking effect at once, it would
    // cost this delegate its second began call.
    quitter->onNextCall = [&] { dispatcher->removeDelegate(quitter); };

    // It removes itself on the first touch and still sees the second one of the
    // set. A set hands its touches out in no promised order: compare sorted.
    send(CCTOUCHBEGAN, {touch(0), touch(1)});
    Log seen = take();
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (Log{"other.began0", "other.began1", "quitter.began0", "quitter.began1"}));
    EXPECT_EQ(dispatcher->findHandler(quitter), nullptr);

    // Removing everything from inside a callback also waits.
    other->onNextCall = [&] { dispatcher->removeAllDelegates(); };
    send(CCTOUCHBEGAN, {touch(2), touch(3)});
    seen = take();
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (Log{"other.began2", "other.began3"}));
    EXPECT_EQ(dispatcher->findHandler(other), nullptr);
}

// A pending change is undone by its opposite, whichever came first: add then remove leaves the
// guest out, and remove then add leaves the resident as it was.
TEST_F(TouchDispatcherTest, AddingAndRemovingInOneDispatchCancelOut) {
    Recorder* host = recorder("host");
    Recorder* guest = recorder("guest");
    Recorder* resident = recorder("resident");
    dispatcher->addStandardDelegate(host, 0);
    dispatcher->addTargetedDelegate(resident, 7, false);
    host->onNextCall = [&] {
        dispatcher->addTargetedDelegate(guest, 0, true);
        dispatcher->removeDelegate(guest);
        dispatcher->removeDelegate(resident);
        dispatcher->addTargetedDelegate(resident, -50, true);
    };
    send(CCTOUCHBEGAN, {touch(0)});

    EXPECT_EQ(dispatcher->findHandler(guest), nullptr);
    // The resident keeps its first registration.
    ASSERT_NE(dispatcher->findHandler(resident), nullptr);
    // Carried out one after the other, the removal and the new registration would have given
    // priority -50.
    EXPECT_EQ(dispatcher->findHandler(resident)->getPriority(), 7);
}

TEST_F(TouchDispatcherTest, ARegistrationKeepsItsDelegateAlive) {
    Recorder* layer = recorder("layer");
    unsigned int before = layer->retainCount();
    dispatcher->addTargetedDelegate(layer, 0, true);
    // However often the recorder was retained before, the registration adds exactly one reference.
    EXPECT_EQ(layer->retainCount(), before + 1);
    dispatcher->removeDelegate(layer);
    drainPool(); // the registration itself was autoreleased
    EXPECT_EQ(layer->retainCount(), before);
    dispatcher->removeDelegate(nullptr);
    dispatcher->removeDelegate(layer); // not registered: nothing
}

TEST_F(TouchDispatcherTest, WhileHeldNothingIsDeliveredButAClaimedTouchThatEndsIsCancelled) {
    Recorder* menu = recorder("menu");
    Recorder* layer = recorder("layer");
    dispatcher->addTargetedDelegate(menu, -128, true);
    dispatcher->addStandardDelegate(layer, 0);
    CCTouch* held = touch(0);
    send(CCTOUCHBEGAN, {held});
    take();

    // The touch was claimed before the hold begins, which sets it apart from the fresh one that
    // begins during it.
    CCTouchHold hold;
    hold.take();
    CCTouch* fresh = touch(1);
    send(CCTOUCHBEGAN, {fresh});
    // Moves are dropped even for the touch the menu has already claimed; its claim stays in place
    // until the touch ends.
    send(CCTOUCHMOVED, {held, fresh});
    EXPECT_TRUE(take().empty());

    // The held touch can never end normally now: its claimer hears a cancel
    // and lets go of it; the unclaimed touch and the standard layer hear nothing.
    send(CCTOUCHENDED, {held, fresh});
    EXPECT_EQ(take(), (Log{"menu.cancelled0"}));
    auto* handler = static_cast<CCTargetedTouchHandler*>(dispatcher->findHandler(menu));
    // A claim left behind here would keep an ended touch in the handler after the hold is gone.
    EXPECT_EQ(handler->getClaimedTouches()->count(), 0u);

    hold.release();
    tap(touch(2));
    EXPECT_EQ(take(), (Log{"menu.began2", "menu.moved2", "menu.ended2"}));
}

// Each owner gives back only its own hold: whoever finishes first must not
// turn touches on under another that still holds them.
TEST_F(TouchDispatcherTest, TouchesFlowOnlyWhenNoHoldRemains) {
    // One row of the table: an action on two holds, then whether touches are on and how many holds
    // remain.
    struct Step {
        const char* what;
        std::function<void(CCTouchHold&, CCTouchHold&)> run;
        bool touchesOn;
        int holds;
    };
    // The rows build on each other and must run in this order. The count is of owners, not of take
    // calls: the first owner takes twice and still counts 1, so one release is enough to free its
    // share. A release without a take changes nothing, so the count can't fall below 0.
    const Step steps[] = {
        {"first owner takes", [](CCTouchHold& a, CCTouchHold&) { a.take(); }, false, 1},
        {"first takes again", [](CCTouchHold& a, CCTouchHold&) { a.take(); }, false, 1},
        {"second owner takes", [](CCTouchHold&, CCTouchHold& b) { b.take(); }, false, 2},
        {"first gives back", [](CCTouchHold& a, CCTouchHold&) { a.release(); }, false, 1},
        {"first gives back again", [](CCTouchHold& a, CCTouchHold&) { a.release(); }, false, 1},
        {"second gives back", [](CCTouchHold&, CCTouchHold& b) { b.release(); }, true, 0},
        {"second gives back a free hold", [](CCTouchHold&, CCTouchHold& b) { b.release(); }, true, 0},
    };
    CCTouchHold first, second;
    for (const Step& step : steps) {
        // Names the row in a failure message, since all rows share the same two checks.
        SCOPED_TRACE(step.what);
        step.run(first, second);
        EXPECT_EQ(dispatcher->isDispatchEvents(), step.touchesOn);
        EXPECT_EQ(dispatcher->getHoldCount(), step.holds);
    }
    {
        CCTouchHold scoped;
        scoped.take();
        EXPECT_FALSE(dispatcher->isDispatchEvents());
    }
    EXPECT_TRUE(dispatcher->isDispatchEvents()) << "a hold destroyed gives itself back";
}

TEST_F(TouchDispatcherTest, TheWorldResetFreesEveryHoldAndAnOldHoldReleasesNothing) {
    // On the heap so that the test can choose when its destructor runs, after the reset and after
    // another hold is taken.
    auto* stale = new CCTouchHold();
    stale->take();
    CCTouchDispatcher::purgeSharedDispatcher();
    EXPECT_TRUE(dispatcher->isDispatchEvents());
    EXPECT_FALSE(stale->isTaken());

    CCTouchHold fresh;
    fresh.take();
    // The count is 1 from the fresh hold. A stale hold that gave back one more would bring it to 0
    // and turn touches on under its owner.
    delete stale; // its destructor must not give back the new hold
    EXPECT_FALSE(dispatcher->isDispatchEvents());
    // A hold taken after the reset counts as usual: 1 goes to 2 and, once it is deleted, back to
    // 1. The fresh hold gives itself back when the test's scope ends.
    stale = new CCTouchHold();
    stale->take();
    delete stale;
    EXPECT_EQ(dispatcher->getHoldCount(), 1);
}

TEST_F(TouchDispatcherTest, TheViewBridgeHandsSetsToItsDelegate) {
    Recorder* layer = recorder("layer");
    dispatcher->addStandardDelegate(layer, 0);
    CCGLViewBridge* bridge = CCGLViewBridge::sharedOpenGLView();
    // The bridge is shared as well, so its delegate is put back before the check.
    EGLTouchDelegate* saved = bridge->getTouchDelegate();

    CCSet* set = new CCSet();
    set->addObject(touch(3));
    bridge->setTouchDelegate(nullptr);
    // Were this set kept for later, a second "layer.Began3" would show up in the log once the
    // dispatcher is connected.
    bridge->touchesBegan(set); // no receiver: dropped
    bridge->setTouchDelegate(dispatcher);
    bridge->touchesBegan(set);
    bridge->touchesCancelled(set);
    set->release();
    bridge->setTouchDelegate(saved);
    EXPECT_EQ(take(), (Log{"layer.Began3", "layer.Cancelled3"}));
}

} // namespace
