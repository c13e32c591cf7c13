#include "engine/platform/CCFontTable.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <strings.h>

#include <cstring>
#include <iterator>
#include <map>

#include "engine/support/CCFileSystem.h"
#include "engine/support/CCLog.h"

namespace {

// The game's own platform names, each on the nearest font of fonts-dejavu-core.
// "Marker Felt" is a family name there, and family names render in the system
// font; "MarkerFelt-Wide" also stands in for every name nobody knows.
const CCFontMapping kTable[] = {
    {"Helvetica", "DejaVu Sans", false},   {"Helvetica-Bold", "DejaVu Sans", true},
    {"Arial", "DejaVu Sans", false},       {"Courier-Bold", "DejaVu Sans Mono", true},
    {"Marker Felt", "DejaVu Sans", false}, {"MarkerFelt-Wide", "DejaVu Sans", true},
};
// Must be a name in kTable: ccResolveFont() uses the mapping found for it without a null check.
const char* const kStandIn = "MarkerFelt-Wide";

const CCFontMapping* findMapping(const char* name) {
    for (const CCFontMapping& mapping : kTable)
        if (std::strcmp(mapping.name, name) == 0)
            return &mapping;
    return nullptr;
}

// Pango tries a comma-separated family list in order, so with "DejaVu Sans,WenQuanYi Micro Hei"
// the glyphs missing from the first come from the second.
CCFontFace faceOf(const std::string& family, bool bold) {
    return CCFontFace{family + "," + kFallbackFamilies, bold};
}

bool hasFontFileExtension(const std::string& name) {
    // Only the text after the last point counts, in upper or lower case: "a.b.TTF" names a font
    // file, "Marker.Felt" does not.
    size_t point = name.find_last_of('.');
    if (point == std::string::npos)
        return false;
    const char* extension = name.c_str() + point + 1;
    return strcasecmp(extension, "ttf") == 0 || strcasecmp(extension, "otf") == 0 ||
           strcasecmp(extension, "ttc") == 0;
}

// Family of a font file in the bundle, registered with fontconfig once; empty
// when the bundle has no such usable file.
std::string bundleFontFamily(const std::string& name) {
    // Failures are stored too, as empty strings, so a bad file is queried and logged once per
    // name.
    static std::map<std::string, std::string> registered;
    if (auto it = registered.find(name); it != registered.end())
        return it->second;
    std::string family;
    std::string path = CCFileSystem::fullPathFromRelativePath(name.c_str());
    if (!path.empty() && path[0] == '/') {
        int faces = 0;
        FcPattern* pattern =
            FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &faces);
        FcChar8* value = nullptr;
        if (pattern && FcPatternGetString(pattern, FC_FAMILY, 0, &value) == FcResultMatch &&
            FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path.c_str()))) {
            // value points into pattern, so the name is copied before the pattern is destroyed.
            family = reinterpret_cast<const char*>(value);
            // Pango caches what fontconfig knew; tell it about the new face.
            pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(pango_cairo_font_map_get_default()));
        } else {
            CCLOGERROR("font file %s cannot be used", path.c_str());
        }
        if (pattern)
            FcPatternDestroy(pattern);
    }
    registered[name] = family;
    return family;
}

bool isInstalledFamily(const char* name) {
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = std::strcmp(pango_font_family_get_name(families[i]), name) == 0;
    // Frees the array only; the families in it belong to the font map.
    g_free(families);
    return found;
}

} // namespace

const char* const kFallbackFamilies = "WenQuanYi Micro Hei";

const CCFontMapping* ccFontTable(size_t* count) {
    if (count)
        *count = std::size(kTable);
    return kTable;
}

CCFontFace ccResolveFont(const char* name) {
    if (name && name[0]) {
        if (const CCFontMapping* mapping = findMapping(name))
            return faceOf(mapping->family, mapping->bold);
        if (hasFontFileExtension(name)) {
            std::string family = bundleFontFamily(name);
            if (!family.empty())
                return faceOf(family, false);
        }
        if (isInstalledFamily(name))
            return faceOf(name, false);
    }
    const CCFontMapping* standIn = findMapping(kStandIn);
    return faceOf(standIn->family, standIn->bold);
}
