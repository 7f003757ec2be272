// Any settings file loads without a crash, and load, save, load gives the same settings; the INI
// layer itself writes back the text it read, line for line.

#include "FuzzTempFile.h"

#include "app/IniFile.h"
#include "app/Settings.h"

namespace {

bool SameKey(const qm::KeyRecord& a, const qm::KeyRecord& b)
{
    return a.consumed == b.consumed && a.path == b.path;
}

bool SameSettings(const qm::Settings& a, const qm::Settings& b)
{
    bool same = a.DragDropFileMask == b.DragDropFileMask && a.IncludeSubDirs == b.IncludeSubDirs &&
                a.CipherSuffix == b.CipherSuffix && a.AsciiSuffix == b.AsciiSuffix &&
                a.DecodePrefix == b.DecodePrefix && a.DeleteafterOperation == b.DeleteafterOperation &&
                a.ConsumeKey == b.ConsumeKey && a.Authenticate == b.Authenticate && a.RndSeed == b.RndSeed &&
                a.RndNum == b.RndNum && a.RndMul == b.RndMul && a.RndAdd == b.RndAdd &&
                a.MixWindowSize == b.MixWindowSize && a.MixNumExchg == b.MixNumExchg && a.MixNumPass == b.MixNumPass &&
                a.RepLimWindowSize == b.RepLimWindowSize && a.keyCount == b.keyCount;
    for (std::size_t i = 0; same && i < qm::kMaxKeys; ++i)
        same = SameKey(a.keys[i], b.keys[i]);
    return same;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = qmfuzz::ScratchFile("QUILLMARK.INI");
    qmfuzz::WriteScratch(path, data, size);

    // The INI layer: what it read, saved unchanged, reads back as the same text.
    const qm::IniFile ini(path);
    FUZZ_CHECK(ini.exists());
    const std::string text = ini.text();
    FUZZ_CHECK(ini.save());
    FUZZ_CHECK(qm::IniFile(path).text() == text);

    // The settings: load, save, load.
    qmfuzz::WriteScratch(path, data, size);
    qm::Settings first;
    qm::LoadSettings(first, path);
    FUZZ_CHECK(qm::SaveSettings(first, path));
    qm::Settings second;
    qm::LoadSettings(second, path);
    FUZZ_CHECK(SameSettings(first, second));
    return 0;
}
