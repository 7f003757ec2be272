#include "files/CryptFileArmored.h"

#include "armor/Ascii6File.h"
#include "engine/Encrypt.h"
#include "files/FileProgress.h"
#include "platform/FileIdentity.h"
#include "platform/TempName.h"

#include <unistd.h>

namespace qm {

bool CryptFileArmored(int mode, int consume, std::string_view password, const std::string& inputPath,
                      const std::string& outputPath, KeyRecord& key, const BlockProgress& progress,
                      PadFault* fault, std::int64_t inputLimit)
{
    if ((mode != 0 && mode != 1) || SameFile(inputPath, outputPath))
        return false;
    // The temporary file only ever holds cipher data, never the plain text.
    const std::optional<std::string> temporary = MakeTempName("~qmka");
    if (!temporary)
        return false;

    const BlockProgress first = ProgressPass(progress, 0, 2);
    const BlockProgress second = ProgressPass(progress, 1, 2);
    bool ok = false;
    if (mode == 1)
        ok = EncryptFile(mode, consume, password, inputPath, *temporary, key, first, fault, inputLimit) &&
             Ascii6EncodeFile(*temporary, outputPath, second);
    else
        ok = Ascii6DecodeFile(inputPath, *temporary, first) &&
             EncryptFile(mode, consume, password, *temporary, outputPath, key, second, fault);

    const bool removed = ::unlink(temporary->c_str()) == 0;
    return ok && removed;
}

} // namespace qm
