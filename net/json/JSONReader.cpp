// JSON reading. White space is JSON's own: space, tab, line feed and carriage
// return. Replies and requests arrive with the cipher's zero padding at the
// end (up to 7 zero bytes), so those may follow the value; a zero byte
// anywhere else is an error. Strings take raw bytes as they come (the game's
// writer leaves control bytes unescaped) but only as well-formed UTF-8, and
// \u goes through the game's own escape reader, whose text must be UTF-8 too
// (a surrogate half alone is not).
//
// The entries of the containers being read wait on one stack
// (net/json/JSONPendingValues.h) and each container takes its own when it
// closes: a container's list is made once, at its size. Everything is counted
// against the budget as it is read, so a document past it is dropped having
// built no more than the budget.
#include "engine/support/Utf8Text.h"
#include "net/json/JSONContainer.h"
#include "net/json/JSONEscape.h"
#include "net/json/JSONNameHash.h"
#include "net/json/JSONNode.h"
#include "net/json/JSONPendingValues.h"

#include <string>
#include <unordered_map>
#include <vector>

class JSONReader {
public:
    JSONReader(std::string_view text, const JSONBudget& budget, const std::atomic<bool>* stop)
        : m_budget(budget), m_stop(stop), m_begin(text.data()), m_cursor(text.data()),
          m_end(text.data() + text.size()) {}

    std::optional<JSONNode> document(std::string* error) {
        std::optional<JSONNode> root;
        if (static_cast<size_t>(m_end - m_begin) > m_budget.bytes) {
            m_cursor = m_begin + m_budget.bytes;
            fail("longer than " + std::to_string(m_budget.bytes) + " bytes");
        } else if (value(0)) {
            skipBlank();
            if (!onlyPadding())
                fail("unexpected text after the value");
            else
                root = std::move(m_stack.top());
        }
        if (!root && error)
            *error = m_error + " at byte " + std::to_string(m_failAt - m_begin);
        return root;
    }

private:
    // Long member names are kept once a document: card records repeat theirs
    // thousands of times. Only so many, whatever names a document invents.
    static constexpr size_t kMostKeptNames = 1024;
    // A stop is looked for once this many values.
    static constexpr size_t kStopCheckValues = 4096;
    // The most zero bytes the cipher appends (to fill its last 8-byte block).
    static constexpr size_t kMostPaddingBytes = 7;

    void skipBlank() {
        while (m_cursor < m_end) {
            const char c = *m_cursor;
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_cursor;
        }
    }

    // Whether what is left is the cipher's padding and nothing else.
    bool onlyPadding() const {
        const size_t left = static_cast<size_t>(m_end - m_cursor);
        if (left > kMostPaddingBytes)
            return false;
        for (const char* at = m_cursor; at < m_end; ++at)
            if (*at != '\0')
                return false;
        return true;
    }

    bool fail(std::string reason) {
        if (m_error.empty()) {
            m_error = std::move(reason);
            m_failAt = m_cursor;
        }
        return false;
    }

    bool literal(std::string_view word) {
        if (static_cast<size_t>(m_end - m_cursor) < word.size() ||
            std::string_view(m_cursor, word.size()) != word)
            return false;
        m_cursor += word.size();
        return true;
    }

    // Reads one value onto the stack.
    bool value(size_t depth) {
        if (++m_values > m_budget.values)
            return fail("more than " + std::to_string(m_budget.values) + " values");
        if (m_values % kStopCheckValues == 0 && m_stop && m_stop->load(std::memory_order_relaxed))
            return fail("stopped");
        skipBlank();
        if (m_cursor == m_end)
            return fail("missing value");
        switch (*m_cursor) {
        case '{':
            return container(depth, JSONType::Object);
        case '[':
            return container(depth, JSONType::Array);
        case '"': {
            std::string_view text;
            if (!string(text))
                return false;
            m_stack.push(JSONNode(text));
            return true;
        }
        case 't':
            if (literal("true")) {
                m_stack.push(JSONNode(true));
                return true;
            }
            break;
        case 'f':
            if (literal("false")) {
                m_stack.push(JSONNode(false));
                return true;
            }
            break;
        case 'n':
            if (literal("null")) {
                m_stack.push(JSONNode::makeText(JSONNode::Kind::Null, {}));
                return true;
            }
            break;
        default:
            return number();
        }
        return fail("unknown word");
    }

    bool number() {
        const char* start = m_cursor;
        if (m_cursor < m_end && *m_cursor == '-')
            ++m_cursor;
        if (!digits())
            return fail("bad number");
        if (m_cursor < m_end && *m_cursor == '.') {
            ++m_cursor;
            if (!digits())
                return fail("bad number");
        }
        if (m_cursor < m_end && (*m_cursor == 'e' || *m_cursor == 'E')) {
            ++m_cursor;
            if (m_cursor < m_end && (*m_cursor == '+' || *m_cursor == '-'))
                ++m_cursor;
            if (!digits())
                return fail("bad number");
        }
        m_stack.push(JSONNode::numberText(std::string_view(start, static_cast<size_t>(m_cursor - start))));
        return true;
    }

