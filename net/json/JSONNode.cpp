/*
 * Builds the 16-byte handles and reads them back: every operation first looks at the last byte of
 * m_bytes, which tells whether the other bytes are a text or a pointer to a counted block. Scalar
 * constructors reduce to a text (numbers are formatted to digits first) that makeText stores in
 * place or in a shared block, and the typed readers turn that text back into numbers when asked.
 * Operations on children fetch the container and pass the work on to it. On a scalar they yield
 * nothing, and only push_back turns a null handle into a container.
 */
#include "net/json/JSONNode.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "net/json/JSONContainer.h"

namespace {

// Reads a number from the start of a text the way the server's records mean
// it: leading white space, an optional sign, digits, and for a fraction or
// exponent the floating value.
double leadingDouble(const char* text) {
    const double value = std::strtod(text, nullptr);
    // The text "nan" parses as NaN, which compares false with both range limits in leadingInteger
    // and would reach a cast that is undefined for it. An infinity passes through here and is
    // clamped there.
    return std::isnan(value) ? 0.0 : value;
}

// Plain digits never go through a double, so large integers keep every digit. Only when the digits
// stop at a point or exponent is the text read again: "1e3" gives 1 and stops at "e", then becomes
// 1000, while "12abc" stays 12.
long long leadingInteger(const char* text) {
    char* end = nullptr;
    const long long whole = std::strtoll(text, &end, 10);
    if (end && (*end == '.' || *end == 'e' || *end == 'E')) {
        const double value = leadingDouble(text);
        // The literal is 2 to the power 63 as a double, one past the largest long long. Casting a
        // double outside the range is undefined, so both ends are clamped before the cast.
        if (value >= 9.2233720368547758e18)
            return std::numeric_limits<long long>::max();
        if (value <= -9.2233720368547758e18)
            return std::numeric_limits<long long>::min();
        return static_cast<long long>(value);
    }
    return whole;
}

// The longest 64-bit integer takes 20 characters with its sign, so 24 bytes always suffice and the
// result needs no error check.
template <typename Int> JSONNode integerNode(Int number) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, number);
    return JSONNode::numberText(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

// A text with a zero after it, for the C number readers: in place up to what
// a handle holds, else the shared block's own (which ends in one).
class ZeroEnded {
public:
    // For short texts the pointer leads into this object's own buffer, so the object must outlive
    // every use of get() and must not be copied. asInt and asFloat use a temporary, which lives
    // until the whole call has returned.
    explicit ZeroEnded(std::string_view text) {
        if (text.size() < sizeof m_copy) {
            if (!text.empty())
                std::memcpy(m_copy, text.data(), text.size());
            m_copy[text.size()] = '\0';
            m_text = m_copy;
        } else {
            m_text = text.data();
        }
    }
    const char* get() const { return m_text; }

private:
    char m_copy[16];
    const char* m_text;
};

} // namespace

// A null pointer gives an empty string value, not JSON null.
JSONNode::JSONNode(const char* text) : JSONNode(std::string_view(text ? text : "")) {}

JSONNode::JSONNode(std::string text) : JSONNode(std::string_view(text)) {}

JSONNode::JSONNode(std::string_view text) : JSONNode(makeText(Kind::String, text)) {}

JSONNode::JSONNode(int number) : JSONNode(integerNode(number)) {}
JSONNode::JSONNode(long number) : JSONNode(integerNode(number)) {}
JSONNode::JSONNode(long long number) : JSONNode(integerNode(number)) {}
JSONNode::JSONNode(unsigned int number) : JSONNode(integerNode(number)) {}
JSONNode::JSONNode(unsigned long number) : JSONNode(integerNode(number)) {}
JSONNode::JSONNode(unsigned long long number) : JSONNode(integerNode(number)) {}

