// Fuzzes the readers of texture files: the PVR header and its mipmap levels,
// the CCZ wrapper (and the PVR inside it), and the gzip wrapper. Every level
// handed on must lie inside the bytes that were read, whatever the header says.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/textures/CCTexturePVR.h"
#include "engine/textures/CCZipInflate.h"

namespace {

void unpack(const unsigned char* data, size_t size) {
    CCTexturePVR* pvr = new CCTexturePVR();
    if (pvr->unpackPVRData(data, size)) {
        for (unsigned i = 0; i < pvr->getNumberOfMipmaps(); ++i) {
            const CCPVRMipmap& level = pvr->getMipmap(i);
            if (level.address < data + kCCPVRHeaderSize || level.address + level.length > data + size)
                std::abort();
        }
    } else if (pvr->getNumberOfMipmaps() != 0) {
        std::abort();
    }
    pvr->release();
}

// The gzip reader reads files: each input goes through one scratch file,
// removed when the run ends.
struct ScratchFile {
    std::string path = "/tmp/fuzz_texture_files." + std::to_string(getpid()) + ".gz";
    ~ScratchFile() { unlink(path.c_str()); }
};

const std::string& scratchFile() {
    static const ScratchFile file;
    return file.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unpack(data, size);

    unsigned char* inflated = nullptr;
    int length = CCZipInflate::inflateCCZData(data, size, &inflated);
    if (length >= 0)
        unpack(inflated, static_cast<size_t>(length));
    std::free(inflated);

    if (FILE* file = std::fopen(scratchFile().c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        inflated = nullptr;
        length = CCZipInflate::inflateGZipFile(scratchFile().c_str(), &inflated);
        if (length >= 0)
            unpack(inflated, static_cast<size_t>(length));
        std::free(inflated);
    }
    return 0;
}
