#include "net/json/JSONNode.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

std::shared_ptr<JSONValue> makeValue(JSONType type) {
    auto value = std::make_shared<JSONValue>();
    value->type = type;
    return value;
}

const std::vector<JSONMember>& noMembers() {
    static const std::vector<JSONMember> none;
    return none;
}

const std::string& noName() {
    static const std::string none;
    return none;
}

// Reads a number from the start of a text the way the server's records mean
// it: leading white space, an optional sign, digits, and for a fraction or
// exponent the floating value.
double leadingDouble(const std::string& text) {
    const double value = std::strtod(text.c_str(), nullptr);
    return std::isnan(value) ? 0.0 : value;
}

long long leadingInteger(const std::string& text) {
    char* end = nullptr;
    const long long whole = std::strtoll(text.c_str(), &end, 10);
    if (end && (*end == '.' || *end == 'e' || *end == 'E')) {
        const double value = leadingDouble(text);
        if (value >= 9.2233720368547758e18)
            return std::numeric_limits<long long>::max();
        if (value <= -9.2233720368547758e18)
            return std::numeric_limits<long long>::min();
        return static_cast<long long>(value);
    }
    return whole;
}

template <typename Int> JSONNode integerNode(Int number) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, number);
    return JSONNode::numberText(std::string(digits, result.ptr));
}

} // namespace

JSONNode::JSONNode(const char* text) : JSONNode(std::string(text ? text : "")) {}

JSONNode::JSONNode(std::string text) : m_value(makeValue(JSONType::String)) {
    m_value->text = std::move(text);
}

JSONNode::JSONNode(std::string_view text) : JSONNode(std::string(text)) {}

JSONNode::JSONNode(int number) : JSONNode(integerNode(number)) {}
JSONNode::JSONNode(long number) : JSONNode(integerNode(number)) {}
JSONNode::JSONNode(long long number) : JSONNode(integerNode(number)) {}
JSONNode::JSONNode(unsigned int number) : JSONNode(integerNode(number)) {}
JSONNode::JSONNode(unsigned long number) : JSONNode(integerNode(number)) {}
JSONNode::JSONNode(unsigned long long number) : JSONNode(integerNode(number)) {}

JSONNode::JSONNode(double number) {
    // JSON has no infinities or NaN: those become null.
    if (!std::isfinite(number))
        return;
    char digits[32];
    auto result = std::to_chars(digits, digits + sizeof digits, number);
    m_value = makeValue(JSONType::Number);
    m_value->text.assign(digits, result.ptr);
}

JSONNode JSONNode::makeBool(bool value) {
    JSONNode node(makeValue(JSONType::Bool));
    node.m_value->boolean = value;
    return node;
}

JSONNode JSONNode::object() {
    return JSONNode(makeValue(JSONType::Object));
}

JSONNode JSONNode::array() {
    return JSONNode(makeValue(JSONType::Array));
}

JSONNode JSONNode::numberText(std::string digits) {
    JSONNode node(makeValue(JSONType::Number));
    node.m_value->text = std::move(digits);
    return node;
}

JSONType JSONNode::type() const {
    return m_value ? m_value->type : JSONType::Null;
}

std::string JSONNode::asString() const {
    switch (type()) {
    case JSONType::String:
    case JSONType::Number:
        return m_value->text;
    case JSONType::Bool:
        return m_value->boolean ? "true" : "false";
    default:
        return {};
    }
}

long long JSONNode::asInt() const {
    switch (type()) {
    case JSONType::String:
    case JSONType::Number:
        return leadingInteger(m_value->text);
    case JSONType::Bool:
        return m_value->boolean ? 1 : 0;
    default:
        return 0;
    }
}

double JSONNode::asFloat() const {
    switch (type()) {
    case JSONType::String:
    case JSONType::Number:
        return leadingDouble(m_value->text);
    case JSONType::Bool:
        return m_value->boolean ? 1.0 : 0.0;
    default:
        return 0.0;
    }
}

bool JSONNode::asBool() const {
    switch (type()) {
    case JSONType::Bool:
        return m_value->boolean;
    case JSONType::Number:
        return asFloat() != 0.0;
    case JSONType::String:
        return m_value->text == "true" || asFloat() != 0.0;
    default:
        return false;
    }
}

size_t JSONNode::size() const {
    return members().size();
}

bool JSONNode::empty() const {
    return members().empty();
}

const std::vector<JSONMember>& JSONNode::members() const {
    const JSONType t = type();
    if (t != JSONType::Array && t != JSONType::Object)
        return noMembers();
    return m_value->members;
}

JSONNode JSONNode::at(size_t index) const {
    const auto& list = members();
    return index < list.size() ? list[index].value : JSONNode();
}

const std::string& JSONNode::nameAt(size_t index) const {
    const auto& list = members();
    return index < list.size() ? list[index].name : noName();
}

JSONNode JSONNode::find(std::string_view name) const {
    if (type() != JSONType::Object)
        return {};
    const size_t at = m_value->index.find(m_value->members, name);
    return at == JSONNameIndex::npos ? JSONNode() : m_value->members[at].value;
}

bool JSONNode::has(std::string_view name) const {
    return type() == JSONType::Object && m_value->index.find(m_value->members, name) != JSONNameIndex::npos;
}

void JSONNode::push_back(std::string_view name, const JSONNode& child) {
    if (!m_value)
        m_value = makeValue(JSONType::Object);
    if (m_value->type == JSONType::Null)
        m_value->type = JSONType::Object;
    if (m_value->type != JSONType::Array && m_value->type != JSONType::Object)
        return;
    // A value inside itself could never be written out.
    if (child.m_value == m_value)
        return;
    m_value->members.push_back(
        JSONMember{m_value->type == JSONType::Object ? std::string(name) : std::string(), child});
    if (m_value->type == JSONType::Object)
        m_value->index.appended(m_value->members);
}

void JSONNode::push_back(const JSONNode& child) {
    if (!m_value)
        m_value = makeValue(JSONType::Array);
    if (m_value->type == JSONType::Null)
        m_value->type = JSONType::Array;
    push_back(std::string_view(), child);
}

bool JSONNode::erase(std::string_view name) {
    if (type() != JSONType::Object)
        return false;
    auto& list = m_value->members;
    const size_t at = m_value->index.find(list, name);
    if (at == JSONNameIndex::npos)
        return false;
    const std::string gone = std::move(list[at].name);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    m_value->index.erased(list, at, gone);
    return true;
}

bool JSONNode::replace(std::string_view name, const JSONNode& value) {
    if (type() != JSONType::Object || value.m_value == m_value)
        return false;
    const size_t at = m_value->index.find(m_value->members, name);
    if (at == JSONNameIndex::npos)
        return false;
    m_value->members[at].value = value;
    return true;
}

void JSONNode::clear() {
    if (!m_value)
        return;
    m_value->members.clear();
    m_value->index.drop();
}

JSONNode JSONNode::duplicate() const {
    if (!m_value)
        return {};
    auto copy = std::make_shared<JSONValue>();
    copy->type = m_value->type;
    copy->boolean = m_value->boolean;
    copy->text = m_value->text;
    copy->members.reserve(m_value->members.size());
    for (const auto& member : m_value->members)
        copy->members.push_back({member.name, member.value.duplicate()});
    return JSONNode(std::move(copy));
}
