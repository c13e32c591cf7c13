#pragma once
// Plugs the card screens into the framework below them: the card pictures'
// long press opens the card detail view and their overview tap the card
// summary overlay (Cardsprite's hooks), and the summons tab's root page is
// the summon page. The game installs them once at start (with the other game
// layer hooks); the world reset takes the picture hooks away, so tests of
// these screens install them again. Installing twice changes nothing.
void installCardScreenHooks();
