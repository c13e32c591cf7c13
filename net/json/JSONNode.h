#pragma once
// JSONNode: the JSON document node that every request, reply, record and data
// file of the game goes through.
//
// A JSONNode is a handle. Copying a handle shares the value (reference counted,
// like the game's records that the registry, the screens and the requests all
// hold): a change made through one handle is seen through every other. Use
// duplicate() for an independent deep copy. Handles may be passed between
// threads; one document must not be changed on two threads at once.
//
// A default handle is JSON null and also stands for "no such member": find()
// answers one when the member is missing, and its typed values are the
// defaults ("" / 0 / false). exists() tells a real value (also a JSON null that
// was in the text) from that.
//
// Objects keep their members in the order they were added or read; member
// names live in the parent, so one value can be pushed under different names.
// Strings are UTF-8 byte strings; numbers keep the text they were read from
// (asString() of a number gives its digits exactly as written).
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "net/json/JSONNameIndex.h"

// The screens and the records above the server client read a reply's lists
// only through net/json/ReplyList.h, which bounds each: their libraries are
// built with QM_REPLY_LISTS_BOUNDED, where counting or walking a list's
// entries here is an error (a single entry, at() or find(), is not).
#ifdef QM_REPLY_LISTS_BOUNDED
#define QM_WHOLE_REPLY_LIST                                                                                  \
    [[deprecated("a reply's list is read through ReplyList (net/json/ReplyList.h) with its bound")]]
#else
#define QM_WHOLE_REPLY_LIST
#endif

enum class JSONType { Null, String, Number, Bool, Array, Object };

struct JSONMember;
struct JSONValue;

class JSONNode {
public:
    // JSON null (and "no value").
    JSONNode() = default;
    JSONNode(std::nullptr_t) {}
    // Scalar values.
    JSONNode(const char* text);
    JSONNode(std::string text);
    JSONNode(std::string_view text);
    JSONNode(int number);
    JSONNode(long number);
    JSONNode(long long number);
    JSONNode(unsigned int number);
    JSONNode(unsigned long number);
    JSONNode(unsigned long long number);
    JSONNode(double number);
    // Only a real bool: a pointer must not turn into true silently.
    template <typename T, std::enable_if_t<std::is_same_v<T, bool>, int> = 0>
    JSONNode(T value) : JSONNode(makeBool(value)) {}

    static JSONNode object();
    static JSONNode array();
    // A number given by its text (kept as written; not checked).
    static JSONNode numberText(std::string digits);

    // Parses a JSON text. Zero bytes and white space between tokens are skipped
    // (decoded replies end in zero padding); anything else after the value is an
    // error. Strings use the game's \u escapes. Returns nothing on bad text and,
    // when asked, a short reason with the byte offset.
    static std::optional<JSONNode> parse(std::string_view text, std::string* error = nullptr);

    // Compact JSON text (no white space), strings and names escaped the game's way.
    std::string write() const;
    void writeTo(std::string& out) const;

    JSONType type() const;
    bool exists() const { return m_value != nullptr; }
    bool isNull() const { return type() == JSONType::Null; }
    bool isString() const { return type() == JSONType::String; }
    bool isNumber() const { return type() == JSONType::Number; }
    bool isBool() const { return type() == JSONType::Bool; }
    bool isArray() const { return type() == JSONType::Array; }
    bool isObject() const { return type() == JSONType::Object; }
    // Same underlying value (not the same contents).
    bool sameNode(const JSONNode& other) const { return m_value == other.m_value; }

    // Typed values. asString: a string's bytes, a number's text, "true"/"false",
    // "" for the rest. asInt: a number truncated toward zero (clamped to the
    // range), a numeric string read the same way, a bool as 0/1, else 0.
    // asFloat likewise. asBool: a bool, a non-zero number or numeric string,
    // the string "true"; else false.
    std::string asString() const;
    long long asInt() const;
    double asFloat() const;
    bool asBool() const;

    // Children of an array or object (0 / none for the rest).
    QM_WHOLE_REPLY_LIST size_t size() const;
    bool empty() const;
    JSONNode at(size_t index) const;               // null handle when out of range
    const std::string& nameAt(size_t index) const; // "" for arrays / out of range
    // Members with their names, in order; empty for scalars.
    QM_WHOLE_REPLY_LIST const std::vector<JSONMember>& members() const;

    // First member of an object with that name; a null handle (exists() false)
    // when there is none or this is no object. Constant time on large objects
    // (net/json/JSONNameIndex.h).
    JSONNode find(std::string_view name) const;
    bool has(std::string_view name) const;

    // Appends a child, shared not copied. On an object it needs a name; on an
    // array the name is ignored. On a null handle that owns no value yet, the
    // first push makes it an object (named) or array (unnamed). On scalars it
    // does nothing.
    void push_back(std::string_view name, const JSONNode& child);
    void push_back(const JSONNode& child);
    // Removes the first member of that name; false when there was none.
    bool erase(std::string_view name);
    // Gives the first member of that name a new value in its place (the
    // members keep their order); false when there is none.
    bool replace(std::string_view name, const JSONNode& value);
    // Removes every child.
    void clear();

    JSONNode duplicate() const;

private:
    friend class JSONReader;
    explicit JSONNode(std::shared_ptr<JSONValue> value) : m_value(std::move(value)) {}
    static JSONNode makeBool(bool value);
    std::shared_ptr<JSONValue> m_value;
};

struct JSONMember {
    std::string name; // empty for array elements
    JSONNode value;
};

// One JSON value. Only JSONNode and its reader and writer use it directly.
struct JSONValue {
    JSONType type = JSONType::Null;
    bool boolean = false;
    std::string text;                // string bytes or number digits
    std::vector<JSONMember> members; // array elements or object members
    JSONNameIndex index;             // objects' names; kept in step by JSONNode
};
