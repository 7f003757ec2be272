#pragma once
// People who share a pad, as the command line's tests play them: each with a home, a state folder
// (so a record of pad use and a lock) and a working folder of their own.

#include "cli/CliRunner.h"

#include <string>
#include <vector>

namespace qmtest {

// One side of an exchange: a home and state folder of its own (so its own record and lock) and
// a working folder with its settings file and its copy of the pad.
struct Person {
    std::string work;
    std::string home;

    std::string state() const { return home + "/state"; }
    std::string file(const std::string& name) const { return work + "/" + name; }
    std::string recordFolder() const { return state() + "/quillmark"; }
    std::string recordPath() const { return recordFolder() + "/key-positions"; }
    std::string passwordFile() const { return home + "/pw"; }
};

// Runs quillmark-cli as who: in the working folder, with who's HOME and XDG_STATE_HOME, detached
// from any terminal. Programs of different people may run at the same time. A program still
// running after killAfterMs is killed, so that a hang fails its test instead of the suite.
CliResult RunAs(const Person& who, std::vector<std::string> args, const std::string& input = {},
                int killAfterMs = 120000);

// args with who's password file after the command's name.
std::vector<std::string> WithPassword(const Person& who, std::vector<std::string> args);

} // namespace qmtest
