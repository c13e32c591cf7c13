#pragma once
// One day's reward picture on the daily reward's grid: the card's thumbnail
// or the gift kind's picture, 85 x 85 design units, with the amount ("+500")
// in its lower right corner when there is one. Its picture name is checked
// when the day is read (DailyRewardDay), never taken from the server as it is.
// Main thread only.
#include <string>

#include "engine/layers/CCLayer.h"
#include "screens/DailyReward.h"

class CCLabelTTF;
class CCSprite;

class TodayAwardIcon : public CCLayer {
public:
    static constexpr int kTag = 50;
    static constexpr float kSide = 85; // design units

    // Autoreleased; null when the layer cannot be made.
    static TodayAwardIcon* create(const DailyRewardDay& day);
    ~TodayAwardIcon() override;
    bool initWithDay(const DailyRewardDay& day);

    // The picture's opacity; 255 without a picture.
    virtual unsigned char getOpacity() const;
    virtual void setOpacity(unsigned char opacity);
    virtual CCSprite* getPicture() const { return m_pPicture; }
    // Retains the picture.
    virtual void setPicture(CCSprite* picture);

    // The message shown when the day is collected; "" for none.
    const std::string& getText() const { return m_text; }
    // Null when there is no amount.
    CCLabelTTF* getAmountLabel() const { return m_pAmount; }

private:
    TodayAwardIcon() = default;

    std::string m_text;
    CCSprite* m_pPicture = nullptr;  // retained
    CCLabelTTF* m_pAmount = nullptr; // a child
};
