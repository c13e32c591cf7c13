#include "common/widgets/ZTMarquee.h"

#include <GLES/gl.h>

#include <cmath>

#include "common/widgets/TrimSprite.h"
#include "engine/actions/CCActionComposite.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionMove.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/support/CCLog.h"

ZTMarquee::~ZTMarquee() {
    CC_SAFE_RELEASE(m_label);
}

ZTMarquee* ZTMarquee::create(const char* backgroundFile) {
    ZTMarquee* marquee = new ZTMarquee();
    if (!marquee->initWithBackground(backgroundFile)) {
        delete marquee;
        return nullptr;
    }
    marquee->autorelease();
    return marquee;
}

bool ZTMarquee::initWithBackground(const char* backgroundFile) {
    CCLabelTTF* label = CCLabelTTF::labelWithString("", "Helvetica-Bold", 24 / CC_CONTENT_SCALE_FACTOR(), 0);
    TrimSprite* background = TrimSprite::spriteWithFile(backgroundFile);
    if (!label || !background) {
        CCLOGWARN("marquee: no background %s", backgroundFile ? backgroundFile : "(null)");
        return false;
    }
    label->setColor(ccColor3B{255, 228, 113});
    setLabel(label);
    background->addChild(label);
    addChild(background);
    setContentSize(background->getContentSize());
    background->setAnchorPoint(CCPoint(0, 0));
    background->setPosition(CCPoint(0, 0));
    background->setBlendFunc({GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    label->setAnchorPoint(CCPoint(0, 0.5f));
    label->setPosition(CCPoint(0, background->getContentSize().height / 2));
    return true;
}

void ZTMarquee::setLabel(CCLabelTTF* label) {
    CC_SAFE_RETAIN(label);
    CC_SAFE_RELEASE(m_label);
    m_label = label;
}

void ZTMarquee::setTexts(const std::vector<std::string>& texts, bool start) {
    m_texts = texts;
    if (!m_label)
        return;
    m_label->stopAllActions();
    if (texts.empty()) {
        m_label->setString("");
        return;
    }
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i)
        joined += (i ? "        " : "") + texts[i];
    joined += " ";
    m_label->setString(joined.c_str());
    m_label->setAnchorPoint(CCPoint(0, 0.4f));
    m_label->setPosition(CCPoint(0, getContentSize().height * 0.4f));
    if (start)
        startPass();
}

void ZTMarquee::startPass() {
    if (!m_label)
        return;
    stopAllActions();
    m_label->stopAllActions();
    const float width = getContentSize().width;
    const float labelWidth = m_label->getContentSize().width;
    const float y = std::ceil(getContentSize().height * 0.4f);
    m_label->setPosition(CCPoint(width, y));
    const float scrollOut = width > 0 ? 25 / width * labelWidth : 0.f;
    m_label->runAction(CCSequence::actions(
        CCMoveTo::actionWithDuration(0.3f, CCPoint(0, y)), CCDelayTime::actionWithDuration(1.f),
        CCMoveTo::actionWithDuration(scrollOut, CCPoint(-labelWidth, y)),
        CCCallFunc::actionWithTarget(this, callfunc_selector(ZTMarquee::passEnded)), nullptr));
}

void ZTMarquee::passEnded() {
    m_label->stopAllActions();
    startPass();
}
