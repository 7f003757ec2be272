// What a screen reader meets: every control that the keyboard reaches, and every progress bar,
// in every window of the program has an accessible name; the controls whose label does not say
// what they do have a description as well.

#include "app/Settings.h"
#include "ops/KeyHistory.h"
#include "ops/KeySession.h"
#include "ui/CommandIds.h"
#include "ui/KeyWizard.h"
#include "ui/MixDialog.h"
#include "ui/NormalizeDialog.h"
#include "ui/PasswordDialog.h"
#include "ui/ProgressWindow.h"
#include "ui/ScriptedKeyWizardUi.h"
#include "ui/SecretBuffer.h"
#include "ui/SettingsDialog.h"
#include "ui/TestRegistry.h"
#include "ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

using namespace qm;

namespace {

// Roles a person acts on or reads a state from.
bool IsControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::SpinBox:
    case QAccessible::ProgressBar:
    case QAccessible::Slider:
    case QAccessible::PageTab:
        return true;
    default:
        return false;
    }
}

struct Found {
    QStringList unnamed;                     // controls without a name, as "role class objectName"
    QStringList named;                       // "name | description" of every control, for the messages
    std::map<QString, QString> descriptions; // by name
};

// Walks the accessible tree below iface; a control counts when it is shown and the keyboard
// can reach it, or when it is a progress bar (read, never focused).
void Walk(QAccessibleInterface* iface, Found& found, int depth = 0)
{
    if (!iface || depth > 40)
        return;
    auto* widget = qobject_cast<QWidget*>(iface->object());
    const QAccessible::Role role = iface->role();
    const bool shown = widget && widget->isVisible();
    const bool reachable = widget && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled();
    if (shown && IsControlRole(role) && (reachable || role == QAccessible::ProgressBar)) {
        // On Linux Qt gives a combo box's current line as its name; AT-SPI reads the box's own
        // name from the label that it is "labelled by".
        QString name = iface->text(QAccessible::Name).trimmed();
        if (role == QAccessible::ComboBox) {
            name.clear();
            for (const auto& [label, relation] : iface->relations(QAccessible::Label))
                name = label->text(QAccessible::Name).trimmed();
            if (name.isEmpty())
                name = widget->accessibleName();
        }
        const QString description = iface->text(QAccessible::Description).trimmed();
        if (name.isEmpty())
            found.unnamed << QStringLiteral("%1 %2 '%3'")
                                 .arg(int(role))
                                 .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
        else
            found.named << name + QStringLiteral(" | ") + description;
        found.descriptions[name] = description;
    }
    for (int i = 0; i < iface->childCount(); ++i)
        Walk(iface->child(i), found, depth + 1);
}

Found WalkWindow(QWidget* window)
{
    Found found;
    Walk(QAccessible::queryAccessibleInterface(window), found);
    return found;
}

class AccessibilityTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Settings m_settings;

    std::string iniPath() const { return (m_dir.path() + "/quillmark.INI").toStdString(); }

    static void expectAllNamed(QWidget* window, const char* what, int atLeast)
    {
        QVERIFY(window->isVisible());
        const Found found = WalkWindow(window);
        QVERIFY2(found.unnamed.isEmpty(), qPrintable(QStringLiteral("%1: controls without a name: %2")
                                                         .arg(QString::fromUtf8(what), found.unnamed.join(", "))));
        // The walk must see the window's controls at all: a tree cut short would pass empty.
        QVERIFY2(found.named.size() >= atLeast, qPrintable(QStringLiteral("%1: only %2 controls seen: %3")
                                                               .arg(QString::fromUtf8(what))
                                                               .arg(found.named.size())
                                                               .arg(found.named.join(", "))));
    }

private slots:
    void initTestCase()
    {
        // Without an active accessibility client Qt still builds the interfaces on request.
        QAccessible::setActive(true);
    }

    void init()
    {
        m_settings = DefaultSettings();
        QVERIFY(qmtest::WriteAll(m_dir.path() + "/key.pad", std::string(4096, '\x5a')));
    }

    void mainWindowNamesEveryControl_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::newRow("first start, no key") << false;
        QTest::newRow("with a key") << true;
    }
    void mainWindowNamesEveryControl()
    {
        QFETCH(bool, withKey);
        if (withKey)
            QVERIFY(UseKeyFile(m_settings, (m_dir.path() + "/key.pad").toStdString()));
        qmtest::ScriptedMainDialog window(m_settings, iniPath());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Editor, the three buttons, the key box and "..."
        expectAllNamed(&window, "main window", 6);

        // The key box is named by what it is, not by the key line it shows (which is its value),
        // and the buttons whose label is a word or a sign say what they act on.
        const Found found = WalkWindow(&window);
        for (const char* name : {"Verschlüsseln", "Entschlüsseln", "Schlüsseldatei wählen", "Schlüssel:"})
            QVERIFY2(found.descriptions.count(QString::fromUtf8(name)) &&
                         !found.descriptions.at(QString::fromUtf8(name)).isEmpty(),
                     name);
    }

    void wizardPagesNameEveryControl()
    {
        qmtest::ScriptedKeyWizardUi ui;
        KeySession session(m_settings, {});
        KeyWizard wizard(session, ui, nullptr);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        expectAllNamed(&wizard, "wizard, page 1", 2); // "Durchsuchen", "Abbrechen"; "Weiter" waits for a name
        wizard.setKeyPath((m_dir.path() + "/neu.pad").toStdString());
        wizard.next();
        QCOMPARE(wizard.currentId(), int(KeyWizard::SourcesPageId));
        expectAllNamed(&wizard, "wizard, page 2", 7);
        wizard.next();
        QCOMPARE(wizard.currentId(), int(KeyWizard::RefinePageId));
        expectAllNamed(&wizard, "wizard, page 3", 6);
    }

    void dialogsNameEveryControl_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("atLeast");
        QTest::newRow("Einstellungen") << QStringLiteral("settings") << 10;
        QTest::newRow("Passwort") << QStringLiteral("password") << 2;
        QTest::newRow("Mischen") << QStringLiteral("mix") << 4;
        QTest::newRow("Normalisieren") << QStringLiteral("normalize") << 3;
        QTest::newRow("Fortschritt") << QStringLiteral("progress") << 1;
    }
    void dialogsNameEveryControl()
    {
        QFETCH(QString, dialog);
        QFETCH(int, atLeast);
        SecretBuffer password;
        std::unique_ptr<QWidget> window;
        if (dialog == "settings")
            window = std::make_unique<SettingsDialog>(m_settings, nullptr);
        else if (dialog == "password")
            window = std::make_unique<PasswordDialog>(nullptr, QStringLiteral("Passwort eingabe:"), 255, password);
        else if (dialog == "mix")
            window = std::make_unique<MixDialog>(m_settings, nullptr);
        else if (dialog == "normalize")
            window = std::make_unique<NormalizeDialog>(m_settings, nullptr);
        else
            window = std::make_unique<ProgressWindow>(nullptr, false, QStringLiteral("Datei(en) verschlüsseln"),
                                                      QStringLiteral("a.txt"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        expectAllNamed(window.get(), qPrintable(dialog), atLeast);
    }
};

} // namespace

QM_REGISTER_TEST(AccessibilityTest);
#include "AccessibilityTest.moc"
