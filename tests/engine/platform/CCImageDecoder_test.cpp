#include "engine/platform/CCImageDecoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine/JPEGFileBytes.h"
#include "tests/engine/PNGFileBytes.h"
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

// The file with its frame header (baseline or progressive) claiming width x
// height.
std::string claimingSize(std::string jpg, unsigned width, unsigned height) {
    size_t frame = jpg.find("\xff\xc0");
    if (frame == std::string::npos)
        frame = jpg.find("\xff\xc2");
    EXPECT_NE(frame, std::string::npos);
    jpg[frame + 5] = static_cast<char>(height >> 8);
    jpg[frame + 6] = static_cast<char>(height & 0xff);
    jpg[frame + 7] = static_cast<char>(width >> 8);
    jpg[frame + 8] = static_cast<char>(width & 0xff);
    return jpg;
}

// A frame header claiming width x height, the rest of the file cut off right
// after the first scan's header.
std::string largeFrameCutAfterScanHeader(const std::string& baseline, unsigned width, unsigned height) {
    std::string out = claimingSize(baseline, width, height);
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
        {"2048 x 2048 frame cut after its scan header", largeFrameCutAfterScanHeader(baseline, 2048, 2048)},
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

// The PNG with its header claiming width x height (its checksum made to match).
std::string pngClaimingSize(std::string png, uint32_t width, uint32_t height) {
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    const uLong sum = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<char>(sum >> (24 - 8 * i));
    return png;
}

// A picture file claiming more pixels than any picture of the game may have
// is refused from its header, before decoding begins (a 300-byte progressive
// file claiming 65329 x 759 took seconds and 400 MB to decode).
TEST(CCImageDecoderTest, PictureFilesPastThePixelBoundAreRefusedFromTheirHeader) {
    const std::string progressive = testfiles::encodeJPEG(16, 16, 3, flat(16 * 16, {30, 160, 220}), true);
    // 8-bit RGB: the row reader reads such files row by row.
    const std::string wide =
        pngClaimingSize(testfiles::encodePNG(16, 16, PNG_COLOR_TYPE_RGB, 8, Pixels(16 * 3 * 16)), 4096, 1100);
    const struct {
        const char* name;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"progressive JPG claiming 65329 x 759", claimingSize(progressive, 65329, 759),
         "JPG decoding refused: 65329 x 759"},
        {"PNG claiming 4096 x 1100", wide, "PNG decoding refused: 4096 x 1100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCDecodedImage image;
        LogCapture log;
        EXPECT_FALSE(
            ccDecodeImage(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), image));
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        EXPECT_EQ(image.pixels, nullptr);
    }
    CCPNGRowReader reader;
    EXPECT_FALSE(reader.open(reinterpret_cast<const unsigned char*>(wide.data()), wide.size()));
    // The largest picture allowed still decodes.
    const std::string largest = testfiles::encodePNG(2048, 2048, PNG_COLOR_TYPE_GRAY, 1, Pixels(256 * 2048));
    CCDecodedImage image;
    EXPECT_TRUE(ccDecodeImage(reinterpret_cast<const unsigned char*>(largest.data()), largest.size(), image));
}

// w x h pixels of `channels` bytes whose every byte differs from its
// neighbours', alpha (the fourth) running through 0..255.
Pixels pattern(unsigned w, unsigned h, int channels) {
    Pixels out(static_cast<size_t>(w) * h * channels);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<unsigned char>(i * 37 + i / 7);
    return out;
}

// Every row handed out by the row reader, `rowsAtATime` rows per call (the
// last call takes what is left), into a buffer with a gap after each row.
Pixels readInRuns(const std::string& png, unsigned rowsAtATime, bool* ok) {
    CCPNGRowReader reader;
    *ok = reader.open(reinterpret_cast<const unsigned char*>(png.data()), png.size());
    if (!*ok)
        return {};
    const size_t rowBytes = reader.width() * 4, stride = rowBytes + 12;
    Pixels strided(stride * reader.height(), 0xEE);
    for (unsigned y = 0; *ok && y < reader.height(); y += rowsAtATime)
        *ok =
            reader.readRows(strided.data() + y * stride, stride, std::min(rowsAtATime, reader.height() - y));
    Pixels rows;
    for (unsigned y = 0; y < reader.height(); ++y) {
        EXPECT_EQ(strided[y * stride + rowBytes], 0xEE) << "row " << y << " written past its end";
        rows.insert(rows.end(), strided.begin() + y * stride, strided.begin() + y * stride + rowBytes);
    }
    return rows;
}

