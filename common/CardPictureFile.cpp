/*
 * Turns a card's image text into a picture name: each of the three lookups chooses a name by the
 * picture number, then a shared step checks that the file exists and otherwise gives a
 * placeholder. The lookups share one set of names already warned about. The first missing name
 * registers that set's clearing with the world reset.
 */
#include "common/CardPictureFile.h"

#include <sys/stat.h>

#include <cstdlib>
#include <set>

#include "engine/support/CCLog.h"
#include "engine/support/CCWorldReset.h"
#include "net/resources/ResourceUpdate.h"

namespace {

// The highest picture number the game ships pictures for.
constexpr long kLastPicture = 246;

// The missing names already warned about.
std::set<std::string> g_warnedNames;

// Text with no leading digits reads as 0 and so passes the upper limit: "abc" asks for
// "1_abc.pvr".
long pictureNumber(const std::string& cardImage) {
    return std::strtol(cardImage.c_str(), nullptr, 10);
}

// A directory of that name does not count as a picture.
bool resourceExists(const std::string& name) {
    struct stat info;
    return ::stat(getResourcePath(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string existingOrPlaceholder(const std::string& name, const char* placeholder) {
    if (resourceExists(name))
        return name;
    ccRegisterWorldPurge("CardPictureWarnings", kCCPurgeCommon, &resetCardPictureWarnings);
    if (g_warnedNames.insert(name).second)
        CCLOGWARN("card picture %s is missing (a card outside the catalogue?); showing %s instead",
                  name.c_str(), placeholder);
    return placeholder;
}

} // namespace

std::string cardThumbnailFile(const std::string& cardImage) {
    const std::string name =
        pictureNumber(cardImage) < kLastPicture + 1 ? "1_" + cardImage + ".pvr" : "1_1.pvr";
    return existingOrPlaceholder(name, "1_unknown.pvr");
}

std::string cardLargePictureFile(const std::string& cardImage) {
    // The name is rebuilt from the number, so "007" gives "7.pvr", while the thumbnail keeps the
    // text: "1_007.pvr".
    long n = pictureNumber(cardImage);
    if (n > kLastPicture)
        n = kLastPicture;
    return existingOrPlaceholder(std::to_string(n) + ".pvr", "unknown.pvr");
}

std::string enemyPictureFile(const std::string& cardImage) {
    const std::string name = pictureNumber(cardImage) <= kLastPicture ? "2_" + cardImage + ".png" : "2_1.png";
    return existingOrPlaceholder(name, "2_unknown.png");
}

void resetCardPictureWarnings() {
    g_warnedNames.clear();
}
