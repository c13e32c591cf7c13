#include "engine/support/CCLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

void ccLog(const char* format, ...) {
    if (!format)
        return;
    char stackBuffer[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(stackBuffer, sizeof stackBuffer, format, args);
    va_end(args);
    std::string line = "Brindle: ";
    if (length >= static_cast<int>(sizeof stackBuffer)) {
        std::string big(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), format, copy);
        big.resize(static_cast<size_t>(length));
        line += big;
    } else if (length > 0) {
        line += stackBuffer;
    }
    va_end(copy);
    line += '\n';
    // One write per line keeps lines from different threads whole.
    std::fwrite(line.data(), 1, line.size(), stderr);
}
