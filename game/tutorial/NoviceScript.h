#pragma once
// The tutorial's script as text: the guide text of every step that has one,
// keyed by (main step, single step). The texts are the keys of
// getLocalizedString; "\n" in them is a line break. Pure data, any thread.

// The guide text of step (main, single), not localized; null when the step
// shows none (the main steps 2 and 4 show none at all).
const char* noviceGuideText(int mainStep, int singleStep);
