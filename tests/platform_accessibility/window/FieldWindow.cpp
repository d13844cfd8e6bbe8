// A small window with a text field and a password field, for tests and benchmarks that read
// and write a real application's fields over the accessibility bus. Prints "ready" once shown.
//   zv-field-window [title] [text]

#include <QApplication>
#include <QLineEdit>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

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
    QTextStream(stdout) << "ready" << Qt::endl;
    return app.exec();
}