    bool digits() {
        const char* start = m_cursor;
        while (m_cursor < m_end && *m_cursor >= '0' && *m_cursor <= '9')
            ++m_cursor;
        return m_cursor != start;
    }

    // From `run` to the next quote or backslash (or the end), checking that
    // every byte past ASCII belongs to a well-formed UTF-8 character; null
    // (failed, at the bad byte) when one does not.
    const char* plainRun(const char* run) {
        while (run < m_end) {
            const unsigned char c = static_cast<unsigned char>(*run);
            if (c < 0x80) {
                if (c == '"' || c == '\\')
                    return run;
                ++run;
                continue;
            }
            size_t length = 0;
            char32_t ignored;
            if (!nextUtf8CodePoint(std::string_view(run, static_cast<size_t>(m_end - run)), length,
                                   ignored)) {
                m_cursor = run;
                fail("text that is not UTF-8");
                return nullptr;
            }
            run += length;
        }
        return run;
    }

    // At the opening quote; leaves the cursor after the closing one. The text
    // is read in place when it has no escapes, else into m_text.
    bool string(std::string_view& out) {
        ++m_cursor;
        const char* run = plainRun(m_cursor);
        if (!run)
            return false;
        if (run < m_end && *run == '"') {
            out = std::string_view(m_cursor, static_cast<size_t>(run - m_cursor));
            m_cursor = run + 1;
            return true;
        }
        m_text.clear();
        while (true) {
            run = plainRun(m_cursor);
            if (!run)
                return false;
            m_text.append(m_cursor, static_cast<size_t>(run - m_cursor));
            m_cursor = run;
            if (m_cursor == m_end)
                return fail("unterminated string");
            if (*m_cursor == '"') {
                ++m_cursor;
                out = m_text;
                return true;
            }
            ++m_cursor; // the backslash
            if (m_cursor == m_end)
                return fail("unterminated string");
            switch (*m_cursor) {
            case '"':
                m_text += '"';
                break;
            case '\\':
                m_text += '\\';
                break;
            case '/':
                m_text += '/';
                break;
            case 'b':
                m_text += '\b';
                break;
            case 'f':
                m_text += '\f';
                break;
            case 'n':
                m_text += '\n';
                break;
            case 'r':
                m_text += '\r';
                break;
            case 't':
                m_text += '\t';
                break;
            case 'u': {
                const char* escape = m_cursor;
                const std::string character = toUTF8My(m_cursor, m_end);
                if (!isWellFormedUtf8(character)) {
                    m_cursor = escape - 1;
                    return fail("text that is not UTF-8");
                }
                m_text += character;
                continue;
            }
            default:
                return fail("unknown escape");
            }
            ++m_cursor;
        }
    }

    // A member name's handle; a long one shared with its earlier members.
    JSONNode name(std::string_view text) {
        if (text.size() <= JSONNode::kInlineText)
            return JSONNode(text);
        const auto known = m_names.find(text);
        if (known != m_names.end())
            return known->second;
        JSONNode made(text);
        if (m_names.size() < kMostKeptNames)
            m_names.emplace(made.text(), made);
        return made;
    }

    bool container(size_t depth, JSONType type) {
        if (depth >= m_budget.depth)
            return fail("nested deeper than " + std::to_string(m_budget.depth));
        const char close = type == JSONType::Object ? '}' : ']';
        const size_t first = m_stack.size();
        ++m_cursor;
        skipBlank();
        if (m_cursor < m_end && *m_cursor == close) {
            ++m_cursor;
            m_stack.push(JSONNode(JSONContainer::make(type)));
            return true;
        }
        while (true) {
            if (type == JSONType::Object) {
                skipBlank();
                if (m_cursor == m_end || *m_cursor != '"')
                    return fail("expected a member name");
                std::string_view text;
                if (!string(text))
                    return false;
                m_stack.push(name(text));
                skipBlank();
                if (m_cursor == m_end || *m_cursor != ':')
                    return fail("expected ':'");
                ++m_cursor;
            }
            if (!value(depth + 1))
                return false;
            skipBlank();
            if (m_cursor == m_end)
                return fail("unterminated container");
            if (*m_cursor == ',') {
                ++m_cursor;
                continue;
            }
            if (*m_cursor == close) {
                ++m_cursor;
                JSONNode made(JSONContainer::make(type));
                m_stack.moveInto(*made.container(), first);
                m_stack.push(std::move(made));
                return true;
            }
            return fail("expected ',' or the end of the container");
        }
    }

    const JSONBudget& m_budget;
    const std::atomic<bool>* m_stop;
    const char* m_begin;
    const char* m_cursor;
    const char* m_end;
    size_t m_values = 0;
    JSONPendingValues m_stack; // values read, waiting for their container
    std::string m_text;        // a string with escapes, as it is read
    // Under the keyed hash: names chosen to share one bucket cannot be found.
    std::unordered_map<std::string_view, JSONNode, JSONNameHasher> m_names;
    std::string m_error;
    const char* m_failAt = nullptr;
};

std::optional<JSONNode> JSONNode::parse(std::string_view text, std::string* error, const JSONBudget& budget,
                                        const std::atomic<bool>* stop) {
    return JSONReader(text, budget, stop).document(error);
}
