#include "net/codec/Des.h"

#include <nettle/des.h>

#include <algorithm>
#include <cstring>

namespace {

enum class Direction { Encrypt, Decrypt };

std::string desRun(std::string_view data, std::string_view key, Direction direction) {
    // One copy at the padded size (a large reply grew twice otherwise).
    const size_t padded = (data.size() + DES_BLOCK_SIZE - 1) / DES_BLOCK_SIZE * DES_BLOCK_SIZE;
    std::string blocks;
    blocks.reserve(padded);
    blocks.assign(data);
    blocks.resize(padded, '\0');
    if (blocks.empty())
        return blocks;

    uint8_t keyBlock[DES_KEY_SIZE] = {};
    std::memcpy(keyBlock, key.data(), std::min(key.size(), sizeof keyBlock));
    des_ctx context;
    // A weak key is refused by nettle's answer but the schedule is still set up;
    // the server uses the key as it is, so do we.
    des_set_key(&context, keyBlock);
    auto* bytes = reinterpret_cast<uint8_t*>(blocks.data());
    if (direction == Direction::Encrypt)
        des_encrypt(&context, blocks.size(), bytes, bytes);
    else
        des_decrypt(&context, blocks.size(), bytes, bytes);
    // Key material does not outlive the call.
    std::memset(keyBlock, 0, sizeof keyBlock);
    std::memset(&context, 0, sizeof context);
    return blocks;
}

} // namespace

std::string desEncrypt(std::string_view data, std::string_view key) {
    return desRun(data, key, Direction::Encrypt);
}

std::string desDecrypt(std::string_view data, std::string_view key) {
    return desRun(data, key, Direction::Decrypt);
}
