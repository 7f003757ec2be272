/*
 * Maps each BatchKind to its texts by indexing a table laid out in the enum's order, tells which
 * kinds work with the key, and words the list of files in work as the argument of a progress text.
 */
#include "files/BatchTexts.h"

namespace qm {

namespace {

// In the order of BatchKind.
constexpr BatchTexts kTexts[] = {
    {Str::EncryptFilesTitle, Str::EncryptingFilesTitle, Str::EncryptingFile},
    {Str::DecryptFilesTitle, Str::DecryptingFilesTitle, Str::DecryptingFile},
    {Str::EncryptFilesAscii6Title, Str::EncryptingFilesTitle, Str::EncryptingFile},
    {Str::DecryptFilesAscii6Title, Str::DecryptingFilesTitle, Str::DecryptingFile},
    {Str::EncodeAscii6Title, Str::EncodeAscii6Title, Str::EncodingFile},
    {Str::DecodeAscii6Title, Str::DecodeAscii6Title, Str::DecodingFile},
    {Str::SelfTestFileDialogTitle, Str::SelfTestTitle, Str::TestingFile},
};

} // namespace

const BatchTexts& TextsOf(BatchKind kind)
{
    // The cast indexes kTexts directly, so the table must keep one row per kind, in BatchKind's
    // order.
    return kTexts[static_cast<int>(kind)];
}

bool UsesKey(BatchKind kind)
{
    return kind == BatchKind::Encrypt || kind == BatchKind::Decrypt || kind == BatchKind::EncryptArmored ||
           kind == BatchKind::DecryptArmored;
}

std::string ListInWork(const std::vector<std::string>& names, std::size_t shown)
{
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < shown; ++i)
        text += (i > 0 ? "\n" : "") + names[i];
    // Example: five names with shown 3 give "a\nb\nc\n+2"; with no names the text stays empty.
    if (names.size() > shown)
        text += "\n+" + std::to_string(names.size() - shown);
    return text;
}

} // namespace qm
