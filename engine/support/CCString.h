#pragma once
// A text object for containers: UTF-8 by convention.
#include <string>

#include "engine/support/CCMutableArray.h"
#include "engine/support/CCObject.h"

class CCString : public CCObject {
public:
    CCString() = default;
    // text must not be null; a null text gives an empty string.
    explicit CCString(const char* text) : m_sString(text ? text : "") {}
    explicit CCString(std::string text) : m_sString(std::move(text)) {}

    // True for another CCString with byte-for-byte equal text.
    bool isEqual(const CCObject* other) override;

    const char* getCString() const { return m_sString.c_str(); }
    const std::string& str() const { return m_sString; }
    // Leading decimal integer (optional sign, digits), 0 when none.
    int toInt() const;
    float toFloat() const;
    bool empty() const { return m_sString.empty(); }

    // Autoreleased factory.
    static CCString* stringWithString(const std::string& text);

    std::string m_sString;
};

// Whether some item of list has the same text as text (items checked in order).
bool containsString(CCString* text, CCMutableArray<CCString*>* list);
