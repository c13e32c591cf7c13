#pragma once
// Every sprite frame of the loaded sprite sheets, by name. A sheet is one
// texture plus a property list naming the pictures in it (formats 0 to 3,
// engine/sprites/CCSpriteSheetFormat.h); loading the list makes one frame per
// picture. The first sheet that names a frame keeps it. Format 3 sheets also
// give alias names, which outlive their frames (a stale alias finds nothing).
//
// Ownership: the cache retains its frames and alias texts; spriteFrameByName
// lends a frame (retain it to keep it past a removal). Removing frames never
// disturbs sprites or animations that show them.
// One cache for the process (sharedSpriteFrameCache), main thread only.
#include <string>

#include "engine/sprites/CCSpriteFrame.h"
#include "engine/sprites/CCSpriteSheetFormat.h"
#include "engine/support/CCMutableDictionary.h"
#include "engine/support/CCString.h"

class CCTexture2D;

class CCSpriteFrameCache : public CCObject {
public:
    // Made on first use.
    static CCSpriteFrameCache* sharedSpriteFrameCache();
    // Releases the cache (and so every frame only it holds); the next
    // sharedSpriteFrameCache starts empty. The director does this when it ends.
    static void purgeSharedSpriteFrameCache();

    // Reads the property list (the "-hd" one at content scale 2) and its texture:
    // metadata's "textureFileName" beside the list, else the list's name with
    // ".png". An unreadable list or texture adds nothing (logged). A downloaded
    // sheet (engine/support/CCDownloadedResources.h) whose list is damaged or
    // whose picture is damaged or missing is read from the bundle instead, the
    // damaged file set aside.
    void addSpriteFramesWithFile(const char* plist);
    // Adds the frames of an already read list, all in texture.
    void addSpriteFramesWithDictionary(CCPropertyDictionary* dictionary, CCTexture2D* texture);

    // The frame of that name, else of the frame an alias of that name points at;
    // null when neither is held.
    CCSpriteFrame* spriteFrameByName(const char* name);

    // Drops the frames only the cache holds (on a memory warning). Aliases stay.
    void removeUnusedSpriteFrames();
    // Drops exactly the frames the list names. Aliases and textures stay.
    void removeSpriteFramesFromFile(const char* plist);
    void removeSpriteFramesFromDictionary(CCPropertyDictionary* dictionary);

    // The text of a CCString value, or "" when dict is null or lacks the key.
    static const char* valueForKey(const char* key, CCPropertyDictionary* dict) {
        return ccPropertyText(key, dict);
    }

private:
    CCSpriteFrameCache();
    // Adds the sheet at a full path; false when its list or texture fails.
    bool addSheet(const std::string& path);
    ~CCSpriteFrameCache() override;

    CCMutableDictionary<std::string, CCSpriteFrame*>* m_pSpriteFrames;
    CCMutableDictionary<std::string, CCString*>* m_pSpriteFramesAliases;
};
