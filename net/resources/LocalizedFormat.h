#pragma once
// Formats whose text comes from the localized-strings table. The table is a
// data file, so a translated format is trusted only when its conversions are
// the key's own, kind for kind and in order; otherwise the key itself is used
// (logged once per key), and a broken translation can never read an argument
// that was not passed. Main thread only (the table's own rule).
#include <string>

// The localized text of the printf format key, or the key when the
// translation's conversions differ from the key's. A key that is only a name
// for its format (no conversions of its own) gives the conversions its
// translation must have in `conversions` ("d": one integer).
std::string localizedFormat(const char* key, const char* conversions = nullptr);

// printf into a string of any length.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The conversions of a printf format in order, each its length modifiers and
// letter ("%s:%d %s" -> "sds", "%ld %ls" -> "ldls"; "%%" is no conversion;
// "i" counts as "d"). A "*" width or precision counts as a "d" of its own.
std::string formatConversions(const std::string& format);
