#pragma once
// Bytes as lower-case hex text and back, for tests that compare binary data
// with published or recorded answers.
#include <cstdlib>
#include <string>

namespace hextext {

inline std::string toHex(const std::string& data) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : data) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

inline std::string fromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
    return out;
}

} // namespace hextext
