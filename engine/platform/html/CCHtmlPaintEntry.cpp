/*
 * Answers one encoded request with one encoded answer. The request is decoded, its fields become
 * page options, and the finished picture is copied into the answer. A failed decode or drawing
 * writes its reason straight into answer.why, and drawn is set only after success.
 */
#include "engine/platform/html/CCHtmlPaintEntry.h"

#include <unistd.h>

#include "engine/platform/CCHtmlPaintWire.h"
#include "engine/platform/html/CCHtmlPage.h"

std::string ccPaintHtmlRequest(const std::string& requestBody) {
    CCHtmlPaintRequest request;
    CCHtmlPaintAnswer answer;
    if (!ccDecodeHtmlRequest(requestBody, request, &answer.why))
        return ccEncodeHtmlAnswer(answer);
    CCHtmlPageOptions options;
    options.width = request.width;
    options.viewHeight = request.viewHeight;
    options.scale = request.scale;
    options.defaultFontSize = request.defaultFontSize;
    options.defaultStyles = request.defaultStyles;
    options.pictureFolders = request.pictureFolders;
    // The first folder that has the file; the container checks that it stays inside.
    options.imagePath = [&request](const std::string& src) {
        // Folder order decides between files of the same name.
        for (const std::string& folder : request.pictureFolders) {
            std::string path = folder;
            // A slash is added only where it is missing; an empty folder leaves src as it is.
            if (!path.empty() && path.back() != '/')
                path += '/';
            path += src;
            if (access(path.c_str(), F_OK) == 0)
                return path;
        }
        return std::string();
    };
    CCHtmlPicture picture;
    if (!ccRenderHtmlPage(request.page, options, picture, &answer.why))
        return ccEncodeHtmlAnswer(answer);
    answer.drawn = true;
    answer.width = picture.width;
    answer.height = picture.height;
    // Four bytes a pixel: a 10 x 5 picture copies 200.
    answer.pixels.assign(picture.pixels.get(),
                         picture.pixels.get() + static_cast<size_t>(picture.width) * picture.height * 4);
    for (const CCHtmlLink& link : picture.links)
        answer.links.push_back({link.rect, link.href});
    return ccEncodeHtmlAnswer(answer);
}
