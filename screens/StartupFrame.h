#pragma once
// The frame the start-up screens (player creation, element choice, daily
// reward) share: the big background drawn without blending, the screen's
// border of the background's size and the title bar with its bold title.
// Positions are the background's points; the root layer is scaled as every
// root layer of the game (the content scale on a tablet, half of it on a
// phone).
class CCLabelTTF;
class CCLayer;
class CCSprite;

struct StartupFrame {
    CCSprite* background = nullptr; // a child of the layer
    CCSprite* titleBar = nullptr;   // a child of the background; null when missing
    CCLabelTTF* title = nullptr;    // a child of the title bar
};

// Adds the background to layer (anchor and position zero). The border and the
// title bar come separately (addStartupTitle) because a screen may put its
// own pictures on the background first. Background null when it cannot be
// loaded (logged).
StartupFrame addStartupBackground(CCLayer* layer);
// The border and the title bar ("Helvetica-Bold" 40, the localized titleKey,
// anchored at (0.5, titleAnchorY) at the bar's centre) on frame's background,
// above what is there.
void addStartupTitle(StartupFrame& frame, const char* titleKey, float titleAnchorY);
// The root scale of a start-up screen's layer.
void scaleStartupRoot(CCLayer* layer);
