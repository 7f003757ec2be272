/*
 * Maps each AppText id to its German UTF-8 text; ReadOnlyKey and KeyPathUnusable each hold one %s
 * for the key path, to be filled by a printf-style formatter.
 */
#include "app/Messages.h"

namespace qm {

const char* AppString(AppText id)
{
    switch (id) {
    case AppText::ChooseKeyTitle:
        return "Schlüsseldatei definieren";
    case AppText::KeyShortage:
        // The embedded line breaks set where the message box breaks its lines.
        return "Zur Verschlüsselung stehen nicht genügend Schlüssel zur Verfügung!\n"
               "Bitte erweitern Sie den aktuellen Schlüssel oder generieren Sie\n"
               "neuen Schlüssel mit dem Schlüsselgenerator.";
    case AppText::Attention:
        return "Achtung!";
    case AppText::Ready:
        return "Bereit.";
    case AppText::KeyShortageStatus:
        return "Nicht genug Schlüssel zur Verschlüsselung vorhanden!";
    case AppText::ReadOnlyKey:
        return "Die Schlüsseldatei \"%s\" ist schreibgeschützt.\n"
               "Das Löschen von verbrauchten Schlüssel beim Ver- bzw. Entschlüsseln ist nicht möglich!";
    case AppText::NoKeyYet:
        return "Es ist noch kein Schlüssel vorhanden!\n"
               // One sentence without breaks: the message box wraps it to its own width.
               "Bitte erzeugen Sie zuerst einen Schlüssel mit dem Schlüsselgenerator "
               "(Kryptographie → Schlüssel Generator ..) oder wählen Sie eine Schlüsseldatei "
               "mit der Schaltfläche \"...\".";
    case AppText::KeyPathUnusable:
        return "Diese Datei kann nicht als Schlüssel verwendet werden:\n%s\n"
               "Der Pfad ist zu lang (höchstens 254 Bytes) oder enthält ein Anführungszeichen (\")\n"
               "oder einen Zeilenumbruch; so kann der Schlüsselverlauf ihn nicht speichern.";
    case AppText::NoKeyHint:
        return "Kein Schlüssel – Kryptographie → Schlüssel Generator ..";
    }
    // Reached only by a value that matches no enumerator, such as a cast integer; the caller then
    // gets an empty string, never a null pointer.
    return "";
}

} // namespace qm
