// Fuzzes the %XX unescape of decoded replies: it never grows the text and never
// makes a zero byte out of an escape.
#include "net/codec/UrlUnescape.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string output = urlUnescape(input);
    if (output.size() > size)
        std::abort();
    if (std::count(output.begin(), output.end(), '\0') > std::count(input.begin(), input.end(), '\0'))
        std::abort();
    if (input.find('%') == std::string_view::npos && output != input)
        std::abort();
    return 0;
}
