#pragma once
// Whole-file conversion between binary data and ASCII-6-bit text, streamed in fixed blocks.
// Both refuse an input that is no regular file, and write their output through a SafeOutput:
// it appears, owner-only, only when the conversion succeeded.

#include "engine/BlockProgress.h"

#include <string>

namespace qm {

// Both report the input bytes read after every block through progress; a stop asked for through
// it leaves no output behind.

// Encodes the input file into laid-out text (lines of 40 characters, CR LF). True on success.
// Refused before anything is opened when the output names the input itself.
bool Ascii6EncodeFile(const std::string& inputPath, const std::string& outputPath, const BlockProgress& progress = {});

// Decodes any ASCII-6-bit text file, ignoring characters outside the alphabet. True on success.
// Refused before anything is opened when the output names the input itself.
bool Ascii6DecodeFile(const std::string& inputPath, const std::string& outputPath, const BlockProgress& progress = {});

} // namespace qm
