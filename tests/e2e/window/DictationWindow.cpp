// The program the end-to-end test dictates into: a window with a one-line field and a text area,
// reachable over the accessibility bus. Prints "ready" once shown; for each line "where" on its
// standard input it prints the screen centre of both fields ("line X Y", "text X Y").
//   zv-dictation-window

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

#include <unistd.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Diktierfenster"));
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLineEdit;
    line->setAccessibleName(QStringLiteral("Zeile"));
    auto* text = new QPlainTextEdit;
    text->setAccessibleName(QStringLiteral("Text"));
    layout->addWidget(line);
    layout->addWidget(text);
    window.resize(480, 240);
    window.show();
    window.activateWindow();
    line->setFocus();

    QTextStream out(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, int(n));
        while (pending.contains('\n')) {
            const QByteArray command = pending.left(pending.indexOf('\n')).trimmed();
            pending.remove(0, pending.indexOf('\n') + 1);
            if (command != "where")
                continue;
            for (const auto& [name, widget] :
                 {std::pair<const char*, QWidget*>{"line", line}, {"text", text}}) {
                const QPoint centre = widget->mapToGlobal(widget->rect().center());
                out << name << ' ' << centre.x() << ' ' << centre.y() << Qt::endl;
            }
        }
    });
    out << "ready" << Qt::endl;
    return app.exec();
}
