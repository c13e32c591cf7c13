/*
 * Releases the navigator, if one exists, when the menus are left.
 */
#include "cards/MenuScenes.h"

#include "common/pages/Navigator.h"

void leaveMenuScene() {
    if (Navigator::exists())
        Navigator::purge();
}

void returnToMenuScene() {}
