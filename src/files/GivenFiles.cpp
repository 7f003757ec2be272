/*
 * Splits paths given from outside into cipher, ASCII-6-bit and plain groups by their suffix.
 */
#include "files/GivenFiles.h"

#include "files/OutputNaming.h"

namespace qm {

namespace {

bool EndsInSuffix(const std::string& path, const std::string& suffix)
{
    // A suffix matched when stripping it shortened the path; an empty suffix never matches.
    return !suffix.empty() && StripSuffix(path, suffix).size() != path.size();
}

} // namespace

GivenFiles SortGivenFiles(const std::vector<std::string>& paths, const BatchSettings& settings)
{
    GivenFiles sorted;
    for (const std::string& path : paths) {
        // The cipher suffix is tried first, so a name matching both suffixes goes to cipher.
        if (EndsInSuffix(path, settings.CipherSuffix))
            sorted.cipher.push_back(path);
        else if (EndsInSuffix(path, settings.AsciiSuffix))
            sorted.ascii6.push_back(path);
        else
            sorted.plain.push_back(path);
    }
    return sorted;
}

} // namespace qm
