#pragma once
// The localized-strings table: every Chinese text a screen shows passes through
// getLocalizedString, keyed by the text itself. The table is a flat JSON object
// (key text -> shown text) in the bundle, "strings/Localizable.json"; a text
// without an entry, or a bundle without the table, shows the key itself.
//
// The table is read on first use and again when the bundle folder changes or
// after the world reset.
// A table that cannot be read is logged once and counts as empty. Main thread.
#include <string>

// The localized text of key; the key itself when the table has no entry. The
// comment is not used (it documents the text for translators).
std::string getLocalizedString(const std::string& key, const std::string& comment = "");

// The table's path inside the bundle.
constexpr const char* kLocalizedStringsFile = "strings/Localizable.json";
