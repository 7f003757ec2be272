#include "ui/FieldWipe.h"

#include "platform/SecureWipe.h"

#include <QLineEdit>

namespace qm {

namespace {

// Undo entries written over: the history keeps one entry per character typed, deleted or
// replaced, and reuses its storage from the start once it has been emptied.
constexpr int kHistoryFill = 4096;

} // namespace

void WipeString(QString& text)
{
    if (text.isDetached() && text.capacity() > 0)
        WipeBytes(text.data(), static_cast<std::size_t>(text.capacity()) * sizeof(QChar));
    text = QString();
}

void WipeField(QLineEdit& field)
{
    {
        // text() shares the field's own storage instead of copying it, so the storage, its unused
        // tail with deleted characters included, is overwritten where it lies.
        const QString shared = field.text();
        if (shared.capacity() > 0)
            WipeBytes(const_cast<QChar*>(shared.constData()),
                      static_cast<std::size_t>(shared.capacity()) * sizeof(QChar));
    }
    const int maxLength = field.maxLength();
    field.setText(QString()); // empties the history, keeping its storage
    field.setMaxLength(kHistoryFill);
    field.insert(QString(kHistoryFill, QLatin1Char('*')));
    field.setText(QString());
    field.setMaxLength(maxLength);
}

} // namespace qm
