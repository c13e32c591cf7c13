#pragma once
// The base of the game's pop-up panels: a layer on the common panel picture
// "bg_Main.png", as large as the picture, with a target and a callback that
// subclasses call when they close (target not retained).
#include "engine/layers/CCLayer.h"

class ZXInnerPanel : public CCLayer {
public:
    // The background's tag (child at z -1).
    static constexpr int kBackgroundTag = 808464432;

    // The panel on its background; false (logged) when the picture is missing.
    bool init() override;
    CCNode* getBackground() { return getChildByTag(kBackgroundTag); }

    virtual CCObject* getTarget() { return m_target; }
    virtual void setTarget(CCObject* target) { m_target = target; }
    virtual SEL_CallFuncO getCallback() { return m_callback; }
    virtual void setCallback(SEL_CallFuncO callback) { m_callback = callback; }

protected:
    // target->callback(this) when both are set.
    void callBack();

private:
    CCObject* m_target = nullptr;
    SEL_CallFuncO m_callback = nullptr;
};
