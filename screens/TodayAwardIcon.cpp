/*
 * Builds one reward cell from a day's record: a picture fitted to the cell's height and, for a
 * nonzero amount, a yellow signed label in front of it. initWithDay does all the building in one
 * pass; later opacity changes go to the picture alone, so the amount stays fully visible while the
 * picture is dimmed.
 */
#include "screens/TodayAwardIcon.h"

#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/sprites/CCSprite.h"
#include "engine/support/CCPointExtension.h"
#include "net/resources/ResourceUpdate.h"

TodayAwardIcon* TodayAwardIcon::create(const DailyRewardDay& day) {
    auto* icon = new TodayAwardIcon();
    if (!icon->initWithDay(day)) {
        delete icon;
        return nullptr;
    }
    icon->autorelease();
    return icon;
}

TodayAwardIcon::~TodayAwardIcon() {
    setPicture(nullptr);
}

bool TodayAwardIcon::initWithDay(const DailyRewardDay& day) {
    if (!CCLayer::init())
        return false;
    const float scale = CC_CONTENT_SCALE_FACTOR();
    m_text = day.text;
    setContentSize(CCSizeMake(kSide / scale, kSide / scale));
    if (CCSprite* picture = CCSprite::spriteWithFile(getResourcePath(day.picture).c_str())) {
        picture->setAnchorPoint(ccp(0.5f, 0.5f));
        picture->setPosition(ccp(kSide / 2 / scale, kSide / 2 / scale));
        const float height = picture->getContentSize().height;
        // Fitted by height alone, so the picture keeps its proportions: at content scale 1 a
        // picture 170 high gets 85 / 170 = 0.5. A height of 0 would divide by zero, so such a
        // picture stays unscaled.
        if (height > 0)
            picture->setScale(kSide / scale / height);
        addChild(picture);
        setPicture(picture);
    }
    if (day.amount != 0) {
        // to_string already writes the minus, so only a gain needs its sign added: 500 reads
        // "+500", -3 reads "-3".
        std::string text = day.amount > 0 ? "+" : "";
        text += std::to_string(day.amount);
        m_pAmount = CCLabelTTF::labelWithString(text.c_str(), "Helvetica", 22 / scale);
        m_pAmount->setColor(ccc3(255, 255, 0));
        m_pAmount->setAnchorPoint(ccp(1, 0.5f));
        m_pAmount->setPosition(ccp(kSide / scale, 5 / scale));
        addChild(m_pAmount, 1);
    }
    setTag(kTag);
    setIsRelativeAnchorPoint(true);
    return true;
}

unsigned char TodayAwardIcon::getOpacity() const {
    return m_pPicture ? m_pPicture->getOpacity() : 255;
}

void TodayAwardIcon::setOpacity(unsigned char opacity) {
    if (m_pPicture)
        m_pPicture->setOpacity(opacity);
}

void TodayAwardIcon::setPicture(CCSprite* picture) {
    // Retained before the old one is released, so setting the same picture again cannot free it in
    // between.
    if (picture)
        picture->retain();
    if (m_pPicture)
        m_pPicture->release();
    m_pPicture = picture;
}
