// JSON reading. Replies arrive with DES zero padding at the end, so zero bytes
// count as white space between tokens. Strings take raw bytes as they come
// (the game's writer leaves control bytes unescaped) and \u goes through the
// game's own escape reader.
#include "net/json/JSONEscape.h"
#include "net/json/JSONNode.h"

#include <string>

namespace {
// Deep enough for any record of the game; shallow enough that hostile nesting
// cannot exhaust the stack.
constexpr int kMaxDepth = 256;
} // namespace

class JSONReader {
public:
    JSONReader(std::string_view text)
        : m_begin(text.data()), m_cursor(text.data()), m_end(text.data() + text.size()) {}

    std::optional<JSONNode> document(std::string* error) {
        std::optional<JSONNode> root = value(0);
        if (root) {
            skipBlank();
            if (m_cursor != m_end) {
                fail("unexpected text after the value");
                root.reset();
            }
        }
        if (!root && error)
            *error = m_error + " at byte " + std::to_string(m_failAt - m_begin);
        return root;
    }

private:
    void skipBlank() {
        while (m_cursor < m_end) {
            const char c = *m_cursor;
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\0')
                return;
            ++m_cursor;
        }
    }

    std::nullopt_t fail(const char* reason) {
        if (m_error.empty()) {
            m_error = reason;
            m_failAt = m_cursor;
        }
        return std::nullopt;
    }

    bool literal(std::string_view word) {
        if (static_cast<size_t>(m_end - m_cursor) < word.size() ||
            std::string_view(m_cursor, word.size()) != word)
            return false;
        m_cursor += word.size();
        return true;
    }

    std::optional<JSONNode> value(int depth) {
        skipBlank();
        if (m_cursor == m_end)
            return fail("missing value");
        switch (*m_cursor) {
        case '{':
            return container(depth, JSONType::Object);
        case '[':
            return container(depth, JSONType::Array);
        case '"': {
            auto node = std::make_shared<JSONValue>();
            node->type = JSONType::String;
            if (!string(node->text))
                return std::nullopt;
            return JSONNode(std::move(node));
        }
        case 't':
            if (literal("true"))
                return JSONNode(true);
            break;
        case 'f':
            if (literal("false"))
                return JSONNode(false);
            break;
        case 'n':
            if (literal("null"))
                return JSONNode(std::make_shared<JSONValue>());
            break;
        default:
            return number();
        }
        return fail("unknown word");
    }

    std::optional<JSONNode> number() {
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
        return JSONNode::numberText(std::string(start, m_cursor));
    }

    bool digits() {
        const char* start = m_cursor;
        while (m_cursor < m_end && *m_cursor >= '0' && *m_cursor <= '9')
            ++m_cursor;
        return m_cursor != start;
    }

    // At the opening quote; leaves the cursor after the closing one.
    bool string(std::string& out) {
        ++m_cursor;
        while (true) {
            const char* run = m_cursor;
            while (run < m_end && *run != '"' && *run != '\\')
                ++run;
            out.append(m_cursor, static_cast<size_t>(run - m_cursor));
            m_cursor = run;
            if (m_cursor == m_end) {
                fail("unterminated string");
                return false;
            }
            if (*m_cursor == '"') {
                ++m_cursor;
                return true;
            }
            ++m_cursor; // the backslash
            if (m_cursor == m_end) {
                fail("unterminated string");
                return false;
            }
            switch (*m_cursor) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u':
                out += toUTF8My(m_cursor, m_end);
                continue;
            default:
                fail("unknown escape");
                return false;
            }
            ++m_cursor;
        }
    }

    std::optional<JSONNode> container(int depth, JSONType type) {
        if (depth >= kMaxDepth)
            return fail("nested too deep");
        const char close = type == JSONType::Object ? '}' : ']';
        auto node = std::make_shared<JSONValue>();
        node->type = type;
        ++m_cursor;
        skipBlank();
        if (m_cursor < m_end && *m_cursor == close) {
            ++m_cursor;
            return JSONNode(std::move(node));
        }
        while (true) {
            std::string name;
            if (type == JSONType::Object) {
                skipBlank();
                if (m_cursor == m_end || *m_cursor != '"')
                    return fail("expected a member name");
                if (!string(name))
                    return std::nullopt;
                skipBlank();
                if (m_cursor == m_end || *m_cursor != ':')
                    return fail("expected ':'");
                ++m_cursor;
            }
            std::optional<JSONNode> child = value(depth + 1);
            if (!child)
                return std::nullopt;
            node->members.push_back(JSONMember{std::move(name), std::move(*child)});
            skipBlank();
            if (m_cursor == m_end)
                return fail("unterminated container");
            if (*m_cursor == ',') {
                ++m_cursor;
                continue;
            }
            if (*m_cursor == close) {
                ++m_cursor;
                return JSONNode(std::move(node));
            }
            return fail("expected ',' or the end of the container");
        }
    }

    const char* m_begin;
    const char* m_cursor;
    const char* m_end;
    std::string m_error;
    const char* m_failAt = nullptr;
};

std::optional<JSONNode> JSONNode::parse(std::string_view text, std::string* error) {
    return JSONReader(text).document(error);
}
