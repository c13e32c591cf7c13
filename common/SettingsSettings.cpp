/*
 * Keeps four on/off switches in one static struct, filled from the user-settings store on first
 * use, and builds the panel that flips them. A table ties each panel tag to its store key, label
 * and struct member, so building a switch and handling its tap go through the same row. A tap
 * updates memory and store together, drives the sound manager for the two audio switches, then
 * flushes and purges the store. The getters load on demand, so callers need no set-up call.
 */
#include "common/SettingsSettings.h"

#include <initializer_list>

#include "common/SoundManager.h"
#include "engine/director/CCDirector.h"
#include "engine/labels/CCLabelTTF.h"
#include "engine/menus/CCMenu.h"
#include "engine/menus/CCMenuItemImage.h"
#include "engine/menus/CCMenuItemToggle.h"
#include "engine/support/CCArray.h"
#include "engine/support/CCUserSettings.h"
#include "engine/support/CCWorldReset.h"
#include "common/widgets/CCMenuItemBT.h"
#include "net/resources/LocalizedStrings.h"
#include "net/resources/ResourceUpdate.h"

namespace {

// These defaults match the ones loadSettings passes to the store. Assigning a fresh Switches also
// clears loaded, which is what makes the next getter read the store again.
struct Switches {
    bool loaded = false;
    bool backgroundMusic = true;
    bool gameSound = true;
    bool attributeRelationship = true;
    bool skillConfirm = true;
};

Switches s_switches;

// One switch: its store key, its label and where its value lives in memory.
struct SwitchRow {
    int tag;
    const char* key;
    const char* label;
    // A pointer to member, so that one code path reads and writes whichever switch the row names.
    bool Switches::*value;
};

// Row order is the panel's order from the top: init pairs row i with rowY[i], so a new row also
// needs a position there and a larger loop bound.
constexpr SwitchRow kRows[] = {
    {SettingsSettings::kMusicTag, "kkUDSettingsBackgroundMusic", "背景音乐:", &Switches::backgroundMusic},
    {SettingsSettings::kSoundTag, "kkUDSettingsGameSound", "游戏音效:", &Switches::gameSound},
    {SettingsSettings::kAttributeRelationshipTag, "kkUDSettingsAttributeRelationship",
     "属性关系:", &Switches::attributeRelationship},
    {SettingsSettings::kSkillConfirmTag, "kkUDSettingsSkillConfirm", "技能确认:", &Switches::skillConfirm},
};

// Null for a tag without a row, which createSwitch turns into a failed panel and onSwitch into a
// call of the owner's callback.
const SwitchRow* rowOf(int tag) {
    for (const SwitchRow& row : kRows)
        if (row.tag == tag)
            return &row;
    return nullptr;
}

} // namespace

void SettingsSettings::loadSettings() {
    if (s_switches.loaded)
        return;
    s_switches.loaded = true;
    ccRegisterWorldPurge("SettingsSettings", kCCPurgeCommon, &SettingsSettings::resetLoadedSettings);
    CCUserSettings* store = CCUserSettings::sharedUserSettings();
    s_switches.attributeRelationship = store->getBoolForKey("kkUDSettingsAttributeRelationship", true);
    s_switches.backgroundMusic = store->getBoolForKey("kkUDSettingsBackgroundMusic", true);
    s_switches.gameSound = store->getBoolForKey("kkUDSettingsGameSound", true);
    s_switches.skillConfirm = store->getBoolForKey("kkUDSettingsSkillConfirm", true);
    // Code that needs the store later has to ask sharedUserSettings again rather than keep the
    // pointer used above.
    CCUserSettings::purgeSharedUserSettings();
}

bool SettingsSettings::isBackgroundMusicOn() {
    loadSettings();
    return s_switches.backgroundMusic;
}

bool SettingsSettings::isGameSoundOn() {
    loadSettings();
    return s_switches.gameSound;
}

bool SettingsSettings::isAttributeRelationshipOn() {
    loadSettings();
    return s_switches.attributeRelationship;
}

bool SettingsSettings::isSkillConfirmOn() {
    loadSettings();
    return s_switches.skillConfirm;
}

void SettingsSettings::enableAttributeRelationship() {
    CCUserSettings::sharedUserSettings()->setBoolForKey("kkUDSettingsAttributeRelationship", true);
}

void SettingsSettings::resetLoadedSettings() {
    s_switches = Switches();
}

SettingsSettings* SettingsSettings::create() {
    auto* panel = new SettingsSettings();
    if (!panel->init()) {
        delete panel;
        return nullptr;
    }
    panel->autorelease();
    return panel;
}

