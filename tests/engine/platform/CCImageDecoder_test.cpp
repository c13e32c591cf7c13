#include "engine/platform/CCImageDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/JPEGFileBytes.h"
#include "tests/support/LogCapture.h"

namespace {

using Pixels = std::vector<unsigned char>;

Pixels flat(size_t pixels, const Pixels& sample) {
    Pixels out;
    for (size_t i = 0; i < pixels; ++i)
        out.insert(out.end(), sample.begin(), sample.end());
    return out;
}

// Offset of the first start-of-scan marker, and where that scan's entropy-coded
// data ends (the next marker that is neither a stuffed 0xff nor a restart).
struct FirstScan {
    size_t begin = 0;
    size_t end = 0;
};

FirstScan firstScan(const std::string& jpg) {
    FirstScan scan;
    scan.begin = jpg.find("\xff\xda");
    EXPECT_NE(scan.begin, std::string::npos);
    size_t headerLength = (static_cast<unsigned char>(jpg[scan.begin + 2]) << 8) |
                          static_cast<unsigned char>(jpg[scan.begin + 3]);
    size_t i = scan.begin + 2 + headerLength;
    for (; i + 1 < jpg.size(); ++i) {
        auto next = static_cast<unsigned char>(jpg[i + 1]);
        if (static_cast<unsigned char>(jpg[i]) == 0xff && next != 0 && (next < 0xd0 || next > 0xd7))
            break;
    }
    scan.end = i;
    return scan;
}

// A progressive file's first scan repeated: every scan walks the whole frame,
// so thousands of them in a small file kept the decoder busy for seconds.
std::string withRepeatedFirstScan(const std::string& progressive, int scans) {
    FirstScan scan = firstScan(progressive);
    std::string out = progressive.substr(0, scan.begin);
    for (int i = 0; i < scans; ++i)
        out += progressive.substr(scan.begin, scan.end - scan.begin);
    return out + "\xff\xd9";
}

// A frame header claiming width x height, the rest of the file cut off right
// after the first scan's header.
std::string largeFrameCutAfterScanHeader(const std::string& baseline, unsigned width, unsigned height) {
    std::string out = baseline;
    size_t frame = out.find("\xff\xc0");
    EXPECT_NE(frame, std::string::npos);
    out[frame + 5] = static_cast<char>(height >> 8);
    out[frame + 6] = static_cast<char>(height & 0xff);
    out[frame + 7] = static_cast<char>(width >> 8);
    out[frame + 8] = static_cast<char>(width & 0xff);
    FirstScan scan = firstScan(out);
    size_t headerLength = (static_cast<unsigned char>(out[scan.begin + 2]) << 8) |
                          static_cast<unsigned char>(out[scan.begin + 3]);
    return out.substr(0, scan.begin + 2 + headerLength) + std::string(8, '\0');
}

TEST(CCImageDecoderTest, ProgressiveJPGDecodes) {
    std::string jpg = testfiles::encodeJPEG(16, 16, 3, flat(16 * 16, {30, 160, 220}), true);
    CCDecodedImage image;
    ASSERT_TRUE(ccDecodeImage(reinterpret_cast<const unsigned char*>(jpg.data()), jpg.size(), image));
    ASSERT_EQ(image.width, 16u);
    ASSERT_EQ(image.height, 16u);
    const Pixels expected = {30, 160, 220, 255};
    for (size_t i = 0; i < 16 * 16 * 4; ++i)
        EXPECT_NEAR(image.pixels[i], expected[i % 4], 2) << "byte " << i;
}

// JPG files that cost far more than their size are refused early, with a
// logged reason, instead of being decoded in full.
TEST(CCImageDecoderTest, CostlyJPGFilesAreRefused) {
    std::string progressive = testfiles::encodeJPEG(16, 16, 3, flat(16 * 16, {30, 160, 220}), true);
    std::string baseline = testfiles::encodeJPEG(16, 16, 3, flat(16 * 16, {30, 160, 220}));
    const std::pair<const char*, std::string> cases[] = {
        {"1000 scans", withRepeatedFirstScan(progressive, 1000)},
        {"8192 x 8192 frame cut after its scan header", largeFrameCutAfterScanHeader(baseline, 8192, 8192)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        CCDecodedImage image;
        LogCapture log;
        EXPECT_FALSE(
            ccDecodeImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image));
        EXPECT_GT(log.count(CCLogLevel::Error), 0u) << log.text();
        EXPECT_EQ(image.pixels, nullptr);
    }
}

} // namespace
