// Compact JSON writing: no white space between tokens, names and strings with
// the game's escapes.
#include "net/json/JSONContainer.h"
#include "net/json/JSONEscape.h"
#include "net/json/JSONNode.h"

namespace {

void writeString(std::string& out, std::string_view text) {
    out += '"';
    appendEscapedJSONText(out, text);
    out += '"';
}

} // namespace

// Appends to `out` without clearing it, so nested values and the caller's earlier text share one
// string. A missing value comes out as null, which keeps an array's later entries at their places.
void JSONNode::writeTo(std::string& out) const {
    switch (kind()) {
    case Kind::Missing:
    case Kind::Null:
        out += "null";
        return;
    case Kind::True:
        out += "true";
        return;
    case Kind::False:
        out += "false";
        return;
    case Kind::Number:
        // The number's held text goes out unquoted and without a conversion, so no digits are lost
        // to a double.
        out += text();
        return;
    case Kind::String:
        writeString(out, text());
        return;
    case Kind::Array:
    case Kind::Object: {
        const JSONContainer* held = container();
        const bool isObject = held->isObject();
        out += isObject ? '{' : '[';
        // The comma goes before each entry but the first, so an empty container gives just its two
        // brackets.
        for (size_t i = 0; i < held->size(); ++i) {
            if (i > 0)
                out += ',';
            if (isObject) {
                writeString(out, held->nameAt(i));
                out += ':';
            }
            held->valueAt(i).writeTo(out);
        }
        out += isObject ? '}' : ']';
        return;
    }
    }
}

std::string JSONNode::write() const {
    std::string out;
    writeTo(out);
    return out;
}
