#pragma once
// DNoviceItemConfig: one scripted tutorial move. It names the board the move
// starts from, the board the touchable gems must show after it, the gem to move
// (it sparkles; a blinking arrow shows where it goes) and the gems that may be
// touched at all. Configs are read from the bundle's "DNoviceItemConfig.plist"
// ("config_<n>": "initialLayout", "targetLayout", "initialItemTag",
// "targetItemTag", "enabledItemsArr"); the file is read again for each config.
//
// Layout texts are 30 gem-type digits, the digit of cell (x, y) at index
// y + 5 x (board/BoardLayoutText.h); tags are y * 100 + x.
//
// The config works on the running battle's board through the board manager
// (DItemLogicManager::getBattle: its gem layer and effect layer). The arrow is
// a child of the effect layer from creation until restoreBoard. The config
// retains the arrow and the marked gem while it uses them, so a battle torn
// down around a config leaves it nothing dangling. Main thread only.
#include <string>
#include <vector>

#include "engine/support/CCObject.h"

class CCNode;
class CCSprite;
class DragonItem;

class DNoviceItemConfig : public CCObject {
public:
    // The plist in the bundle.
    static constexpr const char* kFileName = "DNoviceItemConfig.plist";

    // Config n from the bundle's plist, autoreleased, its arrow shown. Null
    // (logged) when the file, the entry or one of its five keys is missing or
    // unusable (a layout that is not 30 gem digits, a tag off the board): the
    // battle then goes on without the scripted move.
    static DNoviceItemConfig* createByNumber(int n);
    // A config of these values, autoreleased, its arrow shown; null (logged)
    // when a layout is not 30 gem digits or a tag names no cell.
    static DNoviceItemConfig* create(const std::string& initialLayout, const std::string& targetLayout,
                                     int initialItemTag, int targetItemTag,
                                     const std::vector<int>& enabledTags);
    ~DNoviceItemConfig() override;

    // Every gem takes the initial layout's type of its cell and is enabled
    // when its tag is listed, else greyed and untouchable; the gem to move
    // sparkles.
    void apply();
    // Every enabled gem shows the target layout's type of its cell (disabled
    // gems are not compared).
    bool isTargetReached() const;
    // After a drag, before any match is looked for: false when the target is
    // reached (nothing changes); true when missed: the board is restored, the
    // tutorial steps back one single step and the step is announced again (so
    // the step's box and this config's board come back).
    bool checkMove();
    // Every gem enabled again, the arrow removed, the sparkle stopped.
    void restoreBoard();
    // The gem type of the cell named by tag in layout; -1 for a tag off the
    // board or a layout too short.
    static int layoutTypeAt(int tag, const std::string& layout);
    // The gem with the initial tag sparkles for ever (on) or stops.
    void setMarkSparkle(bool on);

    const std::string& getInitialLayout() const { return m_initialLayout; }
    const std::string& getTargetLayout() const { return m_targetLayout; }
    int getInitialItemTag() const { return m_initialItemTag; }
    int getTargetItemTag() const { return m_targetItemTag; }
    const std::vector<int>& getEnabledTags() const { return m_enabledTags; }
    bool isTagEnabled(int tag) const;
    // The arrow while it stands in the effect layer, else null.
    CCSprite* getArrow() const { return m_arrow; }

    // The initial layout of config n (the start board of a scripted battle);
    // "" (logged) when the config cannot be read.
    static std::string initialLayoutOfConfig(int n);

private:
    DNoviceItemConfig() = default;
    bool init(const std::string& initialLayout, const std::string& targetLayout, int initialItemTag,
              int targetItemTag, const std::vector<int>& enabledTags);
    // The arrow from the gem to move to its target cell, blinking, in the
    // effect layer.
    void showArrow();
    CCSprite* buildArrow() const;
    // The arrow taken out of the effect layer.
    void restoreArrowOnly();

    std::string m_initialLayout;
    std::string m_targetLayout;
    int m_initialItemTag = -1;
    int m_targetItemTag = -1;
    std::vector<int> m_enabledTags;
    CCSprite* m_arrow = nullptr;       // retained; a child of the effect layer
    DragonItem* m_markedGem = nullptr; // retained while it sparkles
};
