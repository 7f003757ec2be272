#pragma once
// The commands of quillmark-cli. Each takes the arguments after its name and returns the exit code.

#include "cli/CliContext.h"

#include <span>
#include <string>

namespace qm {

using CommandArgs = std::span<const std::string>;

int RunEncryptCommand(CliContext& context, CommandArgs args);
int RunDecryptCommand(CliContext& context, CommandArgs args);
int RunEncodeCommand(CliContext& context, CommandArgs args);
int RunDecodeCommand(CliContext& context, CommandArgs args);
int RunSelfTestCommand(CliContext& context, CommandArgs args);

int RunTextEncryptCommand(CliContext& context, CommandArgs args);
int RunTextDecryptCommand(CliContext& context, CommandArgs args);

int RunKeysCommand(CliContext& context, CommandArgs args);
int RunUseKeyCommand(CliContext& context, CommandArgs args);

// "key create|extend|mix|normalize|stats ..."
int RunKeyCommand(CliContext& context, CommandArgs args);
// "key check PADFILE [--from N]"
int RunKeyCheckCommand(CliContext& context, CommandArgs args);
int RunGeneratorTestCommand(CliContext& context, CommandArgs args);

} // namespace qm
