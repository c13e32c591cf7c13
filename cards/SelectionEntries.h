#pragma once
// The entries of the card selections the team editor, the warehouse and the
// combine screen share: each a card index as text, "-1" for an empty place.
#include <string>
#include "engine/support/CCString.h"

namespace cardselection {

inline constexpr const char* kEmptyEntry = "-1";

// An autoreleased entry holding this text.
inline CCString* entry(const std::string& value) {
    auto* s = new CCString(value);
    s->autorelease();
    return s;
}

inline bool isEmptyEntry(CCString* entry) {
    return !entry || entry->str() == kEmptyEntry;
}

} // namespace cardselection
