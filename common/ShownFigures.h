#pragma once
// A figure from a reply as every screen shows it. Each figure is read once,
// by the one rule for reply figures (net/json/ReplyFigures.h: whole, from 0
// to the int's end), through the player record's accessors or the card
// attribute dictionary; each kind of figure is then shown held to one number
// of digits wherever it stands, so one figure reads the same on every screen:
// a real game's figures whole, an absurd one as the most its kind shows,
// never drawn over its caption. A place narrower than its kind's digits fits
// the label to its room (fitFigureLabel).
#include <string>

class CCLabelTTF;

enum class FigureKind {
    PlayerLevel,  // the player's level, up to 999
    Coins,        // the header's 99,999,999
    Gems,         // as the coins
    Stamina,      // stamina and its maximum (19 + the level)
    FriendPoints, // friend points (the helper record's column)
    Friends,      // a count of friends and its limit
    Cards,        // the warehouse's count of cards and its size
    CardStat,     // a card's HP, attack and recovery
    CardLevel,    // a card's level, highest level, skill level and COST
    TeamStat,     // a team's HP, attack and recovery totals
    TeamCost,     // a team's COST and its limit
};

// The digits a kind of figure is shown with on every screen.
int figureDigits(FigureKind kind);
// The figure held to its kind's digits, and its decimal text.
long long shownFigureValue(long long value, FigureKind kind);
std::string shownFigure(long long value, FigureKind kind);
// A localized text of one "%d" ("游戏LV: %d") with a figure as shown, the
// translation checked as every localized format is
// (net/resources/LocalizedFormat.h).
std::string localizedFigure(const char* key, long long value, FigureKind kind);
// Shrinks the label (never grows it) so it is at most `width` pixels wide.
void fitFigureLabel(CCLabelTTF* label, float width);
