#pragma once
// "[0,0,...]": a JSON array of `count` zeros, count + 1 values in two bytes a
// zero: the cheapest document of many values, for the tests and benchmarks of
// a document's budget.
#include <cstddef>
#include <string>

inline std::string zeroList(size_t count) {
    std::string text;
    text.reserve(2 * count + 2);
    text += '[';
    for (size_t i = 0; i < count; ++i) {
        if (i)
            text += ',';
        text += '0';
    }
    return text + ']';
}
