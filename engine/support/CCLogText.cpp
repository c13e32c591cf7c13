#include "engine/support/CCLogText.h"

#include "engine/support/Utf8Text.h"

std::string ccLogText(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return std::string(text);
    return std::string(utf8Prefix(text, maxBytes)) + "…";
}
