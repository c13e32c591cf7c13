/*
 * Small frames are saved as PNG and read back through the engine's own image loader, so row order
 * and colours are judged on decoded pixels. Failures must return false and leave a reason in the
 * error string.
 */
#include "engine/platform/CCFramePNG.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/support/CCImage.h"

namespace {

TEST(FramePNGTest, WritesTheColoursTopRowFirstAndReadsBack) {
    CCFramePixels frame;
    frame.width = 2;
    frame.height = 2;
    // Four pixels with alphas 255, 128, 255 and 0. The last must read back as 10, 20, 30, 255:
    // alpha is replaced and the colours are not scaled by it.
    frame.rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 10, 20, 30, 0};
    std::string path = (std::filesystem::temp_directory_path() / "qm-frame-test.png").string();
    std::string error;
    ASSERT_TRUE(ccSaveFramePNG(frame, path, &error)) << error;

    CCImage image;
    ASSERT_TRUE(image.initWithImageFile(path.c_str()));
    ASSERT_EQ(image.getWidth(), 2);
    ASSERT_EQ(image.getHeight(), 2);
    const unsigned char* p = image.getData();
    // Opaque, as the screen showed it.
    EXPECT_EQ(std::vector<unsigned char>(p, p + 16),
              (std::vector<unsigned char>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255}));
    std::filesystem::remove(path);
}

TEST(FramePNGTest, EmptyFramesAndUnwritablePathsFailWithAReason) {
    std::string error;
    EXPECT_FALSE(ccSaveFramePNG(CCFramePixels(), "/tmp/never.png", &error));
    EXPECT_NE(error.find("no frame"), std::string::npos);
    CCFramePixels frame;
    frame.width = frame.height = 1;
    frame.rgba = {1, 2, 3, 4};
    // The frame is valid this time, so only the path can fail.
    EXPECT_FALSE(ccSaveFramePNG(frame, "/no/such/folder/x.png", &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos);
}

} // namespace
