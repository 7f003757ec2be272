// The password dialog leaves no copy of the password in the process's writable memory once the
// command that asked for it has ended: not in the fields' storage, their undo history, the
// conversion or the command's buffer.

#include "files/EditorCipher.h"
#include "ops/KeyHistory.h"
#include "ui/MemoryScan.h"
#include "ui/ModalAnswerer.h"
#include "ui/PasswordDialog.h"
#include "ui/SecretBuffer.h"
#include "ui/TestRegistry.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <fstream>

using namespace qm;

namespace {

constexpr std::uint8_t kMask = 0x5A;
constexpr std::size_t kLength = 17;

// The password exists in this program only masked; it is unmasked one character at a time as it
// is typed, the way keys arrive.
constexpr std::array<char16_t, kLength> Masked(const char16_t (&plain)[kLength + 1])
{
    std::array<char16_t, kLength> masked{};
    for (std::size_t i = 0; i < kLength; ++i)
        masked[i] = static_cast<char16_t>(plain[i] ^ kMask);
    return masked;
}
constexpr std::array<char16_t, kLength> kMaskedPassword = Masked(u"Gr\u00FC\u00DF-aus-K\u00F6ln\u20AC17!");

QChar PasswordChar(std::size_t i)
{
    return QChar(static_cast<char16_t>(kMaskedPassword[i] ^ kMask));
}

void TypeInto(QLineEdit* field, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(PasswordChar(i)));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(PasswordChar(i)));
        QApplication::sendEvent(field, &release);
    }
}

// The masked needles: the password as UTF-16 (how Qt holds it), in the code page (how the
// command holds it) and as UTF-8 (a conversion on the way).
std::vector<std::vector<std::uint8_t>> MaskedForms()
{
    std::vector<std::uint8_t> utf16, codePage, utf8;
    for (std::size_t i = 0; i < kLength; ++i) {
        const char16_t masked = kMaskedPassword[i];
        const auto c = static_cast<char16_t>(masked ^ kMask);
        utf16.push_back(static_cast<std::uint8_t>((c & 0xFF) ^ kMask));
        utf16.push_back(static_cast<std::uint8_t>((c >> 8) ^ kMask));
        codePage.push_back(static_cast<std::uint8_t>((c == 0x20AC ? 0x80 : c) ^ kMask));
        if (c < 0x80) {
            utf8.push_back(static_cast<std::uint8_t>(c ^ kMask));
        } else if (c < 0x800) {
            utf8.push_back(static_cast<std::uint8_t>((0xC0 | (c >> 6)) ^ kMask));
            utf8.push_back(static_cast<std::uint8_t>((0x80 | (c & 0x3F)) ^ kMask));
        } else {
            utf8.push_back(static_cast<std::uint8_t>((0xE0 | (c >> 12)) ^ kMask));
            utf8.push_back(static_cast<std::uint8_t>((0x80 | ((c >> 6) & 0x3F)) ^ kMask));
            utf8.push_back(static_cast<std::uint8_t>((0x80 | (c & 0x3F)) ^ kMask));
        }
    }
    return {utf16, codePage, utf8};
}

class PasswordMemoryTest : public QObject {
    Q_OBJECT

private slots:
    void noCopyLeftAfterTheCommand()
    {
        QTemporaryDir dir;
        const std::string keyPath = (dir.path() + "/k.pad").toStdString();
        {
            std::ofstream pad(keyPath, std::ios::binary);
            for (int i = 0; i < 4096; ++i)
                pad.put(static_cast<char>(i * 37));
        }
        KeyRecord key;
        key.path = keyPath;
        MeasureKey(key);

        const auto needles = MaskedForms();
        std::vector<std::vector<qmtest::MemoryHit>> found;
        found.reserve(needles.size());
        // A mistyped repetition first, then the password twice; every key goes through the
        // fields as typed keys do, with Backspace corrections.
        int rounds = 0;
        qmtest::ModalAnswerer<QMessageBox> mismatch([](QMessageBox* box) { box->accept(); });
        qmtest::ModalAnswerer<PasswordDialog> typist([&rounds](PasswordDialog* dialog) {
            TypeInto(dialog->entryField(), kLength);
            TypeInto(dialog->repetitionField(), kLength - 1);
            QTest::keyClick(dialog->repetitionField(), Qt::Key_Return);
            ++rounds;
            TypeInto(dialog->entryField(), kLength);
            TypeInto(dialog->repetitionField(), kLength);
            for (std::size_t i = 0; i < kLength; ++i)
                QTest::keyClick(dialog->repetitionField(), Qt::Key_Backspace);
            TypeInto(dialog->repetitionField(), kLength);
            QTest::keyClick(dialog->repetitionField(), Qt::Key_Return);
        });
        {
            // The command: the password dialog, then the encryption with the password.
            SecretBuffer password;
            QVERIFY(AskPassword(nullptr, password));
            QCOMPARE(password.size(), kLength);
            // The search finds the password while the command's buffer still holds it.
            QVERIFY(!qmtest::FindInWritableMemory(needles[1], kMask).empty());
            std::string cipherText;
            QVERIFY(
                EncryptTextBytes("Treffpunkt um zwölf", password.view(), qm::kBuiltInParameters, 0, key, cipherText));
        }
        // Searched at once, before later allocations could reuse, and so hide, freed memory.
        for (const auto& needle : needles)
            found.push_back(qmtest::FindInWritableMemory(needle, kMask));
        QCOMPARE(rounds, 1);
        QCOMPARE(mismatch.count(), 1);

        const char* forms[] = {"UTF-16", "Windows-1252", "UTF-8"};
        for (std::size_t f = 0; f < needles.size(); ++f) {
            const std::vector<qmtest::MemoryHit>& hits = found[f];
            for (const qmtest::MemoryHit& hit : hits)
                qWarning("%s copy at 0x%llx in %s", forms[f], static_cast<unsigned long long>(hit.address),
                         hit.mapping.c_str());
            QVERIFY2(hits.empty(), forms[f]);
        }
    }
};

} // namespace

QM_REGISTER_TEST(PasswordMemoryTest);
#include "PasswordMemoryTest.moc"
