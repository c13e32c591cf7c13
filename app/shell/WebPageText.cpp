/*
 * Turns HTML into plain text runs, each with the link it belongs to or an empty one, in a single
 * forward scan without building a tree. The scan collects characters in a pending string and hands
 * them to the run builder at each tag that can change the link or break the line. The builder
 * joins neighbouring runs of one link and keeps the total within a byte limit. Links pass one
 * check before they are attached to text.
 */
#include "app/shell/WebPageText.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Position of needle in haystack from `from`, ignoring ASCII case; npos when
// none. Nothing is copied: a page calls it once for each tag it has.
size_t findNoCase(std::string_view haystack, std::string_view needle, size_t from) {
    // Starting past the end would form an invalid iterator; starting exactly at the end is allowed
    // and finds nothing.
    if (from > haystack.size())
        return std::string::npos;
    const auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    const auto at = std::search(haystack.begin() + static_cast<std::ptrdiff_t>(from), haystack.end(),
                                needle.begin(), needle.end(), same);
    return at == haystack.end() ? std::string::npos : static_cast<size_t>(at - haystack.begin());
}

// The tag's name, lower case, with a leading "/" for an end tag.
std::string tagName(const std::string& tag) {
    // Stops at the first character that cannot be in a name, so "BR/" gives "br" and "a href=x"
    // gives "a".
    size_t i = 0;
    std::string name;
    if (i < tag.size() && tag[i] == '/')
        name += tag[i++];
    while (i < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[i])) || tag[i] == '!'))
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(tag[i++])));
    return name;
}

// The value of the tag's href attribute ("" when none).
std::string hrefOf(const std::string& tag) {
    size_t at = findNoCase(tag, "href", 0);
    while (at != std::string::npos) {
        size_t i = at + 4;
        // Only white space or the tag's start may come before the name, so the href inside
        // "data-href" is passed over and the search goes on behind it.
        const bool startsWord = at == 0 || std::isspace(static_cast<unsigned char>(tag[at - 1]));
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
            ++i;
        if (startsWord && i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
                ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                const size_t end = tag.find(tag[i], i + 1);
                // A value whose closing quote is missing runs to the end of the tag.
                return tag.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            }
            size_t end = i;
            while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>')
                ++end;
            return tag.substr(i, end - i);
        }
        at = findNoCase(tag, "href", at + 4);
    }
    return "";
}

