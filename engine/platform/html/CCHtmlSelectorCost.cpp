#include "engine/platform/html/CCHtmlSelectorCost.h"

#include <algorithm>
#include <cctype>

#include "engine/platform/html/CCHtmlPage.h"

namespace {

// Far above any bound; keeps the sums finite.
constexpr double kCeiling = 1e30;

// The text without its comments; false when a comment is never closed (the
// layout's reading of such a sheet is its own: it may loop for ever on it or
// read on past it, so the sheet is not read at all).
bool withoutComments(const std::string& css, std::string& out) {
    size_t at = 0;
    while (at < css.size()) {
        const size_t open = css.find("/*", at);
        if (open == std::string::npos) {
            out.append(css, at, std::string::npos);
            break;
        }
        out.append(css, at, open - at);
        const size_t close = css.find("*/", open + 2);
        if (close == std::string::npos)
            return false;
        at = close + 2;
    }
    return true;
}

// The bytes of the values of a rule's "content" declarations (the text it
// generates before or after each element it matches).
size_t generatedBytes(const std::string& block) {
    size_t total = 0;
    const std::string text = [&] {
        std::string low = block;
        for (char& c : low)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return low;
    }();
    for (size_t at = text.find("content"); at != std::string::npos; at = text.find("content", at + 7)) {
        size_t colon = at + 7;
        while (colon < text.size() && (text[colon] == ' ' || text[colon] == '\t' || text[colon] == '\n' ||
                                       text[colon] == '\r' || text[colon] == '\f'))
            ++colon;
        if (colon >= text.size() || text[colon] != ':')
            continue;
        const size_t end = std::min(text.find(';', colon), text.size());
        total += end - colon - 1;
    }
    return total;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isCombinator(char c) {
    return c == '>' || c == '+' || c == '~';
}

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

CCHtmlSelector::Step stepOf(const std::string& compound, char combinator) {
    CCHtmlSelector::Step step;
    step.combinator = combinator;
    const std::string text = lower(compound);
    const std::string tag = text.substr(0, text.find_first_of(".#[:"));
    // A namespaced or universal type matches anything as far as we can tell.
    if (tag != "*" && tag.find('|') == std::string::npos)
        step.tag = tag;
    for (const char* pseudo : {":nth", ":first", ":last", ":only"})
        if (text.find(pseudo) != std::string::npos)
            step.structural = true;
    return step;
}

// The steps of one selector. Brackets and parentheses are read as the layout
// reads them: from the opening one to the first closing one, never split.
// Where the text is odd (two combinators in a row, one at either end) an
// empty step stands between, so a step is never missed.
CCHtmlSelector parseSelector(const std::string& text) {
    CCHtmlSelector selector;
    std::string compound;
    bool inCompound = false;
    char pending = 0; // the combinator before the next compound
    const auto endCompound = [&] {
        if (!inCompound)
            return;
        selector.steps.push_back(stepOf(compound, pending));
        pending = 0;
        compound.clear();
        inCompound = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isBlank(c) || isCombinator(c)) {
            endCompound();
            if (isBlank(c)) {
                if (!selector.steps.empty() && pending == 0)
                    pending = ' ';
                continue;
            }
            if (selector.steps.empty() || (pending != 0 && pending != ' '))
                selector.steps.push_back(stepOf("", pending));
            pending = c;
            continue;
        }
        inCompound = true;
        if (c == '(' || c == '[') {
            const size_t close = text.find(c == '(' ? ')' : ']', i + 1);
            if (close != std::string::npos) {
                compound.append(text, i, close - i + 1);
                i = close;
                continue;
            }
        }
        compound += c;
    }
    endCompound();
    if (pending != 0 && pending != ' ')
        selector.steps.push_back(stepOf("", pending));
    return selector;
}

std::string trimmedSelector(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

bool refuse(std::string* why, const std::string& reason) {
    if (why)
        *why = reason;
    return false;
}

} // namespace

bool ccReadSelectors(const std::string& css, bool bounded, std::vector<CCHtmlSelector>& out, size_t* rules,
                     std::string* why, size_t* generated) {
    std::string text;
    if (!withoutComments(css, text)) {
        if (bounded)
            return refuse(why, "a style block has a comment that is never closed");
        text.clear();
    }
    // A rule's selectors run from where the last rule ended to the next
    // opening brace, a closing brace among them included: the layout reads
    // them so. Its declarations run to the first closing brace. An at-rule's
    // block (@media) holds rules of its own and is read as a sheet; any other
    // at-rule's prelude read as selectors costs a little more than it does,
    // never less.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{')
            continue;
        if (rules)
            ++*rules;
        const std::string list = text.substr(start, i - start);
        const std::string head = trimmedSelector(list);
        if (!head.empty() && head[0] == '@') {
            start = i + 1;
            continue;
        }
        size_t close = text.find('}', i + 1);
        if (close == std::string::npos)
            close = text.size();
        if (generated)
            *generated += generatedBytes(text.substr(i + 1, close - i - 1));
        start = close + 1;
        size_t from = 0;
        while (from <= list.size()) {
            size_t comma = list.find(',', from);
            if (comma == std::string::npos)
                comma = list.size();
            const std::string one = trimmedSelector(list.substr(from, comma - from));
            from = comma + 1;
            if (one.empty())
                continue;
            if (bounded && one.size() > kCCHtmlMaxSelectorBytes)
                return refuse(why, "a style selector is longer than " +
                                       std::to_string(kCCHtmlMaxSelectorBytes) + " bytes");
            CCHtmlSelector selector = parseSelector(one);
            if (bounded && selector.steps.size() > kCCHtmlMaxCombinators + 1)
                return refuse(why, "a style selector has more than " + std::to_string(kCCHtmlMaxCombinators) +
                                       " combinators");
            out.push_back(std::move(selector));
        }
        i = std::min(close, text.size());
    }
    return true;
}

