#pragma once
// The desktop program's command line: files to work on, --help and --version.

#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace qm {

// Answers --help and --version (before any "--"), which need no display, so they are answered
// before the window system is started. The exit code when answered.
std::optional<int> AnswerInfoOption(int argc, char** argv);

// The files named by the arguments that the toolkit left (program name first), as absolute paths
// in the file system's encoding; nothing, after a message on standard error, for an unknown
// option. Everything after "--" is a file.
std::optional<std::vector<std::string>> FilesToOpen(const QStringList& arguments);

} // namespace qm
