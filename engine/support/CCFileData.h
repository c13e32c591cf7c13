#pragma once
// A whole file mapped read-only into memory. When the file cannot be opened or
// mapped, getSize() is -1 and getBuffer() is null: test the size before reading.
// The bytes are not zero-terminated.
class CCFileData {
public:
    explicit CCFileData(const char* path);
    // The file open at descriptor, which stays the caller's (the mapping
    // outlives it).
    explicit CCFileData(int descriptor);
    ~CCFileData();
    CCFileData(const CCFileData&) = delete;
    CCFileData& operator=(const CCFileData&) = delete;

    virtual const unsigned char* getBuffer() const { return m_pBuffer; }
    virtual long getSize() const { return m_nSize; }

private:
    void map(int descriptor);

    unsigned char* m_pBuffer = nullptr;
    long m_nSize = -1;
    int m_fd = -1;
};
