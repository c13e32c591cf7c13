#pragma once
// The full-screen show after a successful combine: the material cards
// dissolve and shoot their light upward, the view slides to the master card,
// a meteor strikes it, the success (or big-success) banner shows, the EXP bar
// fills once per level gained while fireworks burst, four thunder bolts cross
// the screen and a result page lists the old and new values. It changes no
// game data.
//
// Timeline (s from creation): intro 0 to 6.0; the EXP stage 0.66 s per
// level-up, then the final fill 0.3 and the twinkle's pop 0.5; thunder 0.55;
// the result page until the player taps. A tap during the EXP stage skips to
// the thunder; a tap on the finished result page closes the layer and tells
// the delegate. Every other tap does nothing, and nothing below the layer is
// touched while it exists.
//
// The fireworks' places come from the looks stream of the one random source.
// The music is off while the layer is on the stage. During the tutorial the
// result page and the layer's exit show hints, and the exit leaves only the
// missions tab open with the guide arrow at it.
//
// Ownership: the layer retains the master's snapshot and shares the level-up
// data; the delegate is not retained. Positions are design units of the
// 640 x 960 layer. Main thread only.
#include <string>
#include <vector>

#include "cards/CardUpgradeFinished.h"
#include "common/CardAttributes.h"
#include "engine/layers/CCLayerColor.h"
#include "net/json/JSONNode.h"

class CCProgressTimer;
class CCSprite;

class CardUpgradeAnimation : public CCLayerColor {
public:
    enum Stage { kIntro = 0, kExpBar = 1, kFinale = 2 };
    static constexpr int kContainerTag = 101;
    static constexpr int kStripTag = 45;
    static constexpr int kBannerTag = 213;
    static constexpr float kExpStageStart = 6.0f;
    static constexpr float kLevelUpSeconds = 0.66f;

    ~CardUpgradeAnimation() override;

    // oldMaster: the master's values before the combine, its "card_index" the
    // new one; materialIds: the materials' card_id texts (1 to 10 shown);
    // cardData: the reply's level-up data (members - 1 level-ups).
    // Autoreleased; null when the layer cannot be made.
    static CardUpgradeAnimation* create(CardAttributes* oldMaster,
                                        const std::vector<std::string>& materialIds, int bigSuccess,
                                        const JSONNode& cardData);
    // Where material i of n stands on the left half (design units).
    static CCPoint materialPosition(int n, int i);
    // Level-ups the data shows: its member count minus one, at most
    // kMostLevelUps; -1 for none.
    static int levelUpsOf(const JSONNode& cardData);
    // Level-ups played: more than a card gains in one combine (its level is
    // drawn in two digits).
    static constexpr int kMostLevelUps = 100;

    // Joins the running scene and plays its sound.
    void show();

    CardAttributes* getOldMaster() { return m_oldMaster; }
    void setOldMaster(CardAttributes* snapshot);
    JSONNode& getCardData() { return m_cardData; }
    void setCardData(const JSONNode& data) { m_cardData = data; }
    CardUpgradeFinished* getDelegate() { return m_delegate; }
    void setDelegate(CardUpgradeFinished* delegate) { m_delegate = delegate; }

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void registerWithTouchDispatcher() override {}

    void fadeMaterial(CCObject* picture);
    void removeMaterial(CCObject* picture);
    void showExpStage();
    void spawnFirework();
    void removeSpent(CCNode* node);
    void popTwinkle();
    void showThunder();
    void showResult();
    void close();

    // ---- for tests ----
    int getStage() const { return m_stage; }
    bool isCloseEnabled() const { return m_closeEnabled; }
    int getLevelUpsShown() const { return m_levelUpsShown; }
    CCProgressTimer* getExpBar() const { return m_expBar; }
    CCSprite* getMaterialsBackground() const { return m_materialsBackground; }
    int getBigSuccess() const { return m_bigSuccess; }

private:
    CardUpgradeAnimation() = default;
    void buildIntro(const std::vector<std::string>& materialIds);
    void buildStreaks();
    void buildMaterial(const std::string& cardId, const CCPoint& at);
    void buildMaster();
    CCSprite* strip(bool flipped);
    // The new master, looked up by the snapshot's (new) card_index.
    CardAttributes* newMaster();

    CardAttributes* m_oldMaster = nullptr;
    JSONNode m_cardData = JSONNode::object();
    CardUpgradeFinished* m_delegate = nullptr;
    CCSprite* m_levelUpSprite = nullptr;
    CCSprite* m_expBackground = nullptr;
    CCProgressTimer* m_expBar = nullptr;
    CCSprite* m_twinkle = nullptr;
    int m_bigSuccess = 0;
    CCSprite* m_materialsBackground = nullptr;
    CCSprite* m_masterBackground = nullptr;
    CCSprite* m_shaker = nullptr;
    CCSprite* m_frameTop = nullptr;
    CCSprite* m_meteor = nullptr;
    bool m_closeEnabled = false;
    int m_stage = kIntro;
    int m_levelUpsShown = 0;
};
