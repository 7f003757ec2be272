/*
 * Pairs each Str id with a German and an English wording in one constant table, and answers
 * lookups by scanning it. GermanText and EnglishText both go through Find, a linear search that
 * returns the first row with the id, and give nullptr for an id the table lacks. AllTexts lists
 * the ids in table order. The table is read-only and fixed at compile time, so the functions keep
 * no state and need no order of calls.
 */
#include "texts/Texts.h"

namespace qm {

namespace {

// A text's two wordings, side by side (UTF-8): the desktop shows the German, the command line
// the English.
struct Entry {
    // The key Find compares against. Where an id stands in kTexts is set by the table's row order,
    // not by the enum's.
    Str id;
    // Every row holds a string literal here, so a pointer from GermanText lives for the whole run,
    // must not be freed, and is null only for a missing id.
    const char* german;
    // Read only by EnglishText. The wording may be shorter or phrased differently from the German;
    // some rows hold the same text in both.
    const char* english;
};

// Rows need not follow the enum's order. An id without a row makes both lookups give nullptr. An
// id written twice would be found only in its first row, while AllTexts would list it twice.
// Adjacent string literals are joined by the compiler, so each long wording is one string.
constexpr Entry kTexts[] = {
    {Str::AboutMenuItem, "Inf&o über Vexo - Quillmark...", "Ab&out Vexo - Quillmark..."},
    {Str::MainTitle, "Vexo - Quill-Mark Ciphering System", "Vexo - Quill-Mark Ciphering System"},
    {Str::SaveTextTitle, "Text Datei speichern", "Save text file"},
    {Str::LoadTextTitle, "Text Datei laden", "Load text file"},
    {Str::DecryptFilesAscii6Title, "ASCII-6Bit Datei(en) entschlüsseln", "Decrypt ASCII-6-bit file(s)"},
    {Str::EncryptFilesAscii6Title, "ASCII-6Bit Datei(en) verschlüsseln", "Encrypt file(s) to ASCII-6-bit"},
    {Str::DecryptFilesTitle, "Datei(en) entschlüsseln", "Decrypt file(s)"},
    {Str::EncryptFilesTitle, "Datei(en) verschlüsseln", "Encrypt file(s)"},
    {Str::DecodeAscii6Title, "ASCII 6-Bit Datei(en) dekodieren", "Decode ASCII-6-bit file(s)"},
    {Str::EncodeAscii6Title, "ASCII 6-Bit Datei(en) kodieren", "Encode file(s) as ASCII-6-bit text"},
    {Str::ChooseKeyTitle, "Schlüsseldatei definieren", "Choose the key file"},
    {Str::PasswordMismatch, "Passwort stimmt nicht überein!\nBitte geben Sie erneut identische Passwörter ein.",
     "The passwords do not match!\nPlease enter the same password twice."},
    {Str::PasswordErrorCaption, "Passwort Fehler!", "Password error!"},
    {Str::PasswordPrompt, "Passwort eingabe:", "Enter the password:"},
    {Str::ImportFilesTitle, "Dateien importieren", "Import files"},
    {Str::KeySourcesMissing, "Quelldaten für Schlüsseldatei fehlen!", "The key file has no sources!"},
    {Str::ErrorCaption, "Fehler!", "error"},
    {Str::KeyNotCreated, "Schlüsseldatei konnte nicht erstellt werden!", "The key file could not be created!"},
    {Str::CreateKeyTitle, "Schlüsseldatei erstellen", "Create key file"},
    {Str::KeyNotProcessed, "Schlüsseldatei konnte nicht bearbeitet werden!", "The key file could not be processed!"},
    {Str::MixKeyTitle, "Schlüsseldatei mischen", "Mix key file"},
    {Str::NormalizeKeyTitle, "Schlüsseldatei normalisieren", "Normalize key file"},
    {Str::DataStatisticsTitle, "Statistik über Daten", "Statistics of the data"},
    {Str::HistogramStatisticsTitle, "Statistik über Histogramm", "Statistics of the histogram"},
    {Str::TextTooLong, "Text zu lang! Text wird abgeschnitten!", "Text too long! The text is cut off!"},
    {Str::SaveFailed, "Fehler beim Speichern!", "Saving failed!"},
    {Str::LoadFailed, "Fehler beim Laden!", "Loading failed!"},
    {Str::DeleteSourcesQuestion, "Nach der Operation Quelldateien wirklich löschen?",
     "delete the source files after the operation?"},
    {Str::DeleteCaption, "Löschen", "delete"},
    {Str::KeyShortage,
     "Zur Verschlüsselung stehen nicht genügend Schlüssel zur Verfügung!\nBitte erweitern Sie den "
     "aktuellen Schlüssel oder generieren Sie\nneuen Schlüssel mit dem Schlüsselgenerator.",
     "not enough unused key; extend it with 'key extend' or make a new key with 'key create'"},
    {Str::AttentionCaption, "Achtung!", "attention"},
    {Str::Ready, "Bereit.", "ready"},
    {Str::OperationFailed, "Operation war wegen Fehler nicht erfolgreich!",
     "The operation failed because of an error!"},
    {Str::TextTruncated, "Text wurde wegen Überlauf abgeschnitten!", "The text was cut off because it was too long!"},
    {Str::KeyShortageStatus, "Nicht genug Schlüssel zur Verschlüsselung vorhanden!",
     "Not enough key for the encryption!"},
    {Str::EncryptingFilesTitle, "Verschlüssele Datei(en)", "Encrypting file(s)"},
    {Str::EncryptingFile, "\nVerschlüssele Datei:\n\n%s", "encrypting %s"},
    {Str::OperationCancelled, "Operation abgebrochen.", "operation cancelled"},
    {Str::DecryptingFilesTitle, "Entschlüssele Datei(en)", "Decrypting file(s)"},
    {Str::DecryptingFile, "\nEntschlüssele Datei:\n\n%s", "decrypting %s"},
    {Str::ContinueAfterError, "Fehler bei der Operation aufgetreten!\nDatei: %s\nMöchten Sie fortfahren?",
     "the operation failed for %s"},
    {Str::ReadOnlyKey,
     "Die Schlüsseldatei \"%s\" ist schreibgeschützt.\nDas Löschen von verbrauchten Schlüssel beim "
     "Ver- bzw. Entschlüsseln ist nicht möglich!",
     "The key file \"%s\" is read-only.\nUsed key cannot be erased while encrypting or decrypting!"},
    {Str::CipherFilesDescription, "Verschlüsselte Dateien", "cipher files"},
    {Str::Ascii6FilesDescription, "ASCII 6-Bit Dateien", "ASCII-6-bit files"},
    {Str::SelfTestTitle, "Test: verschlüsseln/entschlüsseln/überprüfen", "Test: encrypt/decrypt/check"},
    {Str::TestingFile, "\nTeste Datei:\n\n%s", "testing %s"},
    {Str::TestFailedForFile, "Testfehler bei der Datei:\n%s", "test failed for %s"},
    {Str::TestResultCaption, "Test-Ergebnis", "test result"},
    {Str::TestPassed, "Test war erfolgreich.", "Test passed."},
    {Str::EditorCipherTooLong,
     "Der Text ist zu lang, um im Editor verschlüsselt zu werden!\nDer verschlüsselte Text passt "
     "nicht mehr in den Editor.\nBitte verschlüsseln Sie lange Texte als Datei (Menü "
     "\"Kryptographie\", \"Datei(en) verschlüsseln ..\").",
     "The text is too long to be encrypted in the editor!\nThe encrypted text would not fit into the editor.\nPlease "
     "encrypt long texts as a file (menu \"Kryptographie\", \"Datei(en) verschlüsseln ..\")."},
    {Str::TextNotRepresentable,
     "Der Text enthält das Zeichen \"%s\", das im Zeichensatz Windows-1252 nicht darstellbar "
     "ist!\nBitte entfernen oder ersetzen Sie dieses Zeichen.",
     "The text holds the character \"%s\", which Windows-1252 cannot represent!\nPlease remove or replace it."},
    {Str::PasswordNotRepresentable,
     "Das Passwort enthält ein Zeichen, das im Zeichensatz Windows-1252 nicht darstellbar ist!\n"
     "Bitte verwenden Sie nur Zeichen dieses Zeichensatzes.",
     "the password holds a character that Windows-1252 cannot represent; use only characters of that character set"},
    {Str::SettingsNotSaved,
     "Die Einstellungen und der Schlüsselverbrauch konnten nicht in\n\"%s\"\ngespeichert werden!\n"
     "Ohne gespeicherten Verbrauch könnte derselbe Schlüssel erneut verwendet werden.",
     "cannot write the settings file '%s'"},
    {Str::KeyPathTooLong, "Der Pfad der Schlüsseldatei ist zu lang!\nEr darf höchstens %s Bytes lang sein.",
     "The path of the key file is too long!\nIt may be at most %s bytes long."},
    {Str::RandomCountTooLarge,
     "Die Anzahl Bytes ist zu groß!\nEine Zufallszahlenquelle kann höchstens 2147483647 Bytes liefern.",
     "The number of bytes is too large!\nA random number source can deliver at most 2147483647 bytes."},
    {Str::KeyPositionNotSaved,
     "Die Schlüsselposition konnte nicht in\n\"%s\"\ngespeichert werden!\n"
     "Ohne gespeicherte Position wird nichts verschlüsselt, damit kein Schlüssel doppelt verwendet wird.",
     "cannot save the key position to '%s'; nothing is encrypted or decrypted without its position on the disk"},
    {Str::KeyPositionLockBusy,
     "Ein anderes Quillmark-Programm reserviert gerade Schlüssel.\n"
     "Es wurde nichts verschlüsselt. Bitte versuchen Sie es gleich noch einmal.",
     "another Quillmark program is reserving key right now; nothing was encrypted, try again"},
    {Str::KeyPositionRecordDamaged,
     "Die Datei der Schlüsselpositionen\n\"%s\"\nist nicht lesbar oder beschädigt!\n"
     "Ohne sie wird nichts verschlüsselt, damit kein Schlüssel doppelt verwendet wird.",
     "the record of key positions '%s' cannot be read or is damaged (emptied or cut off); nothing is encrypted or "
     "decrypted without it"},
    {Str::KeyPositionFolderUntrusted,
     "Der Ordner der Schlüsselpositionen\n\"%s\"\ngehört nicht Ihnen oder ist für andere beschreibbar!\n"
     "Seinem Inhalt wird nicht vertraut; es wird nichts ver- oder entschlüsselt.",
     "the state folder '%s' does not belong to you or others may write in it; the record of key positions in it is not "
     "trusted, nothing is encrypted or decrypted"},
    {Str::PadReused,
     "Diese Nachricht verwendet Schlüssel, mit dem Sie selbst schon verschlüsselt haben (Positionen %s).\n"
     "Derselbe Schlüssel wurde zweimal verwendet: Beide Nachrichten können von anderen gelesen werden.",
     "this message shares key with your own encryptions at %s: the same key was used twice, and both messages may be "
     "readable by others"},
    {Str::WarningCaption, "Warnung", "warning"},
    {Str::AuthMismatch,
     "Falsches Passwort oder veränderte Daten!\nDatei: %s\nDie Echtheitsprüfung stimmt nicht; was von beiden "
     "vorliegt, lässt sich nicht unterscheiden.\nEs wurde nichts geschrieben; die verschlüsselte Datei und "
     "der Schlüssel bleiben unverändert.",
     "wrong password or changed data (the authentication tag does not match; the two cannot be told apart); nothing "
     "was written, the cipher data and the key were left as they were"},
    {Str::SummaryVerified, "Echtheit von %s geprüft.", "%s verified authentic."},
    {Str::SummaryAllVerified, "Echtheit geprüft.", "Verified authentic."},
    {Str::AuthVerifiedText, "Bereit. Echtheit geprüft: Text unverändert.",
     "Ready. Verified authentic: the text is unchanged."},
    {Str::AuthMismatchText,
     "Falsches Passwort oder veränderter Text!\nDie Echtheitsprüfung stimmt nicht; was von beiden vorliegt, "
     "lässt sich nicht unterscheiden.\nDer Text und der Schlüssel bleiben unverändert.",
     "Wrong password or changed text!\nThe authentication does not match; which of the two it is cannot be told.\nThe "
     "text and the key are left as they were."},
    {Str::PadNotErased,
     "Die Datei\n%s\nwurde entschlüsselt und ist unverändert, aber ihr Schlüssel konnte nicht überschrieben "
     "werden:\nDer Schlüssel kann sie noch einmal entschlüsseln. Die verschlüsselte Datei wurde nicht gelöscht.",
     "%s: decrypted and verified unchanged, but its key could not be overwritten (the key can still decrypt it); the "
     "cipher file was kept"},
    {Str::SummaryNoFile, "Keine Datei geschrieben.", "No file written."},
    {Str::AllFilesDescription, "Alle Dateien", "all files"},
    {Str::SelfTestFileDialogTitle, "Test: Datei(en) verschlüsseln/entschlüsseln/überprüfen",
     "Test: encrypt/decrypt/check file(s)"},
    {Str::SummaryOneFile, "1 Datei geschrieben in %s.", "1 file written to %s."},
    {Str::SummaryFiles, "%s Dateien geschrieben in %s.", "%s files written to %s."},
    {Str::SummarySeveralFolders, "mehreren Ordnern", "several folders"},
    {Str::SummaryStoppedPad, "%s: %s Schlüssel verbraucht.", "%s: %s of key spent."},
    {Str::SummaryStopped, "%s: nichts davon geschrieben.", "%s: nothing of it written."},
    {Str::KeyInUseReplaceQuestion,
     "Die Datei\n\"%s\"\nist ein benutzter Schlüssel!\nWird sie durch einen neuen Schlüssel ersetzt, "
     "können die damit verschlüsselten Dateien und Texte nicht mehr entschlüsselt werden.\n"
     "Trotzdem ersetzen?",
     "The file\n\"%s\"\nis a used key!\nReplaced by a new key, the files and texts encrypted with it can no longer be "
     "decrypted.\nReplace it all the same?"},
    {Str::KeyHalfWhole, "Ganzen Schlüssel zum Verschlüsseln verwenden", "Encrypt with the whole key"},
    {Str::KeyHalfFirst, "Nur erste Hälfte verschlüsseln (Austausch mit einer Person)",
     "Encrypt with the first half only (exchange with one person)"},
    {Str::KeyHalfSecond, "Nur zweite Hälfte verschlüsseln (Austausch mit einer Person)",
     "Encrypt with the second half only (exchange with one person)"},
    {Str::KeyHalfInUse,
     "Diese Hälfte des Schlüssels ist schon benutzt.\n"
     "Eine Hälfte kann nur gewählt werden, solange nichts von ihr verwendet wurde.",
     "this half of the key is already in use; a half can only be chosen while nothing of it was used"},
    {Str::InputGrew,
     "Die Datei ist gewachsen, nachdem Schlüssel für sie reserviert wurde (%s Bytes).\n"
     "Es wurde nichts von ihr gespeichert. Bitte versuchen Sie es noch einmal.",
     "the file grew after its key was reserved (%s bytes); nothing of it was kept, try again"},
    {Str::EncodingFile, "\nKodiere Datei:\n\n%s", "encoding %s"},
    {Str::DecodingFile, "\nDekodiere Datei:\n\n%s", "decoding %s"},
    {Str::GivenFilesEncryptQuestion,
     "Wie sollen diese Datei(en) verschlüsselt werden?\n\nBinär: Ergebnis mit der Endung %s\n"
     "ASCII-6 Bit: Ergebnis als Text",
     "How are these file(s) to be encrypted?\n\nBinary: output ending in %s\nASCII-6 bit: output as text"},
    {Str::GivenFilesBinaryButton, "&Binär", "&Binary"},
    {Str::GivenFilesAscii6Button, "&ASCII-6 Bit", "&ASCII-6 bit"},
    {Str::CancelButton, "Abbrechen", "Cancel"},
    {Str::PadStartBeyondLimit,
     "Die Schlüsselposition %s liegt bei 2 GiB oder darüber!\nSchlüssel sind nur bis 2 GiB verwendbar. "
     "Bitte verwenden Sie einen neuen Schlüssel.",
     "the key position %s is at 2 GiB or beyond; keys are usable up to 2 GiB: use a new key"},
    {Str::PadEnded,
     "Der Schlüssel reicht für diese Daten nicht aus: er endet bei Position %s!\nAm Anfang des Schlüssels "
     "weiterzulesen hieße, verbrauchten Schlüssel ein zweites Mal zu verwenden.",
     "the key is too short for this data: it ends at position %s, and going on at its start would use spent key a "
     "second time"},
    {Str::PadShrank,
     "Die Schlüsseldatei endet bei %s Bytes, vor ihrer Position!\nSie wurde gekürzt oder ersetzt; die "
     "Verschlüsselung wurde abgebrochen.",
     "the key file ends at %s bytes, before its position: it was cut or replaced; encryption stopped"},
    {Str::PadSpent,
     "Der Schlüssel ist ab Position %s verbraucht (eine Folge von 0xFF-Bytes)!\nVerbrauchter "
     "Schlüssel wird nie verwendet; die Verschlüsselung wurde abgebrochen.\n"
     "Die Schlüsselprüfung zeigt, wie viel des Schlüssels verbraucht ist.",
     "the key is spent from position %s on (a run of 0xFF bytes); spent key is never used, encryption stopped; 'key "
     "check' shows how much of the key is spent"},
    {Str::KeyPartlyUsed,
     "Der Schlüssel ist teilweise verbraucht (Position %s)!\nMischen oder Normalisieren würde verbrauchte "
     "Bytes in den unverbrauchten Teil verschieben.",
     "the key is partly spent (position %s); mixing or normalizing would move spent bytes into the unspent part"},
    {Str::SourceIsTheKey,
     "Die Quelle \"%s\" ist die Schlüsseldatei selbst!\nEin Schlüssel kann nicht aus sich selbst "
     "erzeugt werden.",
     "the source '%s' is the key file itself; a key cannot be made from itself"},
    {Str::NotRegularFileSource,
     "Eine Quelle ist keine gewöhnliche Datei (z. B. ein Gerät wie /dev/urandom oder eine Pipe) und "
     "liefert keine eigenen Bytes!\nFür Zufallsdaten des Systems verwenden Sie \"Systemzufall "
     "hinzufügen...\".\nDie Schlüsseldatei enthält nur die Bytes der Quellen davor.",
     "a source is no regular file (a device such as /dev/urandom, or a pipe) and gives no bytes of its own; for the "
     "system's random data use sys:; the key file holds only the bytes of the sources before it"},
    {Str::SystemRandomFailed,
     "Der Systemzufall (getrandom) ist nicht verfügbar!\nEs wird keine schwächere Quelle an seiner "
     "Stelle verwendet.\nDie Schlüsseldatei enthält nur die Bytes der Quellen davor.",
     "the system's random generator (getrandom) is not available; no weaker source is taken in its place; the key file "
     "holds only the bytes of the sources before it"},
    {Str::SystemRandomTitle, "Systemzufall", "System random"},
    {Str::KeyCheckCaption, "Schlüsselprüfung", "Key check"},
    {Str::KeyCheckHeading, "Prüfung von %lld Bytes ab Position %lld:", "Check of %lld bytes from position %lld:"},
    {Str::KeyCheckEntropy, "Entropie (Bit pro Byte)", "Entropy (bits per byte)"},
    {Str::KeyCheckChiSquare, "Chi-Quadrat (p)", "Chi-square (p)"},
    {Str::KeyCheckMean, "Arithmetisches Mittel", "Arithmetic mean"},
    {Str::KeyCheckPi, "Monte-Carlo-Pi (Fehler)", "Monte Carlo pi (error)"},
    {Str::KeyCheckSerialCorrelation, "Serielle Korrelation", "Serial correlation"},
    {Str::KeyCheckFips, "FIPS 140-2 (fehlerhafte Blöcke)", "FIPS 140-2 (failed blocks)"},
    {Str::KeyCheckRepeats, "Wiederholte 32-Byte-Blöcke", "Repeated 32-byte blocks"},
    {Str::KeyCheckOwnGenerator, "Eigener Generator rnd: (Stichproben)", "Own generator rnd: (samples)"},
    {Str::KeyCheckFfRuns, "Längste Folge von 0xFF-Bytes", "Longest run of 0xFF bytes"},
    {Str::GradeGood, "gut", "good"},
    {Str::GradeSuspect, "verdächtig", "suspect"},
    {Str::GradeBad, "schlecht", "bad"},
    {Str::GradeTooShort, "zu kurz", "too short"},
    {Str::KeyCheckVerdict, "Urteil: ", "Verdict: "},
    {Str::KeyCheckDisclaimer,
     "Statistik kann zeigen, dass ein Schlüssel schlecht ist, aber nie beweisen, dass er geheim ist.",
     "Statistics can show that a key is bad, but never prove that it is secret."},
    {Str::KeyCheckProgressTitle, "Schlüssel prüfen", "Check key"},
    {Str::KeyCheckProgressText, "\nSchlüssel wird geprüft:\n\n%s", "checking the key %s"},
    {Str::NoSystemRandomQuestion,
     "Der Schlüssel enthält keine Zufallsdaten des Systems und kann vorhersagbar sein!\n"
     "Trotzdem erstellen?",
     "The key holds no random data of the system and may be predictable!\nCreate it all the same?"},
    {Str::SettingsFileOtherOwner,
     "Die Einstellungsdatei\n\"%s\"\ngehört einem anderen Benutzer!\nSie wird nicht verwendet, "
     "das Programm wird beendet.",
     "the settings file '%s' belongs to another user; it is not used, the program ends"},
    {Str::SettingsFileWritableByOthers,
     "Die Einstellungsdatei\n\"%s\"\nkann von anderen Benutzern geändert werden!\nSie wird nicht "
     "verwendet, das Programm wird beendet.\nBitte entziehen Sie Gruppe und anderen das Schreibrecht "
     "(chmod go-w).",
     "the settings file '%s' can be changed by other users; it is not used, the program ends; take the write "
     "permission from group and others (chmod go-w)"},
    {Str::NamingSettingHasSeparator,
     "Die Einstellung %s enthält ein Pfad-Trennzeichen (/ oder \\)!\nDateipräfix und Dateiendungen "
     "dürfen nur den Dateinamen ändern, nicht den Ordner.\nBitte korrigieren Sie die Einstellungen.",
     "the setting %s in the settings file holds a path separator (/ or \\); prefix and suffixes may only rename a file "
     "beside its input, not move it to another folder"},
    {Str::NamingFieldHasSeparator,
     "Dateipräfix und Dateiendungen dürfen kein Pfad-Trennzeichen (/ oder \\) enthalten!\nSie ändern "
     "nur den Namen der Ausgabedatei, die immer neben der Eingabedatei liegt.",
     "The prefix and the suffixes may hold no path separator (/ or \\)!\nThey only change the name of the output, "
     "which always lies beside its input."},
    {Str::UnkeptTextQuestion,
     "Der Text im Editor wurde seit dem Laden, Speichern oder der letzten Ver- oder Entschlüsselung "
     "geändert und ist nicht gespeichert.\nTrotzdem beenden und den Text verwerfen?",
     "The text in the editor was changed since it was loaded, saved or last encrypted or decrypted, and is not "
     "saved.\nQuit all the same and discard the text?"},
    {Str::MultiplierInvalid,
     "Der Multiplikand muss eine Zahl von 1 bis 4294967295 sein!\n"
     "Mit 0 wäre jeder Pseudo-Zufallsschlüssel nur aus Nullbytes.",
     "the multiplier must be a number from 1 to 4294967295; with 0 every pseudo-random key would be zero bytes only"},
    {Str::AddendInvalid, "Der Summand muss eine Zahl von 0 bis 4294967295 sein!",
     "the addend must be a number from 0 to 4294967295"},
    {Str::ShortPeriodQuestion,
     "Mit diesen Werten durchläuft der Zufallszahlengenerator nicht alle 2^31 Zustände: dazu muss "
     "der Multiplikand bei Division durch 4 den Rest 1 lassen und der Summand ungerade sein.\n"
     "Pseudo-Zufallsschlüssel und die Verschlüsselung würden schwächer.\n"
     "Der Generator-Test (quillmark-cli generator-test) zeigt, ob jeder Wert erreicht wird.\n\n"
     "Werte trotzdem übernehmen?",
     "With these values the random number generator does not pass through all 2^31 states: for that the multiplier "
     "must leave the remainder 1 when divided by 4, and the addend must be odd.\nPseudo-random keys and the encryption "
     "would be weaker.\nThe generator test (quillmark-cli generator-test) shows whether every value is "
     "reached.\n\nTake the values all the same?"},
    {Str::KeyNameUnstorable,
     "Der Dateiname enthält ein Anführungszeichen (\") oder einen Zeilenumbruch!\n"
     "Einen solchen Namen kann der Schlüsselverlauf nicht speichern; bitte wählen Sie einen anderen.",
     "the file name holds a quotation mark (\") or a line break; the key history cannot store such a name, choose "
     "another"},
    {Str::KeyCreated, "Schlüsseldatei erstellt: %s", "Key file created: %s"},
    {Str::KeyExtended, "Zum Schlüssel hinzugefügt, Größe jetzt: %s", "Added to the key, size now: %s"},
    {Str::KeyMixed, "Schlüsseldatei gemischt.", "Key file mixed."},
    {Str::KeyNormalized, "Schlüsseldatei normalisiert.", "Key file normalized."},
    {Str::NoKeyCreated,
     "Es wurde keine Schlüsseldatei erstellt.\nDazu auf der zweiten Seite Quellen hinzufügen und "
     "\"Neu erstellen\" oder \"Zum Schlüssel hinzufügen\" wählen.",
     "No key file was created.\nFor one, add sources on the second page and choose \"Neu erstellen\" or \"Zum "
     "Schlüssel hinzufügen\"."},
    {Str::DiscardSourcesQuestion,
     "Aus den Quellen in der Liste wurde noch kein Schlüssel erstellt.\n"
     "Schlüsselgenerator trotzdem schließen?",
     "No key has been made from the sources in the list yet.\nClose the key generator all the same?"},
    {Str::SourceTwiceQuestion,
     "Diese Quelle steht bereits in der Liste:\n%s\n"
     "Dieselben Daten zweimal machen den Schlüssel nicht sicherer, nur länger.\n"
     "Trotzdem hinzufügen?",
     "This source is in the list already:\n%s\nThe same data twice make the key no safer, only longer.\nAdd it all the "
     "same?"},
    {Str::NotRegularFile,
     "Keine gewöhnliche Datei (Ordner, Gerät, Pipe oder Socket), nicht bearbeitet!\nDatei: %s\n"
     "Möchten Sie fortfahren?",
     "%s is not a regular file"},
    {Str::SourceIsLink,
     "Die Quelldatei ist eine symbolische Verknüpfung und wurde nicht gelöscht!\nDatei: %s\n"
     "Überschreiben träfe die Datei, auf die sie zeigt, und ließe diese doch stehen.",
     "kept the source %s: it is a symbolic link, and overwriting it would destroy the file it points to while leaving "
     "that in place"},
    {Str::SourceHardLinked,
     "Die Quelldatei hat weitere Namen (harte Verknüpfungen) und wurde nicht gelöscht!\nDatei: %s\n"
     "Überschreiben würde den Inhalt auch unter den anderen Namen zerstören.",
     "kept the source %s: it has other hard links, and overwriting it would destroy the data under those names as "
     "well"},
    {Str::ImplausibleKeyOffset,
     "Falsches Passwort oder falscher Schlüssel?\nDatei: %s\nDer Kopf der Datei verweist hinter das Ende "
     "des Schlüssels, oder die Daten reichen darüber hinaus.\nDas kann auch ein Absender sein, dessen "
     "Schlüssel zu Ende war und der am Anfang weitermachte (und so Schlüssel doppelt verwendete).\n"
     "Trotzdem entschlüsseln? Die verschlüsselte Datei wird dann nicht gelöscht und "
     "kein Schlüssel verbraucht.",
     "%s: its header points beyond the end of the key, or its data runs past it: most likely a wrong password or the "
     "wrong key, or a sender whose key ran past its end and went on at its start (which reused key)"},
    {Str::ImplausibleTextKeyOffset,
     "Falsches Passwort oder falscher Schlüssel?\nDer Kopf des Textes verweist hinter das Ende des "
     "Schlüssels, oder der Text reicht darüber hinaus.\nDas kann auch ein Absender sein, dessen Schlüssel "
     "zu Ende war und der am Anfang weitermachte (und so Schlüssel doppelt verwendete).\n"
     "Trotzdem entschlüsseln? Dabei wird kein Schlüssel verbraucht.",
     "the header of the text points beyond the end of the key, or the text runs past it: most likely a wrong password "
     "or the wrong key, or a sender whose key ran past its end and went on at its start (which reused key)"},
    {Str::UnsentCipherQuestion,
     "Der verschlüsselte Text wurde weder gespeichert noch in die Zwischenablage kopiert.\n"
     "Der Klartext ist nicht mehr da und der Schlüssel dafür ist verbraucht: beim Beenden ist die "
     "Nachricht verloren.\nTrotzdem beenden?",
     "The encrypted text was neither saved nor copied to the clipboard.\nIts plain text is gone and its key is spent: "
     "on quitting, the message is lost.\nQuit all the same?"},
    {Str::HelpMenuItem, "&Hilfe", "&Help"},
    {Str::HelpTitle, "Hilfe zu Quillmark", "Quillmark help"},
    {Str::NoKeyShortHint, "Kein Schlüssel – Menü Kryptographie", "No key – menu Kryptographie"},
    {Str::CloseButton, "&Schließen", "&Close"},
    {Str::AboutLicence,
     "Lizenz: GPL-3.0-or-later. Dieses Programm ist freie Software: Sie dürfen es unter den "
     "Bedingungen der GNU General Public License, Version 3 oder (nach Ihrer Wahl) jeder späteren "
     "Version, weitergeben und verändern.",
     "Licence: GPL-3.0-or-later. This program is free software: you may pass it on and change it under the terms of "
     "the GNU General Public License, version 3 or (at your option) any later version."},
    {Str::AboutWarranty,
     "Es wird ohne jede Gewährleistung bereitgestellt, auch ohne die Gewährleistung der "
     "Marktreife oder der Eignung für einen bestimmten Zweck. Den Lizenztext finden Sie in der "
     "Datei LICENSE und unter https://www.gnu.org/licenses/gpl-3.0.html.",
     "It comes without any warranty, not even the warranty of merchantability or fitness for a particular purpose. The "
     "licence text is in the file LICENSE and at https://www.gnu.org/licenses/gpl-3.0.html."},
    {Str::AccEditorName, "Editor", "Editor"},
    {Str::AccEditorDescription,
     "Der Text zum Ver- oder Entschlüsseln. Verschlüsselter Text steht in Zeilen zu 40 Zeichen.",
     "The text to encrypt or decrypt. Encrypted text stands in lines of 40 characters."},
    {Str::AccEncryptDescription,
     "Verschlüsselt den ganzen Text im Editor mit dem aktuellen Schlüssel und einem Passwort.",
     "Encrypts the whole text in the editor with the current key and a password."},
    {Str::AccDecryptDescription,
     "Entschlüsselt den verschlüsselten Text im Editor mit dem aktuellen Schlüssel und dem Passwort.",
     "Decrypts the encrypted text in the editor with the current key and the password."},
    {Str::AccExitDescription, "Beendet das Programm.", "Quits the program."},
    {Str::AccKeyBoxName, "Schlüssel", "Key"},
    {Str::AccKeyBoxDescription,
     "Der aktuelle Schlüssel und die zuletzt benutzten: Pfad, Position / Größe, verbrauchter Anteil.",
     "The current key and the ones used last: path, position / size, share spent."},
    {Str::AccBrowseName, "Schlüsseldatei wählen", "Choose key file"},
    {Str::AccBrowseDescription, "Wählt eine Schlüsseldatei (.pad) als aktuellen Schlüssel.",
     "Chooses a key file (.pad) as the current key."},
    {Str::AccStatusDescription, "Statuszeile", "Status line"},
    {Str::AccPasswordName, "Passwort", "Password"},
    {Str::AccPasswordDescription, "Das Passwort; die Zeichen werden nicht angezeigt.",
     "The password; its characters are not shown."},
    {Str::AccRepetitionName, "Passwort wiederholen", "Repeat password"},
    {Str::AccRepetitionDescription, "Dasselbe Passwort noch einmal, zur Kontrolle. Eingabe bestätigt.",
     "The same password once more, as a check. Enter confirms."},
    {Str::AccKeyFileBrowseDescription, "Wählt Namen und Ordner der Schlüsseldatei, die erstellt oder erweitert wird.",
     "Chooses the name and folder of the key file that is created or extended."},
    {Str::AccSourceListName, "Quelldaten", "Source data"},
    {Str::AccSourceListDescription,
     "Die Quellen, aus denen der Schlüssel zusammengesetzt wird, in dieser Reihenfolge. Entf entfernt eine Quelle.",
     "The sources the key is made of, in this order. Delete removes a source."},
    {Str::AccProposeSeedName, "Startwert vorschlagen", "Propose seed"},
    {Str::AccProposeSeedDescription, "Setzt einen neuen Startwert für den Zufallszahlengenerator aus der Uhrzeit ein.",
     "Puts a new seed for the random number generator, from the clock."},
    {Str::AccProgressBarName, "Fortschritt", "Progress"},
    {Str::AccCancelDescription, "Bricht die laufende Operation ab.", "Stops the operation in progress."},
    {Str::AccCreateDescription,
     "Erstellt die Schlüsseldatei neu aus den Quellen der Liste; eine vorhandene Datei wird ersetzt.",
     "Creates the key file anew from the sources in the list; an existing file is replaced."},
    {Str::AccExtendDescription, "Hängt die Quellen der Liste an die vorhandene Schlüsseldatei an.",
     "Appends the sources in the list to the existing key file."},
    {Str::HelpText,
     // %s: the state folder, as the program finds it (XDG_STATE_HOME or ~/.local/state).
     "<h2>Erste Schritte</h2>"
     "<ol>"
     "<li><b>Schlüssel erzeugen.</b> Menü <i>Kryptographie → Schlüssel Generator</i>: einen "
     "Dateinamen für die Schlüsseldatei (.pad) wählen, auf der zweiten Seite "
     "<i>Systemzufall hinzufügen</i> (Zufallsdaten des Systems, die empfohlene Quelle) und "
     "<i>Neu erstellen</i>. Nach dem Schlüsselgenerator fragt das Programm, ob es den neuen Schlüssel jetzt "
     "verwenden soll (ist schon ein anderer Schlüssel in Gebrauch, ist <i>Nein</i> vorgewählt); "
     "rechts in der Statuszeile steht danach, welcher Schlüssel gilt. Der verwendete Schlüssel "
     "steht unten im Feld <i>Schlüssel</i>.</li>"
     "<li><b>Text verschlüsseln.</b> Den Text in den Editor schreiben, <i>Verschlüsseln</i> "
     "wählen und das Passwort eingeben, in beiden Feldern des Passwortfensters "
     "(<i>Passwort eingabe</i> und <i>Wiederholung</i>). Der Text wird durch Zeilen aus Buchstaben, "
     "Ziffern, + und / ersetzt und ist danach ganz markiert; der Klartext ist nicht mehr "
     "zurückzuholen.</li>"
     "<li><b>Senden.</b> <i>Bearbeiten → Kopieren</i> (oder Strg+C, solange der Text markiert "
     "ist) legt den ganzen verschlüsselten Text in die Zwischenablage; fügen Sie ihn in eine "
     "E-Mail oder Nachricht ein, oder speichern Sie ihn mit <i>Datei → Speichern unter</i>. "
     "Wer dieselbe Schlüsseldatei und das Passwort hat, fügt den Text in den Editor ein und "
     "wählt <i>Entschlüsseln</i>; auch dabei wird das Passwort zweimal eingegeben.</li>"
     "</ol>"
     "<p>Jedes Byte des Schlüssels verschlüsselt nur einmal etwas. Der Schlüssel wird also "
     "verbraucht: das Feld <i>Schlüssel</i> zeigt, wie weit (Position / Größe).</p>"
     "<p><i>Bearbeiten → Löschen</i> leert den Editor endgültig: <i>Rückgängig</i> holt den Text "
     "nicht zurück. Das Kontextmenü des Editors (rechte Maustaste) bietet die Befehle des Menüs "
     "<i>Bearbeiten</i> und <i>Auswahl entfernen</i>, das sich rückgängig machen lässt.</p>"
     "<h2>Dateien</h2>"
     "<p>Im Menü <i>Kryptographie</i> werden Dateien verschlüsselt: binär (Endung .qmk) oder als "
     "Text (ASCII-6 Bit, Endung .asc), der sich in eine Nachricht einfügen lässt. Die Ausgabe "
     "liegt neben der Eingabedatei. Dateien lassen sich auch auf das Fenster ziehen.</p>"
     "<h2>Einen Schlüssel zu zweit verwenden</h2>"
     "<p><b>Schlüssel für zwei machen:</b> Auf der letzten Seite des Schlüsselgenerators schreibt "
     "<i>Kopie für eine zweite Person...</i> eine Kopie in einen Ordner Ihrer Wahl (etwa auf einen "
     "USB-Stick), prüft sie Byte für Byte und legt eine kleine Markierung daneben "
     "(<i>Name.pad.share</i>, ohne Schlüsselbytes). Ihre Seite verschlüsselt ab dann in der ersten "
     "Hälfte des Schlüssels.</p>"
     "<p><b>Übergeben:</b> Die andere Person nimmt beide Dateien mit und wählt die Kopie mit der "
     "Schaltfläche <i>...</i> neben dem Feld <i>Schlüssel</i>; das Programm übernimmt die zweite "
     "Hälfte aus der Markierung und sagt es. Eine Markierung, die nicht zum Schlüssel passt, wird "
     "abgelehnt.</p>"
     "<p><b>Fingerabdrücke vergleichen:</b> Der Tooltip des Felds <i>Schlüssel</i> zeigt den "
     "Fingerabdruck des Schlüssels (etwa K7M2-9QXD-4RTA). Lesen Sie ihn einander vor, auch am "
     "Telefon: verschiedene Fingerabdrücke heißen verschiedene Schlüssel.</p>"
     "<p><b>Schreiben:</b> Jede Seite verschlüsselt nur in ihrer Hälfte; Entschlüsseln geht mit dem "
     "ganzen Schlüssel. Die Hälfte lässt sich auch von Hand im Kontextmenü des Felds "
     "<i>Schlüssel</i> (rechte Maustaste) wählen, solange nichts davon benutzt ist.</p>"
     "<p><b>Wenn der Schlüssel zu Ende geht</b>, machen Sie zusammen einen neuen; ein geteilter "
     "Schlüssel wird nicht verlängert. Einen Schlüssel, den Sie nicht mehr brauchen, überschreibt "
     "und löscht <i>Schlüssel vernichten...</i> im selben Kontextmenü nach einer Rückfrage.</p>"
     "<p><b>Was das Programm nicht sehen kann:</b> eine dritte Kopie, die auf einem anderen Rechner "
     "oder unter einem anderen Benutzer verwendet wird. Es darf genau zwei Kopien geben, eine für "
     "jede Seite.</p>"
     "<h2>Was das Programm aufzeichnet</h2>"
     "<p>In <i>quillmark.INI</i> im Arbeitsordner: die Einstellungen und die letzten acht "
     "Schlüsseldateien mit ihrer Position. In <i>%s</i>: für jede "
     "Schlüsseldatei jeden Bereich, den das Programm damit ver- oder entschlüsselt hat, damit "
     "kein Bereich zweimal verschlüsselt. Passwörter und Texte werden nirgends gespeichert.</p>"
     "<h2>Was es nicht sehen kann</h2>"
     "<ul>"
     "<li>Eine Kopie oder eine aus einer Sicherung zurückgeholte Schlüsseldatei ist für das "
     "Programm eine neue Datei: deshalb nie eine Sicherung zurückspielen und mit einem Schlüssel "
     "nie auf zwei Rechnern oder unter zwei Benutzern verschlüsseln.</li>"
     "<li>Eine unterwegs veränderte Nachricht im Standardformat entschlüsselt ohne Warnung zu "
     "verändertem Text. Mit <i>Einstellungen → Einstellungen</i>, <i>Verschlüsselte Daten authentisieren</i>, trägt "
     "jede "
     "Verschlüsselung eine Prüfsumme: eine Änderung wird beim Entschlüsseln erkannt, und es "
     "wird nichts entschlüsselt (Gegenstellen, die nur das Standardformat lesen, können diese "
     "Form nicht lesen).</li>"
     "<li>Die Länge einer Nachricht bleibt sichtbar.</li>"
     "<li>Wer Ihre Dateien und Ihren Rechner unter Ihrem Benutzer lesen kann, kann auch "
     "Schlüssel und Texte lesen.</li>"
     "</ul>",
     "<h2>First steps</h2><p>Make a key file with the key generator, encrypt a text in the editor with a password, and "
     "send the cipher text; whoever holds the same key file and the password decrypts it. Every byte of the key "
     "encrypts only once: the key is spent as it is used.</p><h2>Files</h2><p>Files are encrypted in batches, binary "
     "(.qmk) or as ASCII-6-bit text (.asc); the output lies beside its input.</p><h2>Sharing a key with one "
     "person</h2><p>Each side encrypts only in its own half of the key; decrypting reads the whole key.</p><h2>What "
     "the program records</h2><p>The settings and the last eight keys in quillmark.INI, and every range of key used in "
     "~/.local/state/quillmark/. Passwords and texts are stored nowhere.</p><h2>What it cannot see</h2><p>A copy of a "
     "key file, or one restored from a backup, is a new file to the program: never restore a key from a backup, and "
     "never encrypt with one key on two machines or under two users.</p>"},
    {Str::NoKeyYet,
     "Es ist noch kein Schlüssel vorhanden!\n"
     // One sentence without breaks: the message box wraps it to its own width.
     "Bitte erzeugen Sie zuerst einen Schlüssel mit dem Schlüsselgenerator "
     "(Kryptographie → Schlüssel Generator ..) oder wählen Sie eine Schlüsseldatei "
     "mit der Schaltfläche \"...\".",
     "there is no key yet; make one with 'key create' and choose it with 'use-key'"},
    {Str::NoKeyHint, "Kein Schlüssel – Kryptographie → Schlüssel Generator ..",
     "No key – Kryptographie → Schlüssel Generator .."},
    {Str::KeyPathUnusable,
     "Diese Datei kann nicht als Schlüssel verwendet werden:\n%s\n"
     "Der Pfad ist zu lang (höchstens 254 Bytes) oder enthält ein Anführungszeichen (\")\n"
     "oder einen Zeilenumbruch; so kann der Schlüsselverlauf ihn nicht speichern.",
     "this file cannot be used as a key: %s; the path is too long (at most 254 bytes) or holds a quotation mark (\") "
     "or a line break, so the key history cannot store it"},
    {Str::WorkBrokeOff,
     "Die Operation brach mit einem internen Fehler ab!\nDatei: %s\nEs werden keine weiteren Dateien bearbeitet.",
     "the operation broke off with an internal error: %s; the batch stopped"},
    {Str::NotAuthenticated,
     "Die Datei\n%s\nist nicht authentisiert: Sie hat die einfache Form ohne Echtheitsprüfung.\n"
     "Eine unterwegs veränderte Datei würde unbemerkt zu verändertem Inhalt entschlüsselt.",
     "%s: not authenticated (a cipher file of the plain form, which carries no tag: a changed file would "
     "decrypt to changed data unseen)"},
    {Str::NotAuthenticatedQuestion,
     "Die Datei\n%s\nist nicht authentisiert: Sie hat die einfache Form ohne Echtheitsprüfung.\n"
     "Eine unterwegs veränderte Datei würde unbemerkt zu verändertem Inhalt entschlüsselt.\n"
     "Sie wird entschlüsselt. Trotzdem ihren Schlüssel verbrauchen und die verschlüsselte Datei löschen?",
     "%s: not authenticated (a cipher file of the plain form, which carries no tag); erase its key and "
     "delete it all the same?"},
    {Str::SummaryUnauthenticated, "%s nicht authentisiert.", "%s not authenticated."},
    {Str::SummaryRepeated, "Doppelt genannt, einmal bearbeitet: %s.", "Named twice, processed once: %s."},
    {Str::SummaryStoppedCosts, "%s Schlüssel verbraucht.", "%s of key spent."},
    {Str::OutputFolderUnwritable,
     "In den Ordner\n\"%s\"\nkann nicht geschrieben werden!\nDie Ausgabedateien liegen neben den Eingabedateien.",
     "cannot write in the folder '%s', where the outputs go (beside their inputs)"},
    {Str::OutputNotInPlace,
     "Die Quelldatei wurde nicht gelöscht: Ihre Ausgabedatei wurde nach dem Schreiben ersetzt, verändert oder "
     "entfernt!\nDatei: %s",
     "kept the source %s: its output was replaced, changed or removed after it was written"},
    {Str::PadErased,
     "Der Schlüssel für diese Nachricht wurde schon benutzt und gelöscht (Bytes %s).\n"
     "Sie wurde hier schon entschlüsselt; nichts wurde gelesen oder geschrieben.",
     "the key for this message was already used and erased (bytes %s): it was decrypted here before; nothing was read "
     "or written"},
    {Str::KeyHalfFixed,
     "Dieser Schlüssel ist in Hälften geteilt (Mitte / Größe in Bytes: %s) und kann nicht verlängert werden:\n"
     "die Mitte ist mit der anderen Seite abgesprochen. Verwenden Sie einen neuen Schlüssel.",
     "the key is split into halves (middle / size in bytes: %s) and cannot be extended: the middle is agreed with the "
     "other side; use a new key"},
    {Str::KeyBoxFirstHalf, " – erste Hälfte bis %s", " - first half up to %s"},
    {Str::KeyBoxSecondHalf, " – zweite Hälfte ab %s", " - second half from %s"},
    {Str::DecryptionCutToKey,
     "Die Daten sind länger als der Schlüssel und können keine Nachricht sein; als gelesen vermerkt ist der "
     "ganze Schlüssel (%s Bytes), einmal.",
     "the data are longer than the key and cannot be a message; the whole key (%s bytes) was recorded as read, once"},
    {Str::RemoveSelection, "Auswahl en&tfernen", "Remove selection"},
    {Str::UseNewKeyQuestion, "Den neuen Schlüssel jetzt verwenden?", "Use the new key now?"},
    {Str::NewKeyNamed, "Neuer Schlüssel: %s", "New key: %s"},
    {Str::CurrentKeyNamed, "Aktueller Schlüssel: %s", "Current key: %s"},
    {Str::KeyShareButton, "&Kopie für eine zweite Person...", "&Copy for a second person..."},
    {Str::KeyShareExplanation, "Schlüssel zu zweit: geprüfte Kopie mit Markierung für die zweite Hälfte.",
     "A key for two: a checked copy with a mark for the second half."},
    {Str::KeyShareFolderTitle, "Ordner für die Kopie des Schlüssels wählen",
     "Choose the folder for the copy of the key"},
    {Str::KeyShared,
     "Die Kopie %s ist geschrieben und Byte für Byte geprüft, mit ihrer Markierung daneben.\n"
     "Dieser Schlüssel verschlüsselt ab jetzt in der ersten Hälfte, die Kopie in der zweiten.",
     "the copy %s is written and compared byte for byte, with its mark beside it; this key encrypts in the first half "
     "from now on, the copy in the second"},
    {Str::KeyShareUsed,
     "Dieser Schlüssel wurde schon benutzt: seine Hälften könnten verbrauchten Schlüssel enthalten.\n"
     "Bitte geben Sie einen neuen Schlüssel weiter.",
     "this key served messages already: its halves could hold used pad; share a new key"},
    {Str::KeyShareTargetExists, "%s gibt es schon; es wurde nichts geschrieben.",
     "%s exists already; nothing was written"},
    {Str::KeyShareFailed, "%s konnte nicht geschrieben oder nicht bestätigt werden; die Kopie wurde wieder entfernt.",
     "%s could not be written or confirmed; the copy was removed again"},
    {Str::KeyHalfFromMarkFirst,
     "Dies ist ein Schlüssel zu zweit: wie seine Markierung sagt, verschlüsselt diese Seite in der ersten Hälfte.",
     "this is a key for two: as its mark says, this side encrypts in the first half"},
    {Str::KeyHalfFromMarkSecond,
     "Dies ist ein Schlüssel zu zweit: wie seine Markierung sagt, verschlüsselt diese Seite in der zweiten Hälfte.",
     "this is a key for two: as its mark says, this side encrypts in the second half"},
    {Str::KeyMarkMismatch,
     "Die Markierung %s passt nicht zu diesem Schlüssel (Größe, Mitte oder Fingerabdruck weichen ab, "
     "oder sie wurde verändert). Es wurde keine Hälfte übernommen.\n"
     "Vergleichen Sie den Fingerabdruck mit der anderen Person.",
     "the mark %s does not belong to this key (its size, middle or fingerprint differs, or it was changed): no half "
     "was taken from it; compare the key's fingerprint with the other person's"},
    {Str::FingerprintLine, "Fingerabdruck: %s", "Fingerprint: %s"},
    {Str::KeyDestroyMenu, "Schlüssel &vernichten...", "&Destroy key..."},
    {Str::KeyDestroyQuestion,
     "Den Schlüssel %s überschreiben und löschen?\n"
     "Mit ihm verschlüsselte Nachrichten lassen sich danach nie mehr entschlüsseln.",
     "Overwrite and remove the key %s? Messages made with it can never be decrypted again."},
    {Str::KeyDestroyed, "Der Schlüssel %s wurde überschrieben und gelöscht.", "the key %s was overwritten and removed"},
    {Str::KeyDestroyNotOwn, "%s ist keine gewöhnliche Datei Ihres Benutzers und wurde nicht angetastet.",
     "%s is not a regular file of your own; it was not touched"},
    {Str::KeyDestroyFailed, "Der Schlüssel %s konnte nicht überschrieben und gelöscht werden.",
     "the key %s could not be overwritten and removed"},
    {Str::KeyDestroyCaption, "Schlüssel vernichten", "Destroy key"},
    {Str::KeyShareCaption, "Schlüssel zu zweit", "Key for two"},
};

// Compares row by row until the id matches, so a lookup costs up to one comparison per entry. The
// pointer returned points into kTexts and stays valid for the whole run.
const Entry* Find(Str id)
{
    for (const Entry& entry : kTexts) {
        if (entry.id == id)
            return &entry;
    }
    // Reached only for an id with no row in kTexts.
    return nullptr;
}

} // namespace

// A missing id gives nullptr, not a placeholder text; a found id always gives a non-null string.
const char* GermanText(Str id)
{
    const Entry* entry = Find(id);
    return entry ? entry->german : nullptr;
}

// Same lookup as GermanText, returning the other column of the row found.
const char* EnglishText(Str id)
{
    const Entry* entry = Find(id);
    return entry ? entry->english : nullptr;
}

// Gives one id per row, in table order, so the whole set can be walked without knowing the enum's
// range; a duplicated id would appear once per row.
std::vector<Str> AllTexts()
{
    std::vector<Str> ids;
    for (const Entry& entry : kTexts)
        ids.push_back(entry.id);
    return ids;
}

} // namespace qm