// The on picture is item 0 and the off picture item 1. onSwitch reads the index back with the same
// meaning, so the order of the two must not change.
CCMenuItemToggle* SettingsSettings::createSwitch(int tag) {
    CCMenuItemImage* on =
        CCMenuItemImage::itemFromNormalImage(getResourcePath("popup_switch_on.png").c_str(), nullptr);
    CCMenuItemImage* off =
        CCMenuItemImage::itemFromNormalImage(getResourcePath("popup_switch_Off.png").c_str(), nullptr);
    const SwitchRow* row = rowOf(tag);
    if (!on || !off || !row)
        return nullptr;
    CCMenuItemToggle* toggle =
        CCMenuItemToggle::itemWithTarget(this, menu_selector(SettingsSettings::onSwitch), on, off, nullptr);
    toggle->setTag(tag);
    loadSettings();
    toggle->setSelectedIndex(s_switches.*(row->value) ? 0 : 1);
    return toggle;
}

bool SettingsSettings::init() {
    if (!ZXInnerPanel::init())
        return false;
    CCNode* background = getBackground();
    const CCSize size = background->getContentSizeInPixels();
    const float w = size.width;
    // Six bands share the height less 40 pixels. For a background 640 high d is 100, the rows
    // stand at y 520, 420, 330 and 230, and OK at 120.
    const float d = (size.height - 40) / 6;
    const float scale = CC_CONTENT_SCALE_FACTOR();
    CCMenu* menu = CCMenu::menuWithItems(nullptr);
    menu->setPosition(CCPointZero);
    background->addChild(menu);
    // From the top: music, sound, element relationship, skill confirmation.
    const float rowY[] = {5 * d + 20, 4 * d + 20, 3 * d + 30, 2 * d + 30};
    for (size_t i = 0; i < 4; ++i) {
        if (CCLabelTTF* label = CCLabelTTF::labelWithString(getLocalizedString(kRows[i].label).c_str(),
                                                            "Helvetica-Bold", 24 / scale)) {
            // Labels end 10 pixels left of the 44% line and switches begin on it, so the columns
            // line up whatever the text's length.
            label->setAnchorPoint(CCPoint(1, 0.5f));
            label->setPositionInPixels(CCPoint(w * 0.44f - 10, rowY[i]));
            background->addChild(label);
        }
        CCMenuItemToggle* toggle = createSwitch(kRows[i].tag);
        if (!toggle)
            return false;
        toggle->setAnchorPoint(CCPoint(0, 0.5f));
        toggle->setPositionInPixels(CCPoint(w * 0.44f, rowY[i]));
        menu->addChild(toggle);
    }
    CCMenuItemBT* ok =
        CCMenuItemBT::createWithFile(getResourcePath("btn_300X84_green.png").c_str(), "OK", this,
                                     menu_selector(SettingsSettings::onSwitch), 30 / scale, -1, 1.f);
    if (!ok)
        return false;
    ok->setTag(kCloseTag);
    ok->setPositionInPixels(CCPoint(w / 2, d + 20));
    menu->addChild(ok);
    return true;
}

// Searches only the first CCMenu among the background's children: the loop returns there even when
// that menu has no such tag.
CCMenuItemToggle* SettingsSettings::getSwitch(int tag) {
    CCNode* background = getBackground();
    if (!background || !background->getChildren())
        return nullptr;
    for (CCObject* child : *background->getChildren())
        if (auto* menu = dynamic_cast<CCMenu*>(child))
            return dynamic_cast<CCMenuItemToggle*>(menu->getChildByTag(tag));
    return nullptr;
}

void SettingsSettings::onSwitch(CCObject* sender) {
    SoundManager* sound = SoundManager::instance();
    // Played under the old value of the sound switch, since memory changes only further down.
    sound->playEffect4();
    auto* toggle = dynamic_cast<CCMenuItemToggle*>(sender);
    const SwitchRow* row = toggle ? rowOf(toggle->getTag()) : nullptr;
    if (!row) {
        if (getTarget() && getCallback())
            (getTarget()->*getCallback())(sender);
    } else {
        loadSettings();
        const bool on = toggle->getSelectedIndex() == 0;
        // Memory has to change before the sound manager is called: resumeMusic asks
        // isBackgroundMusicOn and would stay silent on the old value.
        s_switches.*(row->value) = on;
        CCUserSettings::sharedUserSettings()->setBoolForKey(row->key, on);
        if (row->tag == kMusicTag) {
            if (on)
                sound->resumeMusic();
            else
                sound->stopMusic();
        } else if (row->tag == kSoundTag) {
            sound->stopAllEffects();
        }
    }
    // Reached after OK's callback too. These calls touch no member of the panel, which the owner
    // may have closed by then.
    CCUserSettings::sharedUserSettings()->flush();
    CCUserSettings::purgeSharedUserSettings();
}
