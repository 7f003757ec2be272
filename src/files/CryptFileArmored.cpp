/*
 * Encrypts or decrypts files in the ASCII-6 text form by chaining a binary pass and the ASCII-6
 * file coder through a temporary file. The three crypt functions differ only in the binary pass
 * they give ThroughTemporary: plain, authenticated, or either form on decryption. The last two
 * turn any failure outside the pass into AuthError::Failed. Progress is split into two parts, one
 * per pass. IsAuthenticatedArmoredFile decodes the first block of text and checks its leading
 * bytes for the authentication marker.
 */
#include "files/CryptFileArmored.h"

#include "armor/Ascii6File.h"
#include "armor/Ascii6Stream.h"
#include "engine/Encrypt.h"
#include "files/FileProgress.h"
#include "platform/BinaryFile.h"
#include "platform/FileIdentity.h"
#include "platform/TempName.h"

#include <unistd.h>

#include <functional>

namespace qm {

namespace {

// One binary pass (encryption or decryption between a file and the temporary cipher file).
using BinaryPass = std::function<bool(const std::string& input, const std::string& output, const BlockProgress&)>;

// Encrypting: the binary pass into the temporary, then its text. Decrypting: the text's bytes
// into the temporary, then the binary pass. The temporary only ever holds cipher data.
bool ThroughTemporary(Direction direction, const std::string& inputPath, const std::string& outputPath,
                      const BlockProgress& progress, const BinaryPass& pass)
{
    // Any other direction, and an output that is the input itself, fail before a temporary is
    // made.
    if ((direction != Direction::Encrypt && direction != Direction::Decrypt) || SameFile(inputPath, outputPath))
        return false;
    const std::optional<std::string> temporary = MakeTempName("~qmka");
    if (!temporary)
        return false;

    // Each pass reports as one of two parts of the caller's progress.
    const BlockProgress first = ProgressPass(progress, 0, 2);
    const BlockProgress second = ProgressPass(progress, 1, 2);
    bool ok = false;
    if (direction == Direction::Encrypt)
        ok = pass(inputPath, *temporary, first) && Ascii6EncodeFile(*temporary, outputPath, second);
    else
        ok = Ascii6DecodeFile(inputPath, *temporary, first) && pass(*temporary, outputPath, second);

    // The temporary is removed whether or not the passes succeeded; a failed removal fails the
    // whole call, since cipher data would stay behind.
    const bool removed = ::unlink(temporary->c_str()) == 0;
    return ok && removed;
}

} // namespace

bool CryptFileArmored(Direction direction, bool consume, std::string_view password, RandomParameters generator,
                      const std::string& inputPath, const std::string& outputPath, KeyRecord& key,
                      const BlockProgress& progress, PadFault* fault, std::int64_t inputLimit,
                      std::uint64_t* cipherDigest)
{
    return ThroughTemporary(direction, inputPath, outputPath, progress,
                            [&](const std::string& in, const std::string& out, const BlockProgress& pass) {
                                return EncryptFile(direction, consume, password, generator, in, out, key, pass, fault,
                                                   inputLimit, cipherDigest);
                            });
}

bool CryptFileArmoredAuthenticated(Direction direction, bool consume, std::string_view password,
                                   RandomParameters generator, const std::string& inputPath,
                                   const std::string& outputPath, KeyRecord& key, const BlockProgress& progress,
                                   AuthFailure* failure, std::int64_t inputLimit, std::uint64_t* cipherDigest)
{
    // local collects the pass's failure even when the caller gives no failure pointer.
    AuthFailure local;
    const bool ok =
        ThroughTemporary(direction, inputPath, outputPath, progress,
                         [&](const std::string& in, const std::string& out, const BlockProgress& pass) {
                             return EncryptFileAuthenticated(direction, consume, password, generator, in, out, key,
                                                             pass, &local, inputLimit, cipherDigest);
                         });
    // A failure around the binary pass (the text, the temporary) is a plain failure.
    if (!ok && local.error == AuthError::None)
        local.error = AuthError::Failed;
    if (failure)
        *failure = local;
    return ok;
}

bool DecryptFileArmoredEitherForm(bool consume, std::string_view password, RandomParameters generator,
                                  const std::string& inputPath, const std::string& outputPath, KeyRecord& key,
                                  const BlockProgress& progress, AuthFailure* failure, bool* authenticated,
                                  std::int64_t inputLimit)
{
    AuthFailure local;
    // Stays false when the pass never runs, as when no temporary name could be made.
    bool isAuthenticated = false;
    const bool ok = ThroughTemporary(Direction::Decrypt, inputPath, outputPath, progress,
                                     [&](const std::string& in, const std::string& out, const BlockProgress& pass) {
                                         return DecryptFileEitherForm(consume, password, generator, in, out, key, pass,
                                                                      &local, &isAuthenticated, inputLimit);
                                     });
    if (!ok && local.error == AuthError::None)
        local.error = AuthError::Failed;
    if (failure)
        *failure = local;
    if (authenticated)
        *authenticated = isAuthenticated;
    return ok;
}

bool IsAuthenticatedArmoredFile(const std::string& path)
{
    BinaryFile file(path, BinaryFile::Mode::ReadRegular);
    if (!file.isOpen())
        return false;
    // Enough text for the marker's bytes however the lines are laid out; blanks and line ends
    // are skipped by the decoder.
    char text[512];
    // A file shorter than 512 bytes is read whole, so the decoder is finished to flush its last
    // bytes; after a full read more text may follow, so it is left open.
    const std::size_t n = file.read(text, sizeof text);
    Ascii6Decoder decoder;
    // Room for the most bytes a feed of the whole buffer may give, plus two more where finish
    // writes.
    std::uint8_t bytes[Ascii6Decoder::maxFeedOutput(sizeof text) + 2];
    std::size_t count = decoder.feed(text, n, bytes);
    if (n < sizeof text)
        count += decoder.finish(bytes + count);
    // At most kAuthMarkerSize bytes are checked, fewer when the text decodes to less.
    return IsAuthenticatedForm({bytes, std::min<std::size_t>(count, kAuthMarkerSize)});
}

} // namespace qm
