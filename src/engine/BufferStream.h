#pragma once
// EncryptBuffer run block by block: the same bytes, the same pad use and the same effects on the
// key as EncryptBuffer on the whole data at once, with memory that does not grow with the data.
// For texts of any length that arrive through a pipe.

#include "engine/Cipher.h"
#include "engine/Direction.h"
#include "engine/Encrypt.h"
#include "engine/KeyRecord.h"
#include "engine/PadFault.h"

#include <cstdint>
#include <string_view>

namespace qm {

class BufferStream {
public:
    BufferStream() = default;
    ~BufferStream();
    BufferStream(const BufferStream&) = delete;
    BufferStream& operator=(const BufferStream&) = delete;

    // Starts a run over count data bytes (the plaintext encrypting, the ciphertext after the
    // header decrypting). header: receives the key header encrypting, gives it decrypting. False
    // when the run cannot start (EncryptBuffer's failures before its pad window).
    bool open(Direction direction, bool consume, std::string_view password, RandomParameters generator,
              std::int64_t count, KeyRecord& key, std::uint8_t header[4]);
    // The size the next block must have: kCipherBlock, less for the last one, 0 after it.
    std::int32_t nextBlockSize() const;
    // Runs the next block (exactly nextBlockSize() bytes) from input into output (may be the same).
    bool process(const std::uint8_t* input, std::uint8_t* output);
    // Ends the run: on encrypting records the key's position as EncryptBuffer does. fault says
    // why the pad was refused. True when every block ran.
    bool close(PadFault* fault = nullptr);

private:
    CipherContext m_context;
    std::int64_t m_count = 0;
    std::int64_t m_done = 0;
    bool m_open = false;
    bool m_ok = false;
};

} // namespace qm
