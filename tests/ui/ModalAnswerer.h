#pragma once
// Answers every modal dialog of one type that opens while it lives, and counts them.

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace qmtest {

template <typename T>
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<void(T*)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_last)
                return;
            m_last = dialog;
            ++m_count;
            m_answer(dialog);
        });
        m_timer.start();
    }

    int count() const { return m_count; }

private:
    std::function<void(T*)> m_answer;
    QTimer m_timer;
    QPointer<T> m_last;
    int m_count = 0;
};

} // namespace qmtest