// The rows come out as the whole decoder gives them, whatever the run length
// (one row, a length that leaves a short last run, all rows at once), for the
// files read row by row and for those decoded whole.
TEST(CCPNGRowReaderTest, RowsAreThoseOfTheWholeDecode) {
    using testfiles::encodePNG;
    const std::pair<const char*, std::string> cases[] = {
        {"RGBA 37 x 23", encodePNG(37, 23, PNG_COLOR_TYPE_RGBA, 8, pattern(37, 23, 4))},
        {"RGB 5 x 9", encodePNG(5, 9, PNG_COLOR_TYPE_RGB, 8, pattern(5, 9, 3))},
        {"RGBA 1 x 1", encodePNG(1, 1, PNG_COLOR_TYPE_RGBA, 8, {10, 20, 30, 40})},
        {"grey 6 x 5", encodePNG(6, 5, PNG_COLOR_TYPE_GRAY, 8, pattern(6, 5, 1))},
        {"16-bit RGBA 3 x 7", encodePNG(3, 7, PNG_COLOR_TYPE_RGBA, 16, pattern(3, 7, 8))},
        {"RGB with a transparent colour",
         encodePNG(4, 3, PNG_COLOR_TYPE_RGB, 8, Pixels(36, 7), {}, {0, 7, 0, 7, 0, 7})},
        {"interlaced RGBA 11 x 10",
         encodePNG(11, 10, PNG_COLOR_TYPE_RGBA, 8, pattern(11, 10, 4), {}, {}, PNG_INTERLACE_ADAM7)},
    };
    for (const auto& [name, png] : cases) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(png.empty());
        CCDecodedImage whole;
        ASSERT_TRUE(ccDecodePNG(reinterpret_cast<const unsigned char*>(png.data()), png.size(), whole));
        const Pixels expected(whole.pixels.get(),
                              whole.pixels.get() + size_t(whole.width) * whole.height * 4);
        for (unsigned run : {1u, 4u, 100u}) {
            bool ok = false;
            EXPECT_EQ(readInRuns(png, run, &ok), expected) << run << " rows at a time";
            EXPECT_TRUE(ok) << run << " rows at a time";
        }
    }
}

// A file the whole decoder refuses fails in the row reader too, at its header
// or at the rows where it breaks; what follows the picture's data is read by
// neither. Asking for more rows than are left fails without reading.
TEST(CCPNGRowReaderTest, BrokenFilesFailWhereTheWholeDecoderFails) {
    const std::string png = testfiles::encodePNG(40, 30, PNG_COLOR_TYPE_RGBA, 8, pattern(40, 30, 4));
    std::string badCRC = png;
    badCRC[png.find("IDAT") + 10] ^= 0x55;
    const struct {
        const char* name;
        std::string bytes;
        bool decodes;
    } cases[] = {
        {"signature only", png.substr(0, 8), false},
        {"cut in half", png.substr(0, png.size() / 2), false},
        {"cut inside its last data chunk", png.substr(0, png.size() - 20), false},
        {"a damaged data chunk", badCRC, false},
        {"without its end chunk", png.substr(0, png.size() - 12), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCDecodedImage whole;
        LogCapture log;
        EXPECT_EQ(ccDecodePNG(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), whole),
                  c.decodes);
        bool ok = !c.decodes;
        readInRuns(c.bytes, 7, &ok);
        EXPECT_EQ(ok, c.decodes);
        EXPECT_EQ(log.count(CCLogLevel::Error) > 0, !c.decodes);
    }

    CCPNGRowReader reader;
    ASSERT_TRUE(reader.open(reinterpret_cast<const unsigned char*>(png.data()), png.size()));
    Pixels rows(40 * 4 * 31);
    LogCapture log;
    EXPECT_FALSE(reader.readRows(rows.data(), 40 * 4, 31));
    EXPECT_TRUE(reader.readRows(rows.data(), 40 * 4, 30));
    EXPECT_FALSE(reader.readRows(rows.data(), 40 * 4, 1));
}

} // namespace
