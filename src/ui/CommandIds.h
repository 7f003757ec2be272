/*
 * Fixed integer numbers for the main window's menu commands and for its child controls, in two
 * plain enums.
 */
#pragma once
// Numbers of the main window's commands and controls.

namespace qm {

// Unscoped with int as base, so a value passes wherever a number is taken.
enum CommandId : int {
    CmdAbout = 16,
    CmdClose = 2001,
    CmdClear = 2002,
    CmdCopy = 2003,
    CmdPaste = 2004,
    CmdKeyWizard = 2005,
    CmdToAscii6 = 2006,
    CmdFromAscii6 = 2007,
    CmdEncryptFiles = 2008,
    CmdDecryptFiles = 2009,
    CmdEncryptFilesAscii6 = 2010,
    CmdDecryptFilesAscii6 = 2011,
    CmdLoadText = 2013,
    CmdSaveText = 2014,
    CmdUndo = 2015,
    CmdGeneratorTest = 2016,
    CmdEncryptText = 2018,
    CmdDecryptText = 2019,
    CmdSettings = 2020,
    CmdSelectAll = 2023,
    CmdCut = 2024,
    CmdSelfTest = 2026,
    CmdHelp = 2030,
};

enum ControlId : int {
    CtlEditor = 1003,
    CtlEncryptButton = 1005,
    CtlDecryptButton = 1006,
    CtlBrowseButton = 1025,
    CtlKeyBox = 1029,
    CtlExitButton = 1030,
    CtlPicture = 1041,
    CtlKeyLabel = 1042,
    CtlStatusLine = 1052,
};

} // namespace qm
