#include "net/resources/LocalizedFormat.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>

#include "engine/support/CCLog.h"
#include "net/resources/LocalizedStrings.h"

std::string formatConversions(const std::string& format) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        ++i;
        if (i < format.size() && format[i] == '%')
            continue;
        // Flags, width and precision, then the length, then the conversion
        // letter. The length is part of the kind: "%ld" or "%ls" read other
        // types than the int or text a "%d" or "%s" is passed.
        while (i < format.size() && std::strchr("-+ #0123456789.*", format[i])) {
            if (format[i] == '*')
                out += 'd';
            ++i;
        }
        while (i < format.size() && std::strchr("hlLqjzt", format[i]))
            out += format[i++];
        if (i < format.size())
            out += format[i] == 'i' ? 'd' : format[i];
        else
            out += '?'; // a format that ends inside a conversion
    }
    return out;
}

std::string localizedFormat(const char* key, const char* conversions) {
    std::string text = getLocalizedString(key);
    const std::string wanted = conversions ? conversions : formatConversions(key);
    if (formatConversions(text) == wanted)
        return text;
    static std::set<std::string> s_warned;
    if (s_warned.insert(key).second)
        CCLOGERROR("the translation of \"%s\" does not take the values it is given; the key is shown", key);
    if (formatConversions(key) == wanted)
        return key;
    // The key as plain text (its percent signs escaped); extra values are ignored.
    std::string plain;
    for (const char* c = key; *c; ++c)
        plain += *c == '%' ? std::string("%%") : std::string(1, *c);
    return plain;
}

std::string formatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (length > 0) {
        out.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<size_t>(length));
    }
    va_end(args);
    return out;
}
