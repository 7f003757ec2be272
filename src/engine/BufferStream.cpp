#include "engine/BufferStream.h"

#include "engine/Pad.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace qm {

BufferStream::~BufferStream()
{
    if (m_open)
        close();
}

bool BufferStream::open(Direction direction, bool consume, std::string_view password, RandomParameters generator,
                        std::int64_t count, KeyRecord& key, std::uint8_t header[4])
{
    m_count = count;
    m_done = 0;
    m_open = true;
    const bool encrypting = direction == Direction::Encrypt;
    // EncryptBuffer's own limit: the whole cipher text fits an int32.
    bool ok = count >= 0 && count <= std::numeric_limits<std::int32_t>::max() - 4;
    const auto window = static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, kCipherBlock));
    ok = InitCipherContext(direction, password, generator, key, window, m_context) && ok;
    if (ok && !encrypting)
        std::memcpy(m_context.header, header, 4);
    if (ok)
        ok = OpenPad(m_context, consume) && CheckPadRoom(m_context, count);
    if (ok && encrypting)
        std::memcpy(header, m_context.header, 4);
    m_ok = ok;
    return ok;
}

std::int32_t BufferStream::nextBlockSize() const
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(m_count - m_done, 0, kCipherBlock));
}

bool BufferStream::process(const std::uint8_t* input, std::uint8_t* output)
{
    const std::int32_t n = nextBlockSize();
    if (!m_ok || n <= 0)
        return false;
    // Each window exactly as long as its block: the pad read is the data's, not a byte more, as
    // EncryptBuffer's single window; spent-pad runs are looked for across the windows' seams.
    m_context.windowSize = n;
    m_ok = FillPadWindow(m_context) && ClaimPadWindow(m_context, n);
    if (m_ok) {
        CipherBytes(n, input, output, m_context);
        m_done += n;
    }
    return m_ok;
}

bool BufferStream::close(PadFault* fault)
{
    if (fault)
        *fault = m_context.fault;
    const bool ok = m_ok && m_done == m_count;
    if (m_open)
        CloseCipherContext(m_context);
    m_open = false;
    m_ok = false;
    return ok;
}

} // namespace qm