double ccSelectorMatchTries(const CCHtmlSelector& selector, const CCHtmlElementTree& tree) {
    const auto& elements = tree.elements;
    const size_t n = elements.size();
    if (selector.steps.empty() || n == 0)
        return 0;
    // tries[e]: the tries of matching the steps from `step` back to the first
    // at element e; built from the first step on.
    std::vector<double> tries(n), before(n), reach(n);
    const auto attempt = [&](const CCHtmlSelector::Step& step, size_t e) {
        return step.structural ? 1.0 + static_cast<double>(elements[e].siblingNodes) : 1.0;
    };
    const auto mayMatch = [&](const CCHtmlSelector::Step& step, size_t e) {
        return step.tag.empty() || step.tag == elements[e].tag;
    };
    for (size_t e = 0; e < n; ++e)
        tries[e] = attempt(selector.steps[0], e);
    for (size_t s = 1; s < selector.steps.size(); ++s) {
        const CCHtmlSelector::Step& step = selector.steps[s];
        before.swap(tries);
        // reach[e]: the tries of the earlier steps over every element the
        // combinator lets the layout try from e.
        for (size_t e = 0; e < n; ++e) {
            const int parent = elements[e].parent;
            const int previous = elements[e].previous;
            double sum = 0;
            switch (step.combinator) {
            case '>':
                sum = parent >= 0 ? before[parent] : 0;
                break;
            // A sibling step walks its parent's child nodes, every word and
            // space of their text among them, to find the elements before it.
            case '+':
                sum = static_cast<double>(elements[e].siblingNodes) + (previous >= 0 ? before[previous] : 0);
                break;
            case '~':
                sum = static_cast<double>(elements[e].siblingNodes) +
                      (previous >= 0 ? reach[previous] + before[previous] : 0);
                break;
            default: // descendant
                sum = parent >= 0 ? reach[parent] + before[parent] : 0;
                break;
            }
            reach[e] = std::min(sum, kCeiling);
        }
        for (size_t e = 0; e < n; ++e)
            tries[e] = std::min(attempt(step, e) + (mayMatch(step, e) ? reach[e] : 0), kCeiling);
    }
    double total = 0;
    for (double t : tries)
        total = std::min(total + t, kCeiling);
    return total;
}
