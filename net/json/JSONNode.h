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
//
// Memory: a handle is 16 bytes and holds a scalar itself (a text of up to 15
// bytes in place, a longer one in a block of its own, shared by the handles
// that copy it, never changed). Only arrays and objects are made apart, and
// only they can be changed: an array's entry costs 16 bytes, an object's 32
// with its name, and a container itself 48 (what a parse costs at its peak:
// net/json/JSONBudget.h). Scalars cannot change, so a
// scalar read from a document and the member it was read from are alike in
// every way; filling a null read from a document (push_back) fills that
// handle only.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "net/json/JSONBudget.h"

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
class JSONMembers;
class JSONContainer;
struct JSONSharedText;

class JSONNode {
public:
    // JSON null (and "no value").
    JSONNode() noexcept { std::memset(m_bytes, 0, sizeof m_bytes); }
    JSONNode(std::nullptr_t) noexcept : JSONNode() {}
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

    JSONNode(const JSONNode& other) noexcept {
        std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
        if (sharesBlock())
            retainBlock();
    }
    JSONNode(JSONNode&& other) noexcept {
        std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
        std::memset(other.m_bytes, 0, sizeof other.m_bytes);
    }
    JSONNode& operator=(const JSONNode& other) noexcept {
        JSONNode copy(other);
        swap(copy);
        return *this;
    }
    JSONNode& operator=(JSONNode&& other) noexcept {
        JSONNode taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~JSONNode() {
        if (sharesBlock())
            releaseBlock();
    }

    static JSONNode object();
    static JSONNode array();
    // A number given by its text (kept as written; not checked).
    static JSONNode numberText(std::string_view digits);

    // Parses a JSON text. White space (space, tab, line feed, carriage return)
    // between tokens is skipped; after the value up to 7 zero bytes may end the
    // text (the cipher's padding of a decoded reply or request), and anything
    // else after it is an error. Strings use the game's \u escapes and must be
    // well-formed UTF-8 (engine/support/Utf8Text.h), raw and escaped alike.
    // Returns nothing on bad text or on a document past the budget
    // (net/json/JSONBudget.h), having built no more than the budget, and, when
    // asked, a short reason with the byte offset ("more than 400000 values at
    // byte 1234", "nested deeper than 64 at ...", "longer than ... bytes at
    // ...", "text that is not UTF-8 at ..."). When `stop` is given and set
    // meanwhile, the parse ends within a few thousand values with nothing
    // ("stopped"): a server that stops does not wait for a document being read.
    static std::optional<JSONNode> parse(std::string_view text, std::string* error = nullptr,
                                         const JSONBudget& budget = kReplyJSONBudget,
                                         const std::atomic<bool>* stop = nullptr);

    // Compact JSON text (no white space), strings and names escaped the game's way.
    std::string write() const;
    void writeTo(std::string& out) const;

    JSONType type() const;
    bool exists() const { return kind() != Kind::Missing; }
    bool isNull() const { return type() == JSONType::Null; }
    bool isString() const { return kind() == Kind::String; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isBool() const { return kind() == Kind::False || kind() == Kind::True; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isObject() const { return kind() == Kind::Object; }
    // Same underlying array or object (not the same contents); for scalars,
    // the same value.
    bool sameNode(const JSONNode& other) const {
        return std::memcmp(m_bytes, other.m_bytes, sizeof m_bytes) == 0;
    }

    // Typed values. asString: a string's bytes, a number's text, "true"/"false",
    // "" for the rest. asInt: a number truncated toward zero (clamped to the
    // range), a numeric string read the same way, a bool as 0/1, else 0.
    // asFloat likewise. asBool: a bool, a non-zero number or numeric string,
    // the string "true"; else false.
    std::string asString() const;
    long long asInt() const;
    double asFloat() const;
    bool asBool() const;
    // A string's bytes or a number's text without a copy; "" for the rest.
    // Valid while this handle lives.
    std::string_view text() const;

    // Children of an array or object (0 / none for the rest).
    QM_WHOLE_REPLY_LIST size_t size() const;
    bool empty() const;
    JSONNode at(size_t index) const;        // null handle when out of range
    std::string nameAt(size_t index) const; // "" for arrays / out of range
    // Members with their names, in order; empty for scalars.
    QM_WHOLE_REPLY_LIST JSONMembers members() const;

    // First member of an object with that name; a null handle (exists() false)
    // when there is none or this is no object. Constant time on large objects
    // (net/json/JSONNameIndex.h).
    JSONNode find(std::string_view name) const;
    bool has(std::string_view name) const;

    // Appends a child, shared not copied. On an object it needs a name; on an
    // array the name is ignored. On a null handle the first push makes it an
    // object (named) or array (unnamed). On scalars it does nothing.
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
    friend class JSONContainer;
    friend class JSONMembers;

    // What the handle holds: the low three bits of its last byte.
    enum class Kind : uint8_t { Missing, Null, False, True, Number, String, Array, Object };
    // The last byte: the kind, a flag for a text kept in a block of its own,
    // and the length of a text kept in place.
    static constexpr uint8_t kKindBits = 0x07;
    static constexpr uint8_t kSharedText = 0x08;
    static constexpr int kLengthShift = 4;
    static constexpr size_t kInlineText = 15;

    static JSONNode makeBool(bool value);
    static JSONNode makeText(Kind kind, std::string_view text);
    explicit JSONNode(JSONContainer* adopted) noexcept;

    Kind kind() const { return static_cast<Kind>(m_bytes[15] & kKindBits); }
    bool sharesBlock() const {
        const Kind k = kind();
        return k == Kind::Array || k == Kind::Object || (m_bytes[15] & kSharedText) != 0;
    }
    JSONContainer* container() const;   // null unless an array or object
    JSONSharedText* sharedText() const; // the block of a text past 15 bytes
    // Makes this null handle an array or object of its own.
    void becomeContainer(Kind kind);
    void retainBlock() const noexcept;
    void releaseBlock() noexcept;
    void swap(JSONNode& other) noexcept {
        unsigned char held[sizeof m_bytes];
        std::memcpy(held, m_bytes, sizeof m_bytes);
        std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
        std::memcpy(other.m_bytes, held, sizeof m_bytes);
    }

    // A text of up to 15 bytes in bytes 0..14; else a JSONSharedText* or a
    // JSONContainer* in bytes 0..7. Byte 15 as above. All zero: no value.
    alignas(8) unsigned char m_bytes[16];
};

static_assert(sizeof(JSONNode) == 16, "a handle is an array's entry");

struct JSONMember {
    std::string name; // empty for array elements
    JSONNode value;
};

// The members of an array or object, read in order as JSONMember values
// (made as they are read). Holds the container while it lives.
class JSONMembers {
public:
    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = JSONMember;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = JSONMember;

        Iterator(const JSONNode* list, size_t i) : m_list(list), m_i(i) {}
        JSONMember operator*() const { return {m_list->nameAt(m_i), m_list->at(m_i)}; }
        Iterator& operator++() {
            ++m_i;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_i == other.m_i; }
        bool operator!=(const Iterator& other) const { return m_i != other.m_i; }

    private:
        const JSONNode* m_list;
        size_t m_i;
    };

    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    JSONMember operator[](size_t i) const { return {m_list.nameAt(i), m_list.at(i)}; }
    JSONMember front() const { return (*this)[0]; }
    Iterator begin() const { return Iterator(&m_list, 0); }
    Iterator end() const { return Iterator(&m_list, m_count); }

private:
    // Made only by JSONNode::members(), so a reply's list is walked whole
    // only where that is said.
    friend class JSONNode;
    explicit JSONMembers(const JSONNode& list);

    JSONNode m_list;
    size_t m_count = 0;
};
