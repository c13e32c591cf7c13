// Compact JSON writing: no white space between tokens, names and strings with
// the game's escapes.
#include "net/json/JSONEscape.h"
#include "net/json/JSONNode.h"

namespace {

void writeString(std::string& out, std::string_view text) {
    out += '"';
    appendEscapedJSONText(out, text);
    out += '"';
}

} // namespace

void JSONNode::writeTo(std::string& out) const {
    switch (type()) {
    case JSONType::Null:
        out += "null";
        return;
    case JSONType::Bool:
        out += m_value->boolean ? "true" : "false";
        return;
    case JSONType::Number:
        out += m_value->text;
        return;
    case JSONType::String:
        writeString(out, m_value->text);
        return;
    case JSONType::Array:
    case JSONType::Object: {
        const bool isObject = m_value->type == JSONType::Object;
        out += isObject ? '{' : '[';
        bool first = true;
        for (const auto& member : m_value->members) {
            if (!first)
                out += ',';
            first = false;
            if (isObject) {
                writeString(out, member.name);
                out += ':';
            }
            member.value.writeTo(out);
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
