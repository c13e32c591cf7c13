// notice-painter: draws the notices' HTML pages for the game, in a process of
// its own so that no page can freeze the game or fill its memory (see
// engine/platform/CCHtmlPainter.h for the game's side, CCHtmlPaintWire.h for
// the messages). It reads requests from stdin and writes one answer for each
// to stdout, until stdin ends; it also ends when the game does.
#include <errno.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "engine/platform/CCHtmlPaintWire.h"
#include "engine/platform/html/CCHtmlPaintEntry.h"
#include "engine/support/CCLog.h"

namespace {

bool readAll(char* out, size_t size) {
    while (size > 0) {
        const ssize_t got = read(0, out, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool writeAll(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t put = write(1, bytes.data() + at, bytes.size() - at);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        at += static_cast<size_t>(put);
    }
    return true;
}

} // namespace

int main() {
    const pid_t game = getppid();
    // Gone with the game, even if it never closes its end.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != game)
        return 0;
    ccSetLogLevel(CCLogLevel::Error);
    for (;;) {
        unsigned char head[4];
        if (!readAll(reinterpret_cast<char*>(head), sizeof head))
            return 0;
        const uint32_t size = head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24;
        if (size > kCCHtmlMaxRequestBytes)
            return 1; // not the game speaking
        std::string body(size, '\0');
        if (!readAll(body.data(), size))
            return 0;
        if (!writeAll(ccFrameHtmlMessage(ccPaintHtmlRequest(body))))
            return 0;
    }
}
