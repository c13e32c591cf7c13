#pragma once
// The invitation details: a full-screen scrolling page with the player's ID
// and a copy button, the reward tiers for 1, 5, 10, 15 and 20 invited friends
// each with an invitation bar (mail, SMS), and a closing note. The start
// screen's banner pushes it in a scene of its own; its close button pops it.
// It sends nothing to the server; the ID is the saved "uid", read each time.
//
// Leaving it lets go of the texture cache, so what it loaded is not kept.
#include "common/widgets/panels/VScrollLayer.h"
#include "engine/layers/CCLayer.h"

class CCSprite;
class Indicator;

class SomeDetailLayer : public CCLayer, public Ui::VScrollLayerDelegate {
public:
    enum { kTagTitleBar = 1, kTagScroll = 2, kTagCloseMenu = 3, kTagIdLabel = 4, kTagCopyMenu = 5 };

    static SomeDetailLayer* create();
    ~SomeDetailLayer() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    CCSprite* getBackground() const { return m_pBackground; }
    void setBackground(CCSprite* background);
    Indicator* getIndicator() const { return m_pIndicator; }
    void setIndicator(Indicator* indicator);

    void scrollRatioChanged(double ratio);
    void innerPanelDidScroll(double ratio) override { scrollRatioChanged(ratio); }

    void onCopyUid(CCObject* sender);
    void onClose(CCObject* sender);

    // The scroll area (null before init).
    Ui::VScrollLayer* getScrollLayer() const { return m_pScroll; }

private:
    SomeDetailLayer() = default;
    void addContent();

    CCSprite* m_pBackground = nullptr;     // retained
    Indicator* m_pIndicator = nullptr;     // retained
    Ui::VScrollLayer* m_pScroll = nullptr; // a child of the background
};
