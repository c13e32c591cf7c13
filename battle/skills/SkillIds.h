#pragma once
// Skill ids as card data gives them ("skill" and "passiveSkill" attributes).
#include <string>

// Whether the id has values of its own in its class's table (an id inside a
// range but without an entry makes a skill that does nothing).
bool skillIdHasValues(int id);

// The id in a card attribute's text, read as the card data's integer parse
// does (leading digits; anything else gives 0, no skill). A text that is not a
// plain number, a negative id, an id that makes no skill and an id without
// values are logged (what names the attribute and its owner in the line).
int readSkillId(const std::string& text, const char* what);
