#include "app/Messages.h"

namespace qm {

const char* AppString(AppText id)
{
    switch (id) {
    case AppText::ChooseKeyTitle:
        return "Schlüsseldatei definieren";
    case AppText::KeyShortage:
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
    }
    return "";
}

} // namespace qm
