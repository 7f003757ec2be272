#pragma once
// The German texts of the user interface with their resource numbers.

#include <QString>

namespace qm {

enum class Str {
    AboutMenuItem = 101,
    MainTitle = 10002,
    SaveTextTitle = 10004,
    LoadTextTitle = 10005,
    DecryptFilesAscii6Title = 10006,
    EncryptFilesAscii6Title = 10007,
    DecryptFilesTitle = 10008,
    EncryptFilesTitle = 10009,
    DecodeAscii6Title = 10010,
    EncodeAscii6Title = 10011,
    ChooseKeyTitle = 10012,
    PasswordMismatch = 10015,
    PasswordErrorCaption = 10016,
    PasswordPrompt = 10017,
    ImportFilesTitle = 10018,
    KeySourcesMissing = 10019,
    ErrorCaption = 10020,
    KeyNotCreated = 10021,
    CreateKeyTitle = 10022,
    KeyNotProcessed = 10023,
    MixKeyTitle = 10024,
    NormalizeKeyTitle = 10025,
    DataStatisticsTitle = 10026,
    HistogramStatisticsTitle = 10027,
    TextTooLong = 10028,
    SaveFailed = 10029,
    LoadFailed = 10030,
    DeleteSourcesQuestion = 10031,
    DeleteCaption = 10032,
    KeyShortage = 10033,
    AttentionCaption = 10034,
    Ready = 10043,
    OperationFailed = 10044,
    TextTruncated = 10047,
    KeyShortageStatus = 10048,
    EncryptingFilesTitle = 10049,
    EncryptingFile = 10050,
    OperationCancelled = 10051,
    DecryptingFilesTitle = 10052,
    DecryptingFile = 10053,
    ContinueAfterError = 10054,
    ReadOnlyKey = 10055,
    CipherFilesDescription = 10057,
    Ascii6FilesDescription = 10058,
    SelfTestTitle = 10059,
    TestingFile = 10060,
    TestFailedForFile = 10061,
    TestResultCaption = 10063,
    TestPassed = 10064,
    EditorCipherTooLong = 10065,
    TextNotRepresentable = 10066,
    PasswordNotRepresentable = 10067,
    SettingsNotSaved = 10068,
    KeyPathTooLong = 10090,
    RandomCountTooLarge = 10091,
    KeyPositionNotSaved = 11200,
    KeyPositionLockBusy = 11201,
    KeyPositionRecordDamaged = 11202,
    GivenFilesEncryptQuestion = 11800,
    GivenFilesBinaryButton = 11801,
    GivenFilesAscii6Button = 11802,
    CancelButton = 11803,
    PadStartBeyondLimit = 11100,
    PadEnded = 11101,
    PadShrank = 11102,
    PadSpent = 11103,
    KeyPartlyUsed = 11104,
    SourceIsTheKey = 11105,
};

// The text of a string number, exactly as the program shows it.
QString Text(Str id);

// The text with its "%s" replaced by argument, as the formatted messages use it.
QString Text(Str id, const QString& argument);

} // namespace qm
