// The desktop program: encrypts text and files with a one-time pad.

#include "ui/App.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    qm::App app("quillmark");
    return app.run();
}
