#pragma once
// Member names a hostile sender picks for a table that places names by
// std::hash: `count` distinct names of `length` letters and digits whose
// std::hash<std::string_view> has its low `bits` bits below `below`, found by
// trying names in order as a sender would. In a table of 2^bits slots or
// fewer they all start within `below` slots of one another. Made where they
// are used, never kept in a file: they depend on the C++ library's hash.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace collidingnames {

inline constexpr std::string_view kAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The n-th name of `length` characters of the alphabet, in the order tried.
inline void nameAt(uint64_t n, char* name, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        name[i] = kAlphabet[n % kAlphabet.size()];
        n /= kAlphabet.size();
    }
}

} // namespace collidingnames

inline std::vector<std::string> collidingNames(size_t count, size_t length, unsigned bits, uint64_t below) {
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    std::vector<std::string> names;
    names.reserve(count);
    std::string name(length, ' ');
    const std::hash<std::string_view> hash;
    for (uint64_t n = 0; names.size() < count; ++n) {
        collidingnames::nameAt(n, name.data(), length);
        if ((hash(name) & mask) < below)
            names.push_back(name);
    }
    return names;
}

// As many names of the same length that std::hash places anywhere: the
// control beside colliding names.
inline std::vector<std::string> spreadNames(size_t count, size_t length) {
    std::vector<std::string> names;
    names.reserve(count);
    std::string name(length, ' ');
    // A stride coprime with the alphabet's powers walks names all over.
    for (uint64_t n = 0; names.size() < count; ++n) {
        collidingnames::nameAt(n * 7919 + 13, name.data(), length);
        names.push_back(name);
    }
    return names;
}
