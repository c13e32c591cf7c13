#pragma once
// The card picture widget of every card screen: a sprite of one image that
// handles its own touches. A short tap (the finger lifts within 20 points of
// where it went down, measured on the screen in the sprite's units, so a card
// carried along by a scrolling list is not tapped by the drag) calls the tap
// target's selector with the sprite and plays effect 4; holding
// 0.55 s without moving opens the card's detail view on the tap target (the
// page showing the sprite); instead of a selector, a tap can show a card
// overview prepared in advance.
//
// A long press opens the card of the sprite's card index when that text is a
// card index (digits only, any length); otherwise, when isDetailFromCard is
// set, the card of its attributes; otherwise nothing. Either way the detail
// shows the card's experience bar.
//
// The detail view and the overview belong to the card screens: they plug in
// through the hooks below. While a hook is not set, a long press or an
// overview tap opens nothing and the touch ends as usual.
//
// Touches: priority -99 without swallowing (a scroll layer under the card
// still gets the touch), or -16384 swallowing when high priority is set
// before the sprite enters the screen. A page that starts scrolling takes the
// touch away from the cards in it (a cancel: no tap, no long press).
//
// Ownership: the card index, card attributes and overview are retained; the
// tap target is not. Main thread only.
#include <functional>
#include <string>

#include "common/CardAttributes.h"
#include "engine/sprites/CCSprite.h"
#include "engine/touch/CCTouchDelegate.h"
#include "net/json/JSONNode.h"

class CCCallFunc0;

class Cardsprite : public CCSprite, public CCTouchDelegate {
public:
    static constexpr int kHighTouchPriority = -16384;
    static constexpr int kTouchPriority = -99;
    static constexpr float kLongPressSeconds = 0.55f;
    // The farthest a finger may travel (the sprite's units) and still tap.
    static constexpr float kTapSlop = 20.f;

    Cardsprite() = default;
    ~Cardsprite() override;

    // An autoreleased sprite of the image file, or null (logged) when it
    // cannot be loaded. A name containing ".jpg" draws opaque (ONE, ZERO).
    static Cardsprite* create(const char* file, bool isHighPriority = false);

    // The tap calls target->selector(sprite); target not retained.
    void setTapHandler(CCObject* target, SEL_CallFuncO selector);
    // Builds the overview of card at once (through the overview hook) and
    // shows it on every later tap; nothing when page is null or no hook is set.
    void setOverviewOnTap(CCObject* page, const JSONNode& card, CCCallFunc0* closeCallback,
                          const std::string& buttonText);
    // Shows the prepared overview, when there is one.
    void showOverview(CCObject* sender);

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    // A touch taken away (the waiting indicator came up) is no long press.
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;
    void ccTouchesBegan(CCSet*, CCEvent*) override {}
    void ccTouchesMoved(CCSet*, CCEvent*) override {}
    void ccTouchesEnded(CCSet*, CCEvent*) override {}

    virtual bool getIsDetailFromCard() { return m_isDetailFromCard; }
    virtual void setIsDetailFromCard(bool on) { m_isDetailFromCard = on; }
    virtual CCObject* getTapTarget() { return m_tapTarget; }
    virtual void setTapTarget(CCObject* target) { m_tapTarget = target; }
    virtual CCString* getCardIndex() { return m_cardIndex; }
    virtual void setCardIndex(CCString* index);
    virtual CardAttributes* getCardAttributes() { return m_cardAttributes; }
    virtual void setCardAttributes(CardAttributes* card);
    virtual CCObject* getOverview() { return m_overview; }
    virtual void setOverview(CCObject* overview);
    virtual bool getIsHighPriority() { return m_isHighPriority; }
    // Takes effect at the next onEnter.
    virtual void setIsHighPriority(bool on) { m_isHighPriority = on; }
    virtual bool getIsLongPressed() { return m_isLongPressed; }
    virtual void setIsLongPressed(bool on) { m_isLongPressed = on; }

    // ---- hooks the card screens fill ----
    // Opens the detail view of the card by its index (cardIndex) or by its
    // dictionary (card), on page; exactly one of the two is given. showExp:
    // with the experience bar.
    using DetailViewOpener =
        std::function<void(CCString* cardIndex, CardAttributes* card, CCObject* page, bool showExp)>;
    static void setDetailViewOpener(DetailViewOpener opener);
    // Builds an overview object (returned autoreleased, or null) and shows one.
    using OverviewMaker = std::function<CCObject*(CCObject* page, const JSONNode& card,
                                                  CCCallFunc0* closeCallback, const std::string& buttonText)>;
    using OverviewPresenter = std::function<void(CCObject* overview)>;
    static void setOverviewHooks(OverviewMaker maker, OverviewPresenter presenter);
    // The hooks asked directly, by a page that shows a card without a
    // picture of its own; false (nothing opened) while no hook is set.
    static bool openDetailView(CCString* cardIndex, CardAttributes* card, CCObject* page, bool showExp);
    static bool openOverview(CCObject* page, const JSONNode& card, CCCallFunc0* closeCallback,
                             const std::string& buttonText);

private:
    void onLongPress();

    bool m_isDetailFromCard = false;
    CCObject* m_tapTarget = nullptr;
    CCString* m_cardIndex = nullptr;
    CardAttributes* m_cardAttributes = nullptr;
    CCObject* m_overview = nullptr;
    SEL_CallFuncO m_tapSelector = nullptr;
    bool m_isHighPriority = false;
    bool m_isLongPressed = false;
    CCPoint m_touchStart;        // node space, where the touch began
    CCPoint m_touchDownOnScreen; // GL points, where the touch began
};
