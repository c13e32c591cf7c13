#pragma once
// DNPCTroop: one enemy of the row: its picture (DNPCTroopSprite, tappable to
// lock on), HP bar with element icon, attack countdown, running-skill icons
// and the element arrow shown while a gem is dragged. It takes the team's hits
// (one hit sequence however many hits land in a turn, death tested once after
// the last), throws number labels, loses HP, dies with coins and maybe a card
// box, and strikes at the team when its countdown has run out.
//
// The enemy itself is transparent; what shows is its picture child. Its
// parts above the picture sit in `holder`. The row is not retained. A maximum
// HP of 0 shows an empty bar. Main thread only.
#include "battle/combat/DTroop.h"

class CCProgressTimer;
class CCSprite;
class CCSprite_Spark;
class DDamage;
class DNPCTroopManager;
class DNPCTroopRoundLabel;
class DNPCTroopSprite;
class DTroopRestrianSprite;

class DNPCTroop : public DTroop {
public:
    enum { kTagHitSequence = 10, kTagLockMark = 999, kTagFlash = 1, kTagPicture = 0, kTagBarBack = 2 };
    static constexpr float kHitShake = 0.63327f;

    static DNPCTroop* create(SoldierInfo* soldier, DNPCTroopManager* row);
    ~DNPCTroop() override;

    void onEnter() override;
    void onExit() override;

    bool loadImage() override;
    bool loadStats() override;
    void build() override;
    void createBuffNode() override;
    void resumeSkills() override { restoreSkillEffects(); }
    CCNode* showBuffIcon(int value, int skillId) override;
    void scaleBySize() override {}

    virtual void createSprite();
    virtual void createHPBar();
    virtual CCPoint getRoundLabelPosition();
    virtual CCPoint getHPBarPosition();
    virtual CCPoint getBuffNodePosition();
    virtual void onFirstFrame(float dt);
    virtual void placeAtX(float x);
    virtual CCPoint getEffectPoint();
    virtual CCPoint getDropPoint();
    virtual bool isTappable() const { return true; }

    void onUpdateRound(CCObject* info);
    void playEntrance(float delay);
    void showRestrain(int gemElement);
    void hideRestrain();
    // One hit of a team card.
    void takeHit(DDamage* damage);
    void strike(const CCPoint& target, float stagger);
    void onStrikeLanded();
    void onTapped();
    void setLockMark(bool on);
    bool isDue() const { return turnCounter >= turnPeriod && hp > 0.f; }
    bool isAlive() const { return hp > 0.f; }
    void takePercentDamage(float percent, DTroop* user);
    void takePoisonDamage(float percent);
    void startSparkle();
    void stopSparkle();
    void die();
    // int(reward coin x the mission's coin multiplier) when dead, else 0.
    int coinsToDrop();

    DNPCTroopManager* getRow() const { return m_row; }
    DNPCTroopSprite* getTroopSprite() const { return m_troopSprite; }
    CCSprite_Spark* getFlash() const { return m_flash; }
    DNPCTroopRoundLabel* getRoundLabel() const { return m_roundLabel; }
    CCProgressTimer* getHPBar() const { return m_hpBar; }
    CCNode* getHolder() const { return m_holder; }
    CCArray* getDamageLabels() const { return m_damageLabels; }
    DTroopRestrianSprite* getRestrainArrow() const { return m_restrainArrow; }
    CCSprite* getHPIcon() const { return m_hpIcon; }
    CCSprite* getHPBarBack() const { return m_hpBarBack; }

protected:
    DNPCTroop() = default;
    bool setUp(SoldierInfo* soldier, DNPCTroopManager* row);
    void startHitSequence(float delay);
    void startShaking();
    void endOfHit();
    void spawnDamageLabel(DDamage* damage, int total, int order);
    void loseHP(int amount, float delay);
    void showAttackEffect(float delay, DTroop* attacker);
    void flyDotFromAttacker(DTroop* attacker, float delay);
    void dropCoins();
    void dropCardBox();
    void removeSelf();
    CCPoint positionInLayer() const;

    DNPCTroopManager* m_row = nullptr;
    DNPCTroopSprite* m_troopSprite = nullptr;
    CCSprite_Spark* m_flash = nullptr;
    DNPCTroopRoundLabel* m_roundLabel = nullptr;
    CCProgressTimer* m_hpBar = nullptr;
    CCNode* m_holder = nullptr;
    CCArray* m_damageLabels = nullptr;
    DTroopRestrianSprite* m_restrainArrow = nullptr;
    CCSprite* m_hpIcon = nullptr;
    CCSprite* m_hpBarBack = nullptr;
};
