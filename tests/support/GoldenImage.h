#pragma once
// Golden-image checks for GL tests: a frame read back from the headless view is
// compared with a reference PNG in tests/data/, channel by channel with a small
// threshold (rasterisers differ in the last bit or two at edges).
//
//   CCFramePixels frame;
//   ASSERT_TRUE(view->readPixels(&frame));
//   EXPECT_TRUE(golden::matches(frame, "label_atlas_digits"));
//
// On a mismatch the actual frame is written as <QM_TEST_OUTPUT_DIR>/<name>.png
// and the message says where. A missing reference fails the same way; after
// looking at the written frame, copy it to tests/data/ (or run the test once
// with QM_UPDATE_GOLDEN=1, which writes the references and passes).
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/CCGLView.h"

namespace golden {

// Straight RGBA, rows from the top, as CCFramePixels holds them.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

inline bool readPNG(const std::string& path, Picture* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

inline bool writePNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// Where a failing test's actual frame goes.
inline std::string actualPath(const std::string& name) {
    return std::string(QM_TEST_OUTPUT_DIR) + "/" + name + ".png";
}
inline std::string referencePath(const std::string& name) {
    return std::string(QM_TEST_DATA_DIR) + "/" + name + ".png";
}

// Whether frame matches tests/data/<name>.png: same size, and no channel of any
// pixel further than threshold from the reference. `channels` 3 leaves alpha
// out: what a window shows has none.
inline ::testing::AssertionResult compare(const CCFramePixels& frame, const std::string& name, int threshold,
                                          size_t channels) {
    auto fail = [&](const std::string& why) {
        bool written = writePNG(actualPath(name), frame.width, frame.height, frame.rgba);
        return ::testing::AssertionFailure()
               << why << "; actual frame " << (written ? "written to " : "could not be written to ")
               << actualPath(name);
    };
    Picture reference;
    if (!readPNG(referencePath(name), &reference))
        return fail("no readable reference " + referencePath(name));
    if (reference.width != frame.width || reference.height != frame.height)
        return fail("reference is " + std::to_string(reference.width) + " x " +
                    std::to_string(reference.height) + ", frame is " + std::to_string(frame.width) + " x " +
                    std::to_string(frame.height));
    int worst = 0;
    size_t badPixels = 0, firstBad = 0;
    for (size_t i = 0; i < frame.rgba.size(); i += 4) {
        int pixelWorst = 0;
        for (size_t c = 0; c < channels; ++c)
            pixelWorst = std::max(pixelWorst, std::abs(int(frame.rgba[i + c]) - int(reference.rgba[i + c])));
        if (pixelWorst > threshold && badPixels++ == 0)
            firstBad = i / 4;
        worst = std::max(worst, pixelWorst);
    }
    if (badPixels == 0)
        return ::testing::AssertionSuccess();
    return fail(std::to_string(badPixels) + " pixels differ by more than " + std::to_string(threshold) +
                " (worst " + std::to_string(worst) + ", first at x " +
                std::to_string(firstBad % frame.width) + ", y " + std::to_string(firstBad / frame.width) +
                " from the top)");
}

// A check of the screen on stage, run after every frame that matched: the
// programs of the game's screens link one (tests/support/TouchSurvey.h: every
// button answers where it is drawn), so each screen a golden frame shows is
// checked with the set-up its test already has. Null: none.
using ScreenCheck = ::testing::AssertionResult (*)(const std::string& screen);
inline ScreenCheck& screenCheck() {
    static ScreenCheck check = nullptr;
    return check;
}

inline ::testing::AssertionResult matches(const CCFramePixels& frame, const std::string& name,
                                          int threshold = 4) {
    if (const char* update = std::getenv("QM_UPDATE_GOLDEN"); update && *update == '1') {
        if (!writePNG(referencePath(name), frame.width, frame.height, frame.rgba))
            return ::testing::AssertionFailure() << "cannot write " << referencePath(name);
    } else if (::testing::AssertionResult same = compare(frame, name, threshold, 4); !same) {
        return same;
    }
    return screenCheck() ? screenCheck()(name) : ::testing::AssertionSuccess();
}

// A window's picture (read from the display) against the headless reference
// of the same scene, colour only, with the same threshold. References are
// only ever written by headless frames.
inline ::testing::AssertionResult matchesShown(const CCFramePixels& shown, const std::string& name,
                                               int threshold = 4) {
    return compare(shown, name, threshold, 3);
}

} // namespace golden
