#pragma once
// The small framed box of the battle and the card screens: a title, a message
// and an OK button, with or without Cancel, at one of three heights. It does
// not go through the modal queue: it is put straight on the running scene, on
// top of everything, pops in (0.15 s), claims every touch while it is up and
// pops out when a button is tapped.
//
// A tap is a touch that lifts less than 20 units from where it went down; it
// counts for a button when it lands on the button or within 10 design units
// (5 points) around it, so the 30 design units between OK and Cancel keep a
// strip that is neither. Taps are ignored while the box pops, so a quick
// double tap on OK runs the OK call-back once.
//
// Ownership: the running scene holds the box from show until its pop-out
// ends. The call-backs are retained (released when replaced and by the
// destructor); their targets are not. Main thread only.
#include "common/pages/CCSprite_BaseTouch.h"
#include "engine/touch/CCTouchTargets.h"

class CCButton;
class CCCallFunc;

class DAlert : public CCSprite_BaseTouch, public CCTouchTargets {
public:
    enum Placement { kMiddle = 0, kLow = 1, kHigh = 2 };
    // Above every other direct box and page.
    static constexpr int kZOrder = 2147483646;
    static constexpr int kTouchPriority = -2147483647;
    // How far around a button a tap still counts, in design units (the
    // pixels of the box's "-hd" picture, in which the box is laid out).
    static constexpr float kButtonMargin = 10.f;

    ~DAlert() override;

    // An empty box, autoreleased.
    static DAlert* create();
    // A box on the running scene: texts (null or empty leaves that label
    // out), call-backs (either may be null), Cancel or not, placement 0 to 2.
    static DAlert* show(const char* title, const char* message, CCCallFunc* okCallback,
                        CCCallFunc* cancelCallback, bool withCancel, int placement);

    // Builds the box, stores the call-backs and puts it on the running scene.
    virtual void present(const char* title, const char* message, CCCallFunc* okCallback,
                         CCCallFunc* cancelCallback, bool withCancel);
    // OK: sound 4, the OK call-back, pop-out.
    virtual void onOk();
    // Cancel: sound 5, the Cancel call-back, pop-out, then the tutorial hears it.
    void onCancel();
    virtual CCCallFunc* getOkCallback() const { return m_pOkCallback; }
    virtual void setOkCallback(CCCallFunc* callback);
    virtual CCCallFunc* getCancelCallback() const { return m_pCancelCallback; }
    virtual void setCancelCallback(CCCallFunc* callback);

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;

    // Where a placement puts the box, window points.
    static CCPoint placementPosition(int placement);
    int getPlacement() const { return m_nPlacement; }
    void setPlacement(int placement) { m_nPlacement = placement; }
    CCButton* getOkButton() const { return m_pOkButton; }
    CCButton* getCancelButton() const { return m_pCancelButton; }
    // CCTouchTargets: the shown buttons, and the one a tap ending there
    // counts for (see the header comment).
    std::vector<CCNode*> touchTargets() override;
    CCNode* touchTargetFor(CCTouch* touch) override;
    // A button's rectangle grown by the margin on every side (box space).
    static CCRect hitRect(CCButton* button);

protected:
    DAlert() = default;
    void build();
    void useSingleButton();
    void addTexts(const char* title, const char* message);
    void runPopAction(bool in);
    void hitButtons(CCTouch* touch);

    int m_nPlacement = kMiddle;
    CCNode* m_pButtonNode = nullptr;     // a child
    CCButton* m_pOkButton = nullptr;     // a child of the button node
    CCButton* m_pCancelButton = nullptr; // a child of the button node
    CCCallFunc* m_pOkCallback = nullptr;
    CCCallFunc* m_pCancelCallback = nullptr;
};
