#pragma once
// Replaces %XX escapes in a decoded reply. Each "%" takes up to two following
// hex digits (upper or lower case; fewer when the text or the digits run out)
// and writes that byte, except 0: "%00" and a "%" without digits write nothing.
// "+" stays "+".
#include <string>
#include <string_view>

std::string urlUnescape(std::string_view text);