bool breaksLine(const std::string& name) {
    static const char* const kNames[] = {"br",  "p",   "/p",  "div", "/div", "li", "hr",  "tr",    "/tr",
                                         "h1",  "h2",  "h3",  "h4",  "h5",   "h6", "/h1", "/h2",   "/h3",
                                         "/h4", "/h5", "/h6", "ul",  "/ul",  "ol", "/ol", "table", "/table"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// Collects runs up to a limit counted in bytes. add takes a text whole as long as the limit is not
// yet reached, so the total may overshoot until finish trims it.
class RunBuilder {
public:
    explicit RunBuilder(size_t limit) : m_limit(limit) {}
    bool full() const { return m_size >= m_limit; }
    void add(const std::string& text) {
        if (full() && !text.empty() && text != "\n")
            m_dropped = true; // a break past the bound cuts no text
        if (text.empty() || full())
            return;
        // A new run starts only when the link changes; text split by tags such as "<b>" grows back
        // into one run.
        if (m_runs.empty() || m_runs.back().href != m_href)
            m_runs.push_back({"", m_href});
        m_runs.back().text += text;
        m_size += text.size();
    }
    void lineBreak() {
        // Drops a break at the very start or right after another newline, so "</p><p>" gives one
        // line break, not two.
        if (!m_runs.empty() && !m_runs.back().text.empty() && m_runs.back().text.back() != '\n') {
            // A break always belongs to the plain text.
            std::swap(m_href, m_saved);
            m_href.clear();
            add("\n");
            std::swap(m_href, m_saved);
        }
    }
    void setLink(const std::string& href) { m_href = href; }
    // cut: text of the page was left unread.
    std::vector<WebTextRun> finish(bool cut) {
        // Cut at the bound, never inside a character.
        size_t size = 0;
        // Finds the run that crosses the limit, shortens it and drops the runs behind it. With a
        // limit of 10 and runs of 6 and 7 bytes, the second keeps 4.
        for (size_t r = 0; r < m_runs.size(); ++r) {
            std::string& text = m_runs[r].text;
            if (size + text.size() > m_limit) {
                cut = true;
                text.resize(m_limit - size);
                size_t start = text.size();
                // Steps back over UTF-8 continuation bytes to reach the lead byte of the last
                // character.
                while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
                    --start;
                if (start > 0) {
                    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
                    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                    // Removes the last character if bytes of it are missing: a three-byte one with
                    // two bytes left goes, a complete one stays.
                    if (text.size() - (start - 1) < length)
                        text.resize(start - 1);
                }
                m_runs.resize(r + 1);
                break;
            }
            size += text.size();
        }
        m_runs.erase(std::remove_if(m_runs.begin(), m_runs.end(),
                                    [](const WebTextRun& run) { return run.text.empty(); }),
                     m_runs.end());
        if (cut || m_dropped) {
            // The mark needs a run without a link, or it would become part of the link's text. It
            // comes on top of the limit.
            if (m_runs.empty() || !m_runs.back().href.empty())
                m_runs.push_back({"", ""});
            m_runs.back().text += kWebTextCutMark;
        }
        // Moves the runs out of the builder, so finish can be called only once.
        return std::move(m_runs);
    }

private:
    size_t m_limit;
    size_t m_size = 0;
    bool m_dropped = false; // text came past the bound
    std::string m_href, m_saved;
    std::vector<WebTextRun> m_runs;
};

} // namespace

std::vector<WebTextRun> htmlToRuns(const std::string& page, size_t limit) {
    // Only the page's start is read: its text is shown only when it cannot
    // be drawn, and a page that long is never drawn.
    const std::string_view html(page.data(), std::min(page.size(), kWebTextMaxPageBytes));
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
    RunBuilder out(limit);
    std::string pending;
    // Has to run before the link changes, or the text collected so far would get the link of the
    // tag behind it. The limit also counts only what has been flushed.
    auto flush = [&] {
        out.add(pending);
        pending.clear();
    };
    size_t i = 0;
    for (; i < html.size() && !out.full(); ++i) {
        const char c = html[i];
        if (c == '<') {
            if (html.compare(i, 4, "<!--") == 0) {
                const size_t end = html.find("-->", i + 4);
                // Lands on the closing ">", which the loop's own step then passes. A comment that
                // is not closed swallows the rest of the page.
                i = end == std::string::npos ? html.size() : end + 2;
                continue;
            }
            const size_t close = html.find('>', i + 1);
            if (close == std::string::npos)
                break; // an unfinished tag: nothing after it is text
            const std::string tag(html.substr(i + 1, close - i - 1));
            const std::string name = tagName(tag);
            i = close;
            // Skipped without a flush, so the text before and after the element joins up. The
            // search is for "</script" without the ">", which allows white space before it.
            if (name == "script" || name == "style") {
                // Their contents are code, never shown and never run.
                const size_t end = findNoCase(html, "</" + name, close + 1);
                const size_t endClose = end == std::string::npos ? std::string::npos : html.find('>', end);
                i = endClose == std::string::npos ? html.size() : endClose;
                continue;
            }
            flush();
            if (name == "a") {
                const std::string href = hrefOf(tag);
                // Text under a refused link is still shown, as plain text.
                out.setLink(isWebLink(href) ? href : "");
            } else if (name == "/a") {
                out.setLink("");
            } else if (breaksLine(name)) {
                out.lineBreak();
            }
            continue;
        }
        if (c == '&') {
            bool decoded = false;
            for (const auto& [entity, value] : kEntities) {
                const size_t length = std::char_traits<char>::length(entity);
                if (html.compare(i, length, entity) == 0) {
                    pending += value;
                    // Moves to the entity's last character. The decoded text is not scanned again,
                    // so "&amp;lt;" comes out as "&lt;" and not as "<".
                    i += length - 1;
                    decoded = true;
                    break;
                }
            }
            // An unknown entity or a lone "&" falls through and is kept as written.
            if (decoded)
                continue;
        }
        pending += c;
    }
    // Text behind the last tag has not reached the builder yet.
    flush();
    // A page read only in part, or whose text came past the bound, says so.
    const bool unread = page.size() > html.size() || (out.full() && i < html.size());
    return out.finish(unread);
}

std::string runsToText(const std::vector<WebTextRun>& runs) {
    std::string text;
    for (const WebTextRun& run : runs)
        text += run.text;
    // Block end tags usually leave a newline at the end, which would show as an empty last line.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

bool isWebLink(const std::string& href) {
    const std::string low = lower(href.substr(0, 8));
    if (low.rfind("http://", 0) != 0 && low.rfind("https://", 0) != 0)
        return false;
    // Nothing that could break out of the URL when it is handed on.
    for (unsigned char c : href)
        if (c < 0x21 || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' || c == '`' || c == 0x7F)
            return false;
    return true;
}
