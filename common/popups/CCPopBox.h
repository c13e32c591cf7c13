#pragma once
// A full-screen dimmed box with a panel, a title, a message and one or two
// buttons (the first may be a share button), put straight on the running
// scene (not through the modal queue). It claims every touch while it is up.
// OK runs the OK call-back and closes the box; the second button tells the
// delegate and closes it. Once the box is closing both buttons do nothing, so
// a double tap runs the call-back, or tells the delegate, once.
//
// Ownership: the running scene holds the box from show until its closing
// animation ends; the box retains its panel and OK call-back, not its
// delegate (which must outlive the box or be cleared). Main thread only.
#include "engine/labels/CCLabelTTF.h"
#include "engine/layers/CCLayerColor.h"

class CCCallFunc;
class CCPopBox;
class CCSprite;

class CCPopBoxDelegate {
public:
    virtual ~CCPopBoxDelegate() = default;
    // The closing animation has ended; the box is about to leave the scene.
    virtual void onPopBoxClosed(CCPopBox* box) = 0;
    // The second button was pressed.
    virtual void onPopBoxCancel(CCPopBox* box) = 0;
};

class CCPopBox : public CCLayerColor {
public:
    enum Kind { kPlain = 0, kShare = 1 };
    static constexpr int kTouchPriority = -2147483647;

    ~CCPopBox() override;

    // secondButtonText: empty or null gives one "OK" button, anything else an
    // OK (or, for kind 1, "分享" on blue) and a "Cancel" button; its text is
    // not shown. image is not used. Title and message: null or empty leaves
    // that label out; the message is left-aligned in its box unless asked
    // otherwise. Autoreleased; null when the layer cannot initialise.
    static CCPopBox* create(const char* title, const char* message, const char* image,
                            const char* secondButtonText, int kind,
                            CCTextAlignment messageAlignment = CCTextAlignmentLeft);
    // Puts the box on the running scene and pops the panel in.
    void show();

    virtual CCCallFunc* getOkCallback() const { return m_pOkCallback; }
    virtual void setOkCallback(CCCallFunc* callback);
    virtual CCSprite* getPanel() const { return m_pPanel; }
    virtual void setPanel(CCSprite* panel);
    virtual CCPopBoxDelegate* getDelegate() const { return m_pDelegate; }
    virtual void setDelegate(CCPopBoxDelegate* delegate) { m_pDelegate = delegate; }
    // Set before show: the panel pops to full size instead of 0.83.
    void setLarge(bool large) { m_bLarge = large; }
    bool isLarge() const { return m_bLarge; }
    bool isClosing() const { return m_bClosing; }

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;

    // The buttons' handlers.
    void onOk(CCObject* sender);
    void onCancel(CCObject* sender);
    void close();

private:
    CCPopBox() = default;
    bool initPanel(const char* title, const char* message, const char* secondButtonText, int kind,
                   CCTextAlignment messageAlignment);
    void onClosed();

    CCCallFunc* m_pOkCallback = nullptr;
    CCSprite* m_pPanel = nullptr;
    CCPopBoxDelegate* m_pDelegate = nullptr;
    bool m_bLarge = false;
    bool m_bClosing = false;
};