// The handle starts zeroed, so the early return leaves kind Missing, for which exists() is false.
// Finite values get the shortest digits that read back to the same double: 1.0 is stored as "1".
JSONNode::JSONNode(double number) : JSONNode() {
    // JSON has no infinities or NaN: those become null.
    if (!std::isfinite(number))
        return;
    char digits[32];
    auto result = std::to_chars(digits, digits + sizeof digits, number);
    *this = numberText(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

// Takes over the caller's reference without a retain; the destructor gives it back.
JSONNode::JSONNode(JSONContainer* adopted) noexcept : JSONNode() {
    std::memcpy(m_bytes, &adopted, sizeof adopted);
    m_bytes[15] = static_cast<unsigned char>(adopted->isObject() ? Kind::Object : Kind::Array);
}

JSONNode JSONNode::makeBool(bool value) {
    JSONNode node;
    node.m_bytes[15] = static_cast<unsigned char>(value ? Kind::True : Kind::False);
    return node;
}

// The text "abc" as a String ends in byte 0x35: kind 5 in the low three bits, length 3 in the high
// four. Length 15 still fits in those four bits and leaves the shared flag clear, which is why 15
// is the in-place limit.
JSONNode JSONNode::makeText(Kind kind, std::string_view text) {
    JSONNode node;
    if (text.size() <= kInlineText) {
        if (!text.empty())
            std::memcpy(node.m_bytes, text.data(), text.size());
        node.m_bytes[15] =
            static_cast<unsigned char>(static_cast<unsigned>(kind) | (text.size() << kLengthShift));
    } else {
        JSONSharedText* block = JSONSharedText::make(text);
        std::memcpy(node.m_bytes, &block, sizeof block);
        node.m_bytes[15] = static_cast<unsigned char>(static_cast<unsigned>(kind) | kSharedText);
    }
    return node;
}

JSONNode JSONNode::object() {
    return JSONNode(JSONContainer::make(JSONType::Object));
}

JSONNode JSONNode::array() {
    return JSONNode(JSONContainer::make(JSONType::Array));
}

JSONNode JSONNode::numberText(std::string_view digits) {
    return makeText(Kind::Number, digits);
}

JSONContainer* JSONNode::container() const {
    const Kind k = kind();
    if (k != Kind::Array && k != Kind::Object)
        return nullptr;
    JSONContainer* held = nullptr;
    std::memcpy(&held, m_bytes, sizeof held);
    return held;
}

// Does not check the kind: call it only when the shared flag is set, otherwise text bytes would be
// taken for a pointer.
JSONSharedText* JSONNode::sharedText() const {
    JSONSharedText* block = nullptr;
    std::memcpy(&block, m_bytes, sizeof block);
    return block;
}

void JSONNode::becomeContainer(Kind k) {
    *this = JSONNode(JSONContainer::make(k == Kind::Object ? JSONType::Object : JSONType::Array));
}

// Call only when sharesBlock() is true, since whatever is not a container is taken to be a shared
// text.
void JSONNode::retainBlock() const noexcept {
    if (JSONContainer* held = container()) {
        held->retain();
        return;
    }
    sharedText()->retain();
}

void JSONNode::releaseBlock() noexcept {
    if (JSONContainer* held = container()) {
        held->release();
        return;
    }
    sharedText()->release();
}

// Missing and Null both report Null; exists() tells them apart.
JSONType JSONNode::type() const {
    switch (kind()) {
    case Kind::String:
        return JSONType::String;
    case Kind::Number:
        return JSONType::Number;
    case Kind::False:
    case Kind::True:
        return JSONType::Bool;
    case Kind::Array:
        return JSONType::Array;
    case Kind::Object:
        return JSONType::Object;
    default:
        return JSONType::Null;
    }
}

// A short text is viewed inside the handle itself, so assigning to the handle changes the bytes
// under the view.
std::string_view JSONNode::text() const {
    const Kind k = kind();
    if (k != Kind::String && k != Kind::Number)
        return {};
    if (m_bytes[15] & kSharedText)
        return sharedText()->view();
    return std::string_view(reinterpret_cast<const char*>(m_bytes), m_bytes[15] >> kLengthShift);
}

std::string JSONNode::asString() const {
    switch (kind()) {
    case Kind::String:
    case Kind::Number:
        return std::string(text());
    case Kind::True:
        return "true";
    case Kind::False:
        return "false";
    default:
        return {};
    }
}

long long JSONNode::asInt() const {
    switch (kind()) {
    case Kind::String:
    case Kind::Number:
        return leadingInteger(ZeroEnded(text()).get());
    case Kind::True:
        return 1;
    default:
        return 0;
    }
}

double JSONNode::asFloat() const {
    switch (kind()) {
    case Kind::String:
    case Kind::Number:
        return leadingDouble(ZeroEnded(text()).get());
    case Kind::True:
        return 1.0;
    default:
        return 0.0;
    }
}

bool JSONNode::asBool() const {
    switch (kind()) {
    case Kind::True:
        return true;
    case Kind::Number:
        return asFloat() != 0.0;
    case Kind::String:
        // Other words read as 0 and so give false, while "2" or "0.5" gives true.
        return text() == "true" || asFloat() != 0.0;
    default:
        return false;
    }
}

size_t JSONNode::size() const {
    const JSONContainer* held = container();
    return held ? held->size() : 0;
}

bool JSONNode::empty() const {
    const JSONContainer* held = container();
    return !held || held->size() == 0;
}

JSONMembers JSONNode::members() const {
    return JSONMembers(*this);
}

// The count is taken once. Members appended during a walk are not visited, and places emptied by
// an erase read as null handles with empty names.
JSONMembers::JSONMembers(const JSONNode& list) : m_list(list) {
    const JSONContainer* held = list.container();
    m_count = held ? held->size() : 0;
}

JSONNode JSONNode::at(size_t index) const {
    const JSONContainer* held = container();
    return held && index < held->size() ? held->valueAt(index) : JSONNode();
}

std::string JSONNode::nameAt(size_t index) const {
    const JSONContainer* held = container();
    return held && index < held->size() ? std::string(held->nameAt(index)) : std::string();
}

JSONNode JSONNode::find(std::string_view name) const {
    const JSONContainer* held = kind() == Kind::Object ? container() : nullptr;
    if (!held)
        return {};
    const size_t at = held->find(name);
    return at == JSONNameIndex::npos ? JSONNode() : held->valueAt(at);
}

bool JSONNode::has(std::string_view name) const {
    const JSONContainer* held = kind() == Kind::Object ? container() : nullptr;
    return held && held->find(name) != JSONNameIndex::npos;
}

void JSONNode::push_back(std::string_view name, const JSONNode& child) {
    if (kind() == Kind::Missing || kind() == Kind::Null)
        becomeContainer(Kind::Object);
    JSONContainer* held = container();
    // Nothing goes into a scalar, and a value inside itself could never be
    // written out.
    if (!held || child.container() == held)
        return;
    held->append(name, child);
}

void JSONNode::push_back(const JSONNode& child) {
    // The array must be made before forwarding, because the named push would turn a null handle
    // into an object.
    if (kind() == Kind::Missing || kind() == Kind::Null)
        becomeContainer(Kind::Array);
    push_back(std::string_view(), child);
}

bool JSONNode::erase(std::string_view name) {
    JSONContainer* held = container();
    return held && held->erase(name);
}

bool JSONNode::replace(std::string_view name, const JSONNode& value) {
    JSONContainer* held = container();
    return held && held->replace(name, value);
}

// The container is emptied, not replaced, so all handles sharing it see the change.
void JSONNode::clear() {
    if (JSONContainer* held = container())
        held->clear();
}

JSONNode JSONNode::duplicate() const {
    const JSONContainer* held = container();
    // A scalar returns a copy of the handle; a long text stays shared, as its block never changes.
    return held ? JSONNode(held->duplicate()) : *this;
}
