#pragma once
// Qt's own texts (file dialogs, "already exists" questions, Yes and No) in German, to match the
// program's German user interface.

class QTranslator;

namespace qm {

// Loads Qt's German translations from the Qt installation and installs them in the running
// application; nothing (null) when they are not installed. The application owns the result.
QTranslator* InstallGermanQtTranslations();

} // namespace qm
