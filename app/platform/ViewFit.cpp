#include "app/platform/ViewFit.h"

#include <algorithm>

CCRect fitDesignView(const CCSize& screen) {
    const float scale = std::min(screen.width / 640.f, screen.height / 960.f);
    const float width = std::clamp(640.f * scale, 320.f, 640.f);
    const float height = std::clamp(960.f * scale, 480.f, 960.f);
    return CCRect((screen.width - width) / 2, (screen.height - height) / 2, width, height);
}
