// The password dialog: the match rule, the field limit, refusals and cancelling.

#include "ui/PasswordDialog.h"
#include "ui/SecretBuffer.h"
#include "ui/TestRegistry.h"

#include <QLineEdit>
#include <QTest>

using namespace qm;

namespace {

// Collects each reported message instead of passing it on, so a test can count the refusals and
// check their text.
class RecordingPasswordDialog : public PasswordDialog {
public:
    using PasswordDialog::PasswordDialog;
    QStringList errors;

protected:
    void reportError(const QString& text) override { errors << text; }
};

class PasswordDialogTest : public QObject {
    Q_OBJECT

private slots:
    void acceptsOnlyIdenticalEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("repetition");
        QTest::addColumn<QByteArray>("password"); // empty with error set: refused
        QTest::addColumn<QString>("error");
        // Every refused row except the last expects this message; the last only needs its error to
        // mention the code page.
        const QString mismatch = QString::fromUtf8("Passwort stimmt nicht überein!");
        // Two empty fields are accepted: the buffer, preset to "untouched" in the test, ends up
        // empty, so acceptance replaces its earlier content.
        QTest::newRow("both empty") << QString() << QString() << QByteArray() << QString();
        QTest::newRow("equal") << "Geheim1"
                               << "Geheim1" << QByteArray("Geheim1") << QString();
        QTest::newRow("ASCII case differs") << "Geheim"
                                            << "geheim" << QByteArray() << mismatch;
        QTest::newRow("umlaut case differs")
            << QString::fromUtf8("Äpfel") << QString::fromUtf8("äpfel") << QByteArray() << mismatch;
        QTest::newRow("prefix") << "abc"
                                << "abcd" << QByteArray() << mismatch;
        // The literal is split because an e written directly after \xDF would be read as part of
        // one longer hex escape; the row expects the stored password in code-page bytes, not in
        // UTF-8.
        QTest::newRow("code page bytes") << QString::fromUtf8("Grüße€") << QString::fromUtf8("Grüße€")
                                         << QByteArray(
                                                "Gr\xFC\xDF"
                                                "e\x80")
                                         << QString();
        QTest::newRow("not in the code page")
            << QString::fromUtf8("Łódź") << QString::fromUtf8("Łódź") << QByteArray() << QStringLiteral("Windows-1252");
    }
    void acceptsOnlyIdenticalEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, repetition);
        QFETCH(QByteArray, password);
        QFETCH(QString, error);
        // Preset so that a refused entry can be shown to leave the buffer unchanged.
        SecretBuffer output;
        output.assign("untouched");
        RecordingPasswordDialog dialog(nullptr, QStringLiteral("Passwort eingabe:"), 255, output);
        dialog.show();
        dialog.entryField()->setText(entry);
        dialog.repetitionField()->setText(repetition);
        // Return in the repetition field submits both entries.
        QTest::keyClick(dialog.repetitionField(), Qt::Key_Return);
        if (error.isEmpty()) {
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(dialog.errors.isEmpty());
            QCOMPARE(QByteArray(output.view().data(), qsizetype(output.size())), password);
            // Both fields are cleared after either outcome, and after acceptance the entry field
            // keeps its limit of 255 and offers no undo that could bring the text back.
            QVERIFY(dialog.entryField()->text().isEmpty());
            QVERIFY(dialog.repetitionField()->text().isEmpty());
            QCOMPARE(dialog.entryField()->maxLength(), 255);
            QVERIFY(!dialog.entryField()->isUndoAvailable());
        } else {
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.errors.size(), 1);
            QVERIFY(dialog.errors[0].contains(error));
            QVERIFY(dialog.entryField()->text().isEmpty());
            QVERIFY(dialog.repetitionField()->text().isEmpty());
            // A refusal keeps the dialog open and puts the focus back on the first field for a
            // fresh attempt.
            QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(dialog.entryField()));
            QCOMPARE(output.view(), std::string_view("untouched"));
        }
    }

    // Typing 256 characters leaves 255 in the field because of its length limit, yet the buffer
    // receives only 254 of them, one fewer than the limit passed to the constructor.
    void takesAt255TypedCharactersAndUses254()
    {
        SecretBuffer output;
        RecordingPasswordDialog dialog(nullptr, QStringLiteral("Passwort eingabe:"), 255, output);
        dialog.show();
        const QString typed(256, QLatin1Char('k'));
        QTest::keyClicks(dialog.entryField(), typed);
        QTest::keyClicks(dialog.repetitionField(), typed);
        QCOMPARE(dialog.entryField()->text().size(), 255);
        QTest::keyClick(dialog.entryField(), Qt::Key_Enter);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(output.view(), std::string_view(std::string(254, 'k')));
    }

    void cancelLeavesTheBufferAlone()
    {
        SecretBuffer output;
        output.assign("vorher");
        RecordingPasswordDialog dialog(nullptr, QStringLiteral("Passwort eingabe:"), 255, output);
        dialog.show();
        dialog.entryField()->setText(QStringLiteral("neu"));
        dialog.repetitionField()->setText(QStringLiteral("neu"));
        // Escape rejects and hides the dialog even with two matching entries, and the buffer keeps
        // its earlier content.
        QTest::keyClick(dialog.entryField(), Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(output.view(), std::string_view("vorher"));
        // The prompt given to the constructor becomes the window title.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Passwort eingabe:"));
    }
};

} // namespace

QM_REGISTER_TEST(PasswordDialogTest);
#include "PasswordDialogTest.moc"
