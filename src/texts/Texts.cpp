#include "texts/Texts.h"

namespace qm {

namespace {

struct Entry {
    Str id;
    const char* text; // UTF-8
};

constexpr Entry kTexts[] = {
    {Str::AboutMenuItem, "Inf&o über Vexo - Quillmark..."},
    {Str::MainTitle, "Vexo - Quill-Mark Ciphering System"},
    {Str::SaveTextTitle, "Text Datei speichern"},
    {Str::LoadTextTitle, "Text Datei laden"},
    {Str::DecryptFilesAscii6Title, "ASCII-6Bit Datei(en) entschlüsseln"},
    {Str::EncryptFilesAscii6Title, "ASCII-6Bit Datei(en) verschlüsseln"},
    {Str::DecryptFilesTitle, "Datei(en) entschlüsseln"},
    {Str::EncryptFilesTitle, "Datei(en) verschlüsseln"},
    {Str::DecodeAscii6Title, "ASCII 6-Bit Datei(en) dekodieren"},
    {Str::EncodeAscii6Title, "ASCII 6-Bit Datei(en) kodieren"},
    {Str::ChooseKeyTitle, "Schlüsseldatei definieren"},
    {Str::PasswordMismatch, "Passwort stimmt nicht überein!\nBitte geben Sie erneut identische Passwörter ein."},
    {Str::PasswordErrorCaption, "Passwort Fehler!"},
    {Str::PasswordPrompt, "Passwort eingabe:"},
    {Str::ImportFilesTitle, "Dateien importieren"},
    {Str::KeySourcesMissing, "Quelldaten für Schlüsseldatei fehlen!"},
    {Str::ErrorCaption, "Fehler!"},
    {Str::KeyNotCreated, "Schlüsseldatei konnte nicht erstellt werden!"},
    {Str::CreateKeyTitle, "Schlüsseldatei erstellen"},
    {Str::KeyNotProcessed, "Schlüsseldatei konnte nicht bearbeitet werden!"},
    {Str::MixKeyTitle, "Schlüsseldatei mischen"},
    {Str::NormalizeKeyTitle, "Schlüsseldatei normalisieren"},
    {Str::DataStatisticsTitle, "Statistik über Daten"},
    {Str::HistogramStatisticsTitle, "Statistik über Histogramm"},
    {Str::TextTooLong, "Text zu lang! Text wird abgeschnitten!"},
    {Str::SaveFailed, "Fehler beim Speichern!"},
    {Str::LoadFailed, "Fehler beim Laden!"},
    {Str::DeleteSourcesQuestion, "Nach der Operation Quelldateien wirklich löschen?"},
    {Str::DeleteCaption, "Löschen"},
    {Str::KeyShortage,
     "Zur Verschlüsselung stehen nicht genügend Schlüssel zur Verfügung!\nBitte erweitern Sie den "
     "aktuellen Schlüssel oder generieren Sie\nneuen Schlüssel mit dem Schlüsselgenerator."},
    {Str::AttentionCaption, "Achtung!"},
    {Str::Ready, "Bereit."},
    {Str::OperationFailed, "Operation war wegen Fehler nicht erfolgreich!"},
    {Str::TextTruncated, "Text wurde wegen Überlauf abgeschnitten!"},
    {Str::KeyShortageStatus, "Nicht genug Schlüssel zur Verschlüsselung vorhanden!"},
    {Str::EncryptingFilesTitle, "Verschlüssele Datei(en)"},
    {Str::EncryptingFile, "\nVerschlüssele Datei:\n\n%s"},
    {Str::OperationCancelled, "Operation abgebrochen."},
    {Str::DecryptingFilesTitle, "Entschlüssele Datei(en)"},
    {Str::DecryptingFile, "\nEntschlüssele Datei:\n\n%s"},
    {Str::ContinueAfterError, "Fehler bei der Operation aufgetreten!\nDatei: %s\nMöchten Sie fortfahren?"},
    {Str::ReadOnlyKey,
     "Die Schlüsseldatei \"%s\" ist schreibgeschützt.\nDas Löschen von verbrauchten Schlüssel beim "
     "Ver- bzw. Entschlüsseln ist nicht möglich!"},
    {Str::CipherFilesDescription, "Verschlüsselte Dateien"},
    {Str::Ascii6FilesDescription, "ASCII 6-Bit Dateien"},
    {Str::SelfTestTitle, "Test: verschlüsseln/entschlüsseln/überprüfen"},
    {Str::TestingFile, "\nTeste Datei:\n\n%s"},
    {Str::TestFailedForFile, "Testfehler bei der Datei:\n%s"},
    {Str::TestResultCaption, "Test-Ergebnis"},
    {Str::TestPassed, "Test war erfolgreich."},
    {Str::EditorCipherTooLong,
     "Der Text ist zu lang, um im Editor verschlüsselt zu werden!\nDer verschlüsselte Text passt "
     "nicht mehr in den Editor.\nBitte verschlüsseln Sie lange Texte als Datei (Menü "
     "\"Kryptographie\", \"Datei(en) verschlüsseln ..\")."},
    {Str::TextNotRepresentable,
     "Der Text enthält das Zeichen \"%s\", das im Zeichensatz Windows-1252 nicht darstellbar "
     "ist!\nBitte entfernen oder ersetzen Sie dieses Zeichen."},
    {Str::PasswordNotRepresentable,
     "Das Passwort enthält ein Zeichen, das im Zeichensatz Windows-1252 nicht darstellbar ist!\n"
     "Bitte verwenden Sie nur Zeichen dieses Zeichensatzes."},
    {Str::SettingsNotSaved,
     "Die Einstellungen und der Schlüsselverbrauch konnten nicht in\n\"%s\"\ngespeichert werden!\n"
     "Ohne gespeicherten Verbrauch könnte derselbe Schlüssel erneut verwendet werden."},
    {Str::KeyPathTooLong, "Der Pfad der Schlüsseldatei ist zu lang!\nEr darf höchstens %s Bytes lang sein."},
    {Str::RandomCountTooLarge,
     "Die Anzahl Bytes ist zu groß!\nEine Zufallszahlenquelle kann höchstens 2147483647 Bytes liefern."},
    {Str::KeyPositionNotSaved,
     "Die Schlüsselposition konnte nicht in\n\"%s\"\ngespeichert werden!\n"
     "Ohne gespeicherte Position wird nichts verschlüsselt, damit kein Schlüssel doppelt verwendet wird."},
    {Str::KeyPositionLockBusy,
     "Ein anderes Quillmark-Programm reserviert gerade Schlüssel.\n"
     "Es wurde nichts verschlüsselt. Bitte versuchen Sie es gleich noch einmal."},
    {Str::KeyPositionRecordDamaged,
     "Die Datei der Schlüsselpositionen\n\"%s\"\nist nicht lesbar oder beschädigt!\n"
     "Ohne sie wird nichts verschlüsselt, damit kein Schlüssel doppelt verwendet wird."},
    {Str::KeyPositionFolderUntrusted,
     "Der Ordner der Schlüsselpositionen\n\"%s\"\ngehört nicht Ihnen oder ist für andere beschreibbar!\n"
     "Seinem Inhalt wird nicht vertraut; es wird nichts ver- oder entschlüsselt."},
    {Str::PadReused,
     "Diese Nachricht verwendet Schlüssel, mit dem Sie selbst schon verschlüsselt haben (Positionen %s).\n"
     "Derselbe Schlüssel wurde zweimal verwendet: Beide Nachrichten können von anderen gelesen werden."},
    {Str::WarningCaption, "Warnung"},
    {Str::AuthMismatch,
     "Falsches Passwort oder veränderte Daten!\nDatei: %s\nDie Echtheitsprüfung stimmt nicht; was von beiden "
     "vorliegt, lässt sich nicht unterscheiden.\nEs wurde nichts geschrieben; die verschlüsselte Datei und "
     "der Schlüssel bleiben unverändert."},
    {Str::SummaryVerified, "Echtheit von %s geprüft."},
    {Str::SummaryAllVerified, "Echtheit geprüft."},
    {Str::AuthVerifiedText, "Bereit. Echtheit geprüft: Text unverändert."},
    {Str::AuthMismatchText,
     "Falsches Passwort oder veränderter Text!\nDie Echtheitsprüfung stimmt nicht; was von beiden vorliegt, "
     "lässt sich nicht unterscheiden.\nDer Text und der Schlüssel bleiben unverändert."},
    {Str::PadNotErased,
     "Die Datei\n%s\nwurde entschlüsselt und ist unverändert, aber ihr Schlüssel konnte nicht überschrieben "
     "werden:\nDer Schlüssel kann sie noch einmal entschlüsseln. Die verschlüsselte Datei wurde nicht gelöscht."},
    {Str::SummaryNoFile, "Keine Datei geschrieben."},
    {Str::AllFilesDescription, "Alle Dateien"},
    {Str::SelfTestFileDialogTitle, "Test: Datei(en) verschlüsseln/entschlüsseln/überprüfen"},
    {Str::SummaryOneFile, "1 Datei geschrieben in %s."},
    {Str::SummaryFiles, "%s Dateien geschrieben in %s."},
    {Str::SummarySeveralFolders, "mehreren Ordnern"},
    {Str::SummaryStoppedPad, "%s: %s Schlüssel verbraucht."},
    {Str::SummaryStopped, "%s: nichts davon geschrieben."},
    {Str::KeyInUseReplaceQuestion,
     "Die Datei\n\"%s\"\nist ein benutzter Schlüssel!\nWird sie durch einen neuen Schlüssel ersetzt, "
     "können die damit verschlüsselten Dateien und Texte nicht mehr entschlüsselt werden.\n"
     "Trotzdem ersetzen?"},
    {Str::KeyHalfWhole, "Ganzen Schlüssel zum Verschlüsseln verwenden"},
    {Str::KeyHalfFirst, "Nur erste Hälfte verschlüsseln (Austausch mit einer Person)"},
    {Str::KeyHalfSecond, "Nur zweite Hälfte verschlüsseln (Austausch mit einer Person)"},
    {Str::KeyHalfInUse,
     "Diese Hälfte des Schlüssels ist schon benutzt.\n"
     "Eine Hälfte kann nur gewählt werden, solange nichts von ihr verwendet wurde."},
    {Str::InputGrew,
     "Die Datei ist gewachsen, nachdem Schlüssel für sie reserviert wurde (%s Bytes).\n"
     "Es wurde nichts von ihr gespeichert. Bitte versuchen Sie es noch einmal."},
    {Str::EncodingFile, "\nKodiere Datei:\n\n%s"},
    {Str::DecodingFile, "\nDekodiere Datei:\n\n%s"},
    {Str::GivenFilesEncryptQuestion,
     "Wie sollen diese Datei(en) verschlüsselt werden?\n\nBinär: Ergebnis mit der Endung %s\n"
     "ASCII-6 Bit: Ergebnis als Text"},
    {Str::GivenFilesBinaryButton, "&Binär"},
    {Str::GivenFilesAscii6Button, "&ASCII-6 Bit"},
    {Str::CancelButton, "Abbrechen"},
    {Str::PadStartBeyondLimit,
     "Die Schlüsselposition %s liegt bei 2 GiB oder darüber!\nSchlüssel sind nur bis 2 GiB verwendbar. "
     "Bitte verwenden Sie einen neuen Schlüssel."},
    {Str::PadEnded,
     "Der Schlüssel reicht für diese Daten nicht aus: er endet bei Position %s!\nAm Anfang des Schlüssels "
     "weiterzulesen hieße, verbrauchten Schlüssel ein zweites Mal zu verwenden."},
    {Str::PadShrank,
     "Die Schlüsseldatei endet bei %s Bytes, vor ihrer Position!\nSie wurde gekürzt oder ersetzt; die "
     "Verschlüsselung wurde abgebrochen."},
    {Str::PadSpent,
     "Der Schlüssel ist ab Position %s verbraucht (eine Folge von 0xFF-Bytes)!\nVerbrauchter "
     "Schlüssel wird nie verwendet; die Verschlüsselung wurde abgebrochen.\n"
     "Die Schlüsselprüfung zeigt, wie viel des Schlüssels verbraucht ist."},
    {Str::KeyPartlyUsed,
     "Der Schlüssel ist teilweise verbraucht (Position %s)!\nMischen oder Normalisieren würde verbrauchte "
     "Bytes in den unverbrauchten Teil verschieben."},
    {Str::SourceIsTheKey,
     "Die Quelle \"%s\" ist die Schlüsseldatei selbst!\nEin Schlüssel kann nicht aus sich selbst "
     "erzeugt werden."},
    {Str::NotRegularFileSource,
     "Eine Quelle ist keine gewöhnliche Datei (z. B. ein Gerät wie /dev/urandom oder eine Pipe) und "
     "liefert keine eigenen Bytes!\nFür Zufallsdaten des Systems verwenden Sie \"Systemzufall "
     "hinzufügen...\".\nDie Schlüsseldatei enthält nur die Bytes der Quellen davor."},
    {Str::SystemRandomFailed,
     "Der Systemzufall (getrandom) ist nicht verfügbar!\nEs wird keine schwächere Quelle an seiner "
     "Stelle verwendet.\nDie Schlüsseldatei enthält nur die Bytes der Quellen davor."},
    {Str::SystemRandomTitle, "Systemzufall"},
    {Str::KeyCheckCaption, "Schlüsselprüfung"},
    {Str::KeyCheckHeading, "Prüfung von %lld Bytes ab Position %lld:"},
    {Str::KeyCheckEntropy, "Entropie (Bit pro Byte)"},
    {Str::KeyCheckChiSquare, "Chi-Quadrat (p)"},
    {Str::KeyCheckMean, "Arithmetisches Mittel"},
    {Str::KeyCheckPi, "Monte-Carlo-Pi (Fehler)"},
    {Str::KeyCheckSerialCorrelation, "Serielle Korrelation"},
    {Str::KeyCheckFips, "FIPS 140-2 (fehlerhafte Blöcke)"},
    {Str::KeyCheckRepeats, "Wiederholte 32-Byte-Blöcke"},
    {Str::KeyCheckOwnGenerator, "Eigener Generator rnd: (Stichproben)"},
    {Str::KeyCheckFfRuns, "Längste Folge von 0xFF-Bytes"},
    {Str::GradeGood, "gut"},
    {Str::GradeSuspect, "verdächtig"},
    {Str::GradeBad, "schlecht"},
    {Str::GradeTooShort, "zu kurz"},
    {Str::KeyCheckVerdict, "Urteil: "},
    {Str::KeyCheckDisclaimer,
     "Statistik kann zeigen, dass ein Schlüssel schlecht ist, aber nie beweisen, dass er geheim ist."},
    {Str::KeyCheckProgressTitle, "Schlüssel prüfen"},
    {Str::KeyCheckProgressText, "\nSchlüssel wird geprüft:\n\n%s"},
    {Str::NoSystemRandomQuestion,
     "Der Schlüssel enthält keine Zufallsdaten des Systems und kann vorhersagbar sein!\n"
     "Trotzdem erstellen?"},
    {Str::SettingsFileOtherOwner,
     "Die Einstellungsdatei\n\"%s\"\ngehört einem anderen Benutzer!\nSie wird nicht verwendet, "
     "das Programm wird beendet."},
    {Str::SettingsFileWritableByOthers,
     "Die Einstellungsdatei\n\"%s\"\nkann von anderen Benutzern geändert werden!\nSie wird nicht "
     "verwendet, das Programm wird beendet.\nBitte entziehen Sie Gruppe und anderen das Schreibrecht "
     "(chmod go-w)."},
    {Str::NamingSettingHasSeparator,
     "Die Einstellung %s enthält ein Pfad-Trennzeichen (/ oder \\)!\nDateipräfix und Dateiendungen "
     "dürfen nur den Dateinamen ändern, nicht den Ordner.\nBitte korrigieren Sie die Einstellungen."},
    {Str::NamingFieldHasSeparator,
     "Dateipräfix und Dateiendungen dürfen kein Pfad-Trennzeichen (/ oder \\) enthalten!\nSie ändern "
     "nur den Namen der Ausgabedatei, die immer neben der Eingabedatei liegt."},
    {Str::UnkeptTextQuestion,
     "Der Text im Editor wurde seit dem Laden, Speichern oder der letzten Ver- oder Entschlüsselung "
     "geändert und ist nicht gespeichert.\nTrotzdem beenden und den Text verwerfen?"},
    {Str::MultiplierInvalid,
     "Der Multiplikand muss eine Zahl von 1 bis 4294967295 sein!\n"
     "Mit 0 wäre jeder Pseudo-Zufallsschlüssel nur aus Nullbytes."},
    {Str::AddendInvalid, "Der Summand muss eine Zahl von 0 bis 4294967295 sein!"},
    {Str::ShortPeriodQuestion,
     "Mit diesen Werten durchläuft der Zufallszahlengenerator nicht alle 2^31 Zustände: dazu muss "
     "der Multiplikand bei Division durch 4 den Rest 1 lassen und der Summand ungerade sein.\n"
     "Pseudo-Zufallsschlüssel und die Verschlüsselung würden schwächer.\n"
     "Der Generator-Test (quillmark-cli generator-test) zeigt, ob jeder Wert erreicht wird.\n\n"
     "Werte trotzdem übernehmen?"},
    {Str::KeyNameUnstorable,
     "Der Dateiname enthält ein Anführungszeichen (\") oder einen Zeilenumbruch!\n"
     "Einen solchen Namen kann der Schlüsselverlauf nicht speichern; bitte wählen Sie einen anderen."},
    {Str::KeyCreated, "Schlüsseldatei erstellt: %s"},
    {Str::KeyExtended, "Zum Schlüssel hinzugefügt, Größe jetzt: %s"},
    {Str::KeyMixed, "Schlüsseldatei gemischt."},
    {Str::KeyNormalized, "Schlüsseldatei normalisiert."},
    {Str::NoKeyCreated,
     "Es wurde keine Schlüsseldatei erstellt.\nDazu auf der zweiten Seite Quellen hinzufügen und "
     "\"Neu erstellen\" oder \"Zum Schlüssel hinzufügen\" wählen."},
    {Str::DiscardSourcesQuestion,
     "Aus den Quellen in der Liste wurde noch kein Schlüssel erstellt.\n"
     "Schlüsselgenerator trotzdem schließen?"},
    {Str::SourceTwiceQuestion,
     "Diese Quelle steht bereits in der Liste:\n%s\n"
     "Dieselben Daten zweimal machen den Schlüssel nicht sicherer, nur länger.\n"
     "Trotzdem hinzufügen?"},
    {Str::NotRegularFile,
     "Keine gewöhnliche Datei (Ordner, Gerät, Pipe oder Socket), nicht bearbeitet!\nDatei: %s\n"
     "Möchten Sie fortfahren?"},
    {Str::SourceIsLink,
     "Die Quelldatei ist eine symbolische Verknüpfung und wurde nicht gelöscht!\nDatei: %s\n"
     "Überschreiben träfe die Datei, auf die sie zeigt, und ließe diese doch stehen."},
    {Str::SourceHardLinked,
     "Die Quelldatei hat weitere Namen (harte Verknüpfungen) und wurde nicht gelöscht!\nDatei: %s\n"
     "Überschreiben würde den Inhalt auch unter den anderen Namen zerstören."},
    {Str::ImplausibleKeyOffset,
     "Falsches Passwort oder falscher Schlüssel?\nDatei: %s\nDer Kopf der Datei verweist hinter das Ende "
     "des Schlüssels, oder die Daten reichen darüber hinaus.\nDas kann auch ein Absender sein, dessen "
     "Schlüssel zu Ende war und der am Anfang weitermachte (und so Schlüssel doppelt verwendete).\n"
     "Trotzdem entschlüsseln? Die verschlüsselte Datei wird dann nicht gelöscht und "
     "kein Schlüssel verbraucht."},
    {Str::ImplausibleTextKeyOffset,
     "Falsches Passwort oder falscher Schlüssel?\nDer Kopf des Textes verweist hinter das Ende des "
     "Schlüssels, oder der Text reicht darüber hinaus.\nDas kann auch ein Absender sein, dessen Schlüssel "
     "zu Ende war und der am Anfang weitermachte (und so Schlüssel doppelt verwendete).\n"
     "Trotzdem entschlüsseln? Dabei wird kein Schlüssel verbraucht."},
    {Str::UnsentCipherQuestion,
     "Der verschlüsselte Text wurde weder gespeichert noch in die Zwischenablage kopiert.\n"
     "Der Klartext ist nicht mehr da und der Schlüssel dafür ist verbraucht: beim Beenden ist die "
     "Nachricht verloren.\nTrotzdem beenden?"},
    {Str::HelpMenuItem, "&Hilfe"},
    {Str::HelpTitle, "Hilfe zu Quillmark"},
    {Str::NoKeyShortHint, "Kein Schlüssel – Menü Kryptographie"},
    {Str::CloseButton, "&Schließen"},
    {Str::AboutLicence,
     "Lizenz: GPL-3.0-or-later. Dieses Programm ist freie Software: Sie dürfen es unter den "
     "Bedingungen der GNU General Public License, Version 3 oder (nach Ihrer Wahl) jeder späteren "
     "Version, weitergeben und verändern."},
    {Str::AboutWarranty,
     "Es wird ohne jede Gewährleistung bereitgestellt, auch ohne die Gewährleistung der "
     "Marktreife oder der Eignung für einen bestimmten Zweck. Den Lizenztext finden Sie in der "
     "Datei LICENSE und unter https://www.gnu.org/licenses/gpl-3.0.html."},
    {Str::AccEditorName, "Editor"},
    {Str::AccEditorDescription,
     "Der Text zum Ver- oder Entschlüsseln. Verschlüsselter Text steht in Zeilen zu 40 Zeichen."},
    {Str::AccEncryptDescription,
     "Verschlüsselt den ganzen Text im Editor mit dem aktuellen Schlüssel und einem Passwort."},
    {Str::AccDecryptDescription,
     "Entschlüsselt den verschlüsselten Text im Editor mit dem aktuellen Schlüssel und dem Passwort."},
    {Str::AccExitDescription, "Beendet das Programm."},
    {Str::AccKeyBoxName, "Schlüssel"},
    {Str::AccKeyBoxDescription,
     "Der aktuelle Schlüssel und die zuletzt benutzten: Pfad, Position / Größe, verbrauchter Anteil."},
    {Str::AccBrowseName, "Schlüsseldatei wählen"},
    {Str::AccBrowseDescription, "Wählt eine Schlüsseldatei (.pad) als aktuellen Schlüssel."},
    {Str::AccStatusDescription, "Statuszeile"},
    {Str::AccPasswordName, "Passwort"},
    {Str::AccPasswordDescription, "Das Passwort; die Zeichen werden nicht angezeigt."},
    {Str::AccRepetitionName, "Passwort wiederholen"},
    {Str::AccRepetitionDescription, "Dasselbe Passwort noch einmal, zur Kontrolle. Eingabe bestätigt."},
    {Str::AccKeyFileBrowseDescription, "Wählt Namen und Ordner der Schlüsseldatei, die erstellt oder erweitert wird."},
    {Str::AccSourceListName, "Quelldaten"},
    {Str::AccSourceListDescription,
     "Die Quellen, aus denen der Schlüssel zusammengesetzt wird, in dieser Reihenfolge. Entf entfernt eine Quelle."},
    {Str::AccProposeSeedName, "Startwert vorschlagen"},
    {Str::AccProposeSeedDescription, "Setzt einen neuen Startwert für den Zufallszahlengenerator aus der Uhrzeit ein."},
    {Str::AccProgressBarName, "Fortschritt"},
    {Str::AccCancelDescription, "Bricht die laufende Operation ab."},
    {Str::AccCreateDescription,
     "Erstellt die Schlüsseldatei neu aus den Quellen der Liste; eine vorhandene Datei wird ersetzt."},
    {Str::AccExtendDescription, "Hängt die Quellen der Liste an die vorhandene Schlüsseldatei an."},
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
     "<h2>Einen Schlüssel mit einer Person teilen</h2>"
     "<p>Geben Sie der anderen Person eine Kopie der Schlüsseldatei auf sicherem Weg, am besten "
     "persönlich. Damit Sie beide nie dieselben Schlüsselbytes verwenden, verschlüsselt jede "
     "Seite nur in ihrer Hälfte des Schlüssels; die Hälfte wählen Sie im Kontextmenü des Felds "
     "<i>Schlüssel</i> (rechte Maustaste). Entschlüsseln geht mit dem ganzen Schlüssel.</p>"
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
     "</ul>"},
    {Str::NoKeyYet,
     "Es ist noch kein Schlüssel vorhanden!\n"
     // One sentence without breaks: the message box wraps it to its own width.
     "Bitte erzeugen Sie zuerst einen Schlüssel mit dem Schlüsselgenerator "
     "(Kryptographie → Schlüssel Generator ..) oder wählen Sie eine Schlüsseldatei "
     "mit der Schaltfläche \"...\"."},
    {Str::NoKeyHint, "Kein Schlüssel – Kryptographie → Schlüssel Generator .."},
    {Str::KeyPathUnusable,
     "Diese Datei kann nicht als Schlüssel verwendet werden:\n%s\n"
     "Der Pfad ist zu lang (höchstens 254 Bytes) oder enthält ein Anführungszeichen (\")\n"
     "oder einen Zeilenumbruch; so kann der Schlüsselverlauf ihn nicht speichern."},
    {Str::PadErased,
     "Der Schlüssel für diese Nachricht wurde schon benutzt und gelöscht (Bytes %s).\n"
     "Sie wurde hier schon entschlüsselt; nichts wurde gelesen oder geschrieben."},
    {Str::KeyHalfFixed,
     "Dieser Schlüssel ist in Hälften geteilt (Mitte / Größe in Bytes: %s) und kann nicht verlängert werden:\n"
     "die Mitte ist mit der anderen Seite abgesprochen. Verwenden Sie einen neuen Schlüssel."},
    {Str::KeyBoxFirstHalf, " – erste Hälfte bis %s"},
    {Str::KeyBoxSecondHalf, " – zweite Hälfte ab %s"},
    {Str::DecryptionCutToKey,
     "Die Daten sind länger als der Schlüssel und können keine Nachricht sein; als gelesen vermerkt ist der "
     "ganze Schlüssel (%s Bytes), einmal."},
    {Str::RemoveSelection, "Auswahl en&tfernen"},
    {Str::UseNewKeyQuestion, "Den neuen Schlüssel jetzt verwenden?"},
    {Str::NewKeyNamed, "Neuer Schlüssel: %s"},
    {Str::CurrentKeyNamed, "Aktueller Schlüssel: %s"},
    {Str::KeyShareButton, "&Kopie für eine zweite Person..."},
    {Str::KeyShareExplanation, "Schlüssel zu zweit: geprüfte Kopie mit Markierung für die zweite Hälfte."},
    {Str::KeyShareFolderTitle, "Ordner für die Kopie des Schlüssels wählen"},
    {Str::KeyShared,
     "Die Kopie %s ist geschrieben und Byte für Byte geprüft, mit ihrer Markierung daneben.\n"
     "Dieser Schlüssel verschlüsselt ab jetzt in der ersten Hälfte, die Kopie in der zweiten."},
    {Str::KeyShareUsed,
     "Dieser Schlüssel wurde schon benutzt: seine Hälften könnten verbrauchten Schlüssel enthalten.\n"
     "Bitte geben Sie einen neuen Schlüssel weiter."},
    {Str::KeyShareTargetExists, "%s gibt es schon; es wurde nichts geschrieben."},
    {Str::KeyShareFailed, "%s konnte nicht geschrieben oder nicht bestätigt werden; die Kopie wurde wieder entfernt."},
    {Str::KeyHalfFromMarkFirst,
     "Dies ist ein Schlüssel zu zweit: wie seine Markierung sagt, verschlüsselt diese Seite in der ersten Hälfte."},
    {Str::KeyHalfFromMarkSecond,
     "Dies ist ein Schlüssel zu zweit: wie seine Markierung sagt, verschlüsselt diese Seite in der zweiten Hälfte."},
    {Str::KeyMarkMismatch,
     "Die Markierung %s passt nicht zu diesem Schlüssel (Größe, Mitte oder Fingerabdruck weichen ab, "
     "oder sie wurde verändert). Es wurde keine Hälfte übernommen.\n"
     "Vergleichen Sie den Fingerabdruck mit der anderen Person."},
    {Str::FingerprintLine, "Fingerabdruck: %s"},
    {Str::KeyDestroyMenu, "Schlüssel &vernichten..."},
    {Str::KeyDestroyQuestion,
     "Den Schlüssel %s überschreiben und löschen?\n"
     "Mit ihm verschlüsselte Nachrichten lassen sich danach nie mehr entschlüsseln."},
    {Str::KeyDestroyed, "Der Schlüssel %s wurde überschrieben und gelöscht."},
    {Str::KeyDestroyNotOwn, "%s ist keine gewöhnliche Datei Ihres Benutzers und wurde nicht angetastet."},
    {Str::KeyDestroyFailed, "Der Schlüssel %s konnte nicht überschrieben und gelöscht werden."},
    {Str::KeyDestroyCaption, "Schlüssel vernichten"},
    {Str::KeyShareCaption, "Schlüssel zu zweit"},
};

} // namespace

const char* GermanText(Str id)
{
    for (const Entry& entry : kTexts) {
        if (entry.id == id)
            return entry.text;
    }
    return nullptr;
}

} // namespace qm
