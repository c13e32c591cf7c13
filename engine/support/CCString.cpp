/*
 * Compares and converts text objects, and searches a list by text rather than by pointer.
 */
#include "engine/support/CCString.h"

#include <climits>
#include <cstdlib>

bool CCString::isEqual(const CCObject* other) {
    // The cast gives null for a null `other` or another type, which then compares unequal.
    auto* text = dynamic_cast<const CCString*>(other);
    return text && text->m_sString == m_sString;
}

int CCString::toInt() const {
    // strtol rather than atoi: an out-of-range number saturates instead of being undefined.
    long value = std::strtol(m_sString.c_str(), nullptr, 10);
    // Matters where long is wider than int: "3000000000" parses in full and is clamped to
    // 2147483647 instead of being changed by the cast.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

float CCString::toFloat() const {
    return static_cast<float>(std::strtod(m_sString.c_str(), nullptr));
}

CCString* CCString::stringWithString(const std::string& text) {
    CCString* result = new CCString(text);
    result->autorelease();
    return result;
}

bool containsString(CCString* text, CCMutableArray<CCString*>* list) {
    if (!list || !text)
        return false;
    for (CCString* item : *list)
        if (item->isEqual(text))
            return true;
    return false;
}
