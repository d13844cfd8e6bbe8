// A small window with a text field and a password field, for tests and benchmarks that read
// and write a real application's fields over the accessibility bus. Prints "ready" once shown.
// Lines on standard input change the text field: "hide" turns it into a password field and
// "show" back into a plain one; "second" opens a second window of this program ("<title> 2", with
// a text field) in front. Each is answered with the same word once done.
//   zv-field-window [title] [text]

#include <QApplication>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

#include <unistd.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QWidget window;
    window.setWindowTitle(args.value(1, QStringLiteral("Field window")));
    auto* layout = new QVBoxLayout(&window);
    auto* text = new QLineEdit(args.value(2, QStringLiteral("Hello")));
    text->setAccessibleName(QStringLiteral("Name"));
    auto* password = new QLineEdit(QStringLiteral("secret"));
    password->setEchoMode(QLineEdit::Password);
    password->setAccessibleName(QStringLiteral("Password"));
    layout->addWidget(text);
    layout->addWidget(password);
    window.resize(320, 120);
    window.show();
    window.activateWindow();
    text->setFocus();

    QByteArray pending;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) { // nobody writes any more
            commands.setEnabled(false);
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "hide")
                text->setEchoMode(QLineEdit::Password);
            else if (command == "show")
                text->setEchoMode(QLineEdit::Normal);
            else if (command == "second") {
                auto* second = new QWidget;
                second->setWindowTitle(window.windowTitle() + QStringLiteral(" 2"));
                auto* field = new QLineEdit(second);
                field->setAccessibleName(QStringLiteral("Name"));
                second->resize(320, 60);
                second->show();
                second->activateWindow();
                field->setFocus();
            } else
                continue;
            QTextStream(stdout) << command << Qt::endl;
        }
    });
    QTextStream(stdout) << "ready" << Qt::endl;
    return app.exec();
}
