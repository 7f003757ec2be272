#pragma once
// Every text that a person sees, by its resource number, with its German and its English wording
// side by side. The ports below the user interfaces name a message by its number; the desktop
// shows the German wording (ui/Strings.h), the command-line companion the English. The table has
// no Qt, so the tests of every layer read the same words.

#include <vector>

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
    KeyPositionFolderUntrusted = 11203,
    PadReused = 11204,
    WarningCaption = 11205,
    KeyHalfWhole = 11206,
    KeyHalfFirst = 11207,
    KeyHalfSecond = 11208,
    KeyHalfInUse = 11209,
    KeyInUseReplaceQuestion = 11210,
    InputGrew = 11106,
    AuthMismatch = 11107,
    SummaryVerified = 11108,
    SummaryAllVerified = 11118,
    AuthMismatchText = 11109,
    AuthVerifiedText = 11110,
    PadNotErased = 11111,
    SummaryNoFile = 11112,
    SummaryOneFile = 11113,
    SummaryFiles = 11114,
    SummarySeveralFolders = 11115,
    SummaryStoppedPad = 11116,
    SummaryStopped = 11117,
    AllFilesDescription = 11119,
    SelfTestFileDialogTitle = 11120,
    EncodingFile = 11700,
    DecodingFile = 11701,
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
    NotRegularFileSource = 11500,
    SystemRandomFailed = 11501,
    SystemRandomTitle = 11502,
    NoSystemRandomQuestion = 11503,
    KeyCheckCaption = 11504,
    KeyCheckHeading = 11505,
    KeyCheckEntropy = 11506,
    KeyCheckChiSquare = 11507,
    KeyCheckMean = 11508,
    KeyCheckPi = 11509,
    KeyCheckSerialCorrelation = 11510,
    KeyCheckFips = 11511,
    KeyCheckRepeats = 11512,
    KeyCheckOwnGenerator = 11513,
    KeyCheckFfRuns = 11514,
    GradeGood = 11515,
    GradeSuspect = 11516,
    GradeBad = 11517,
    GradeTooShort = 11518,
    KeyCheckVerdict = 11519,
    KeyCheckDisclaimer = 11520,
    KeyCheckProgressTitle = 11521,
    KeyCheckProgressText = 11522,
    SettingsFileOtherOwner = 11400,
    SettingsFileWritableByOthers = 11401,
    NamingSettingHasSeparator = 11402,
    NamingFieldHasSeparator = 11403,
    UnkeptTextQuestion = 11600,
    MultiplierInvalid = 11601,
    AddendInvalid = 11602,
    ShortPeriodQuestion = 11603,
    KeyNameUnstorable = 11606,
    KeyCreated = 11607,
    KeyExtended = 11608,
    KeyMixed = 11609,
    KeyNormalized = 11610,
    NoKeyCreated = 11611,
    DiscardSourcesQuestion = 11612,
    SourceTwiceQuestion = 11613,
    NotRegularFile = 11300,
    SourceIsLink = 11301,
    SourceHardLinked = 11302,
    ImplausibleKeyOffset = 11303,
    ImplausibleTextKeyOffset = 11304,
    UnsentCipherQuestion = 12300,
    HelpMenuItem = 12301,
    HelpTitle = 12302,
    HelpText = 12303,
    NoKeyShortHint = 12304,
    CloseButton = 12305,
    AboutLicence = 12306,
    AboutWarranty = 12307,
    // Accessible names and descriptions: what a screen reader says of a control.
    AccEditorName = 12310,
    AccEditorDescription = 12311,
    AccEncryptDescription = 12312,
    AccDecryptDescription = 12313,
    AccExitDescription = 12314,
    AccKeyBoxName = 12315,
    AccKeyBoxDescription = 12316,
    AccBrowseName = 12317,
    AccBrowseDescription = 12318,
    AccStatusDescription = 12319,
    AccPasswordName = 12320,
    AccPasswordDescription = 12321,
    AccRepetitionName = 12322,
    AccRepetitionDescription = 12323,
    AccKeyFileBrowseDescription = 12324,
    AccSourceListName = 12325,
    AccSourceListDescription = 12326,
    AccProposeSeedName = 12327,
    AccProposeSeedDescription = 12328,
    AccProgressBarName = 12329,
    AccCancelDescription = 12330,
    AccCreateDescription = 12331,
    AccExtendDescription = 12332,
    // The key history's messages and the key box's hint.
    NoKeyYet = 11604,        // the shortage when there is no key at all
    NoKeyHint = 11605,       // the empty key box's tool tip
    KeyPathUnusable = 11614, // "%s": the key path the history refused
    WorkBrokeOff = 11121,    // "%s": the file and what its work threw
    NotAuthenticated = 11122,
    NotAuthenticatedQuestion = 11123,
    SummaryUnauthenticated = 11124,
    SummaryRepeated = 11125,
    SummaryStoppedCosts = 11126,
    OutputFolderUnwritable = 11127,
    OutputNotInPlace = 11128, // "%s": the source kept
    // The ledger in any order: erased pad, fixed halves, the half in the key box.
    PadErased = 11900,          // "%s": the message's range, first and last byte
    KeyHalfFixed = 11901,       // "%s": "middle / size" in bytes
    KeyBoxFirstHalf = 11902,    // "%s": the middle, as the key box counts bytes
    KeyBoxSecondHalf = 11903,   // "%s": the middle, as the key box counts bytes
    DecryptionCutToKey = 11904, // "%s": the key's size in bytes
    // The editor's context menu: deleting a selection, which can be undone (never "Löschen").
    RemoveSelection = 12340,
    // After the key wizard made a key: whether it becomes the current key, and which one is.
    UseNewKeyQuestion = 12341,
    NewKeyNamed = 12342,     // "%s": the key just made
    CurrentKeyNamed = 12343, // "%s": the current key
    // A pad for two: handing a copy over, taking the half from its mark, the fingerprint, ending a key.
    KeyShareButton = 12400,
    KeyShareExplanation = 12401,
    KeyShareFolderTitle = 12402,
    KeyShared = 12403,            // "%s": the copy's path
    KeyShareUsed = 12404,         // the key served messages already
    KeyShareTargetExists = 12405, // "%s": the file that is in the way
    KeyShareFailed = 12406,       // "%s": the copy or mark that could not be written or confirmed
    KeyHalfFromMarkFirst = 12407,
    KeyHalfFromMarkSecond = 12408,
    KeyMarkMismatch = 12409, // "%s": the mark's path
    FingerprintLine = 12410, // "%s": the fingerprint
    KeyDestroyMenu = 12411,
    KeyDestroyQuestion = 12412, // "%s": the key's path
    KeyDestroyed = 12413,       // "%s": the key's path
    KeyDestroyNotOwn = 12414,   // "%s": the path
    KeyDestroyFailed = 12415,   // "%s": the key's path
    KeyDestroyCaption = 12416,
    KeyShareCaption = 12417,
};

// The German text of a string number (UTF-8), exactly as the desktop shows it; nullptr for a
// number without text.
const char* GermanText(Str id);
// The English text of a string number, as the command line shows it; nullptr for a number
// without text.
const char* EnglishText(Str id);
// Every string number that has a text, in the table's order.
std::vector<Str> AllTexts();

// Filter of the key file dialog.
inline constexpr char kKeyFileFilter[] = "Schüssel Dateien (*.pad)|*.pad|Alle Dateien (*.*)|*.*|";
inline constexpr char kKeyFileDefaultExtension[] = "*.pad";

} // namespace qm
