#pragma once
// What matching a page's style rules against its elements will cost the
// layout, told before the layout does it. The layout matches a selector from
// its last step back to its first and, for a descendant step ("a b") or a
// general-sibling step ("a ~ b"), tries every ancestor or earlier sibling in
// turn until one matches: with a first step that matches nothing, one rule of
// a dozen steps over forty nested blocks makes billions of tries. The count
// here takes every class, id, attribute and pseudo-class to match (only tag
// names tell elements apart), so it is never below the layout's.
#include <cstddef>
#include <string>
#include <vector>

// The page's elements in document order (a parent before its children).
struct CCHtmlElementTree {
    struct Element {
        std::string tag;   // lower case
        int parent = -1;   // index; -1 for the root
        int previous = -1; // the element just before it under the same parent; -1 for none
        // Child nodes under its parent, itself included: elements, and as
        // many for their text as it has characters (the layout splits text
        // into a node for each word and space; a word is at least one).
        size_t siblingNodes = 0;
    };
    std::vector<Element> elements;
};

// One selector as the layout splits it: its compound steps, first to last.
struct CCHtmlSelector {
    struct Step {
        std::string tag;         // lower case; "" when any element may match
        bool structural = false; // a pseudo-class that counts the siblings (:nth-child, :last-child, ...)
        char combinator = 0;     // the step before it: ' ', '>', '+' or '~'; 0 for the first
    };
    std::vector<Step> steps;
};

// The selectors of a style sheet's text (comments left out, every rule's
// selector list, inside @media blocks too); rules are counted into *rules,
// the bytes of their "content" values (generated text) into *generated.
// With bounded set, false and *why when a comment is never closed, or a
// selector is longer than kCCHtmlMaxSelectorBytes or has more than
// kCCHtmlMaxCombinators steps.
bool ccReadSelectors(const std::string& css, bool bounded, std::vector<CCHtmlSelector>& out, size_t* rules,
                     std::string* why, size_t* generated = nullptr);

// The tries of matching the selector against every element of the tree.
double ccSelectorMatchTries(const CCHtmlSelector& selector, const CCHtmlElementTree& tree);
