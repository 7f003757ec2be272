#pragma once
// Asks for a password twice, masked, and hands the first entry to the caller.

#include <QDialog>

class QLineEdit;

namespace qm {

class SecretBuffer;

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    // output receives the password (Windows-1252 bytes) only when the dialog is accepted.
    PasswordDialog(QWidget* parent, const QString& prompt, int maxLength, SecretBuffer& output);
    // Leaves nothing of what was typed, whichever way the dialog ends.
    ~PasswordDialog() override;

    QLineEdit* entryField() const { return m_entry; }
    QLineEdit* repetitionField() const { return m_repetition; }

public slots:
    // Enter: accepts matching entries, otherwise reports and asks again.
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Beeps and shows the message box of a refused entry.
    virtual void reportError(const QString& text);

private:
    // Wipes both fields, their storage and undo history included, and focuses the first.
    void clearFields();

    QLineEdit* m_entry = nullptr;
    QLineEdit* m_repetition = nullptr;
    SecretBuffer& m_output;
};

// Runs the password dialog with the program's prompt; true when output holds a password.
bool AskPassword(QWidget* parent, SecretBuffer& output);

} // namespace qm
