#pragma once
// The command line's words for a pad for two (key share, key destroy, a key's mark).

#include "cli/Commands.h"

#include <string>

namespace qm {

inline constexpr char kKeyShareHelp[] =
    "Usage: quillmark-cli key share PADFILE FOLDER\n"
    "       quillmark-cli key destroy [--yes] PADFILE\n"
    "\n"
    "  share    writes a copy of PADFILE into FOLDER (a removable drive, say), compares it byte\n"
    "           for byte, and puts a mark beside it (PADFILE.share: size, middle, half and\n"
    "           fingerprint, no key bytes). This side encrypts in the first half from now on;\n"
    "           the other person's program takes the second half from the mark when the copy is\n"
    "           first chosen (use-key). Only a key that served no message can be shared.\n"
    "  destroy  overwrites PADFILE and removes it (and its mark), and drops it from the key\n"
    "           history; the record of its used pad stays, so a copy that turns up again is\n"
    "           still known as used. Asks first on a terminal; --yes destroys without asking.\n"
    "\n"
    "Read the fingerprint (\"keys\", \"key stats\") to each other: different fingerprints mean\n"
    "different keys.\n";

int RunKeyShare(CliContext& context, CommandArgs args);
int RunKeyDestroy(CliContext& context, CommandArgs args);

// What taking a half from a key's mark gave, in words; empty when there is nothing to say.
std::string MarkOutcomeText(const MarkResult& result, const std::string& keyPath);

} // namespace qm
