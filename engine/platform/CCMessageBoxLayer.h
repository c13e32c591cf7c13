#pragma once
// The message box as the player sees it in the window: drawn by the engine
// over every scene (it lives in the director's notification node, so scene
// changes do not take it away). The game dims, a panel shows the title and the
// message, and an "OK" button closes it. While a box is up it takes every
// touch (nothing below reacts); a tap on "OK" dismisses it. Boxes shown while
// one is up stack on top of it.
//
// Made through ccMessageBox (engine/platform/CCMessageBox.h), which brings the
// call to the main thread. Held by the notification node while shown. Main
// thread only.
#include <climits>
#include <string>

#include "engine/layers/CCLayer.h"

// Ahead of every other touch delegate of the game.
inline constexpr int kCCMessageBoxTouchPriority = INT_MIN;

class CCMessageBoxLayer : public CCLayer {
public:
    // Shows a box over the running game; null when there is no view to show
    // it in. Either text may be null.
    static CCMessageBoxLayer* show(const char* message, const char* title);
    // Boxes on screen now.
    static unsigned int getShownCount();
    // The box on top, or null.
    static CCMessageBoxLayer* topBox();
    // Takes every box off the screen (the world reset).
    static void dismissAll();
    // The texts of a shown box, as given.
    const std::string& getMessage() const { return m_message; }
    const std::string& getTitle() const { return m_title; }

    bool initWithMessage(const char* message, const char* title);
    // Takes the box off the screen.
    void dismiss();
    // The "OK" button, in scene points.
    const CCRect& getOKRect() const { return m_okRect; }

    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;

private:
    CCRect m_okRect;
    std::string m_message;
    std::string m_title;
    CCPoint m_touchStart;
};
