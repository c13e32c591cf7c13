#pragma once
// The cards tab's count of cards the player has not looked at yet.

// Adds count new cards: to the tab's badge when the menu stands, and to
// "kGetNewCardKey" in the settings (written at once and read back fresh), so
// the count survives a restart. With a badge, the badge's total is stored.
// Main thread.
void raiseNewCardBadge(int count);
