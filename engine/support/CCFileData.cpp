#include "engine/support/CCFileData.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

CCFileData::CCFileData(const char* path) {
    if (!path)
        return;
    // Opening never waits for a writer: a FIFO is refused below, not waited on.
    m_fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd >= 0)
        map(m_fd);
}

CCFileData::CCFileData(int descriptor) {
    if (descriptor >= 0)
        map(descriptor);
}

void CCFileData::map(int descriptor) {
    struct stat info;
    // Directories and other non-regular files cannot be mapped as data.
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
        return;
    off_t size = info.st_size;
    if (size < 0)
        return;
    if (size == 0) {
        // Nothing to map: an empty file has size 0 and no buffer.
        m_nSize = 0;
        return;
    }
    void* mapped = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, descriptor, 0);
    if (mapped == MAP_FAILED)
        return;
    m_pBuffer = static_cast<unsigned char*>(mapped);
    m_nSize = static_cast<long>(size);
}

CCFileData::~CCFileData() {
    if (m_pBuffer)
        ::munmap(m_pBuffer, static_cast<size_t>(m_nSize));
    if (m_fd >= 0)
        ::close(m_fd);
}
