// The program the end-to-end test dictates into: a window with a one-line field and a text area,
// reachable over the accessibility bus. Prints "ready" once shown; for each line "where" on its
// standard input it prints the screen centre of both fields ("line X Y", "text X Y"), for each line
// "inside" the window's X window id ("window ID") and the same centres in the window's own
// coordinates ("inside line X Y", "inside text X Y"). With --report-changes it also prints every
// change of a field as it happens, stamped with the monotonic clock in microseconds ("changed
// line|text MICROSECONDS BASE64-OF-THE-VALUE"), which field takes the keyboard focus ("focus
// line|text") and which one the pointer is over ("pointer line|text|none"); a line "clear"
// empties both fields.
//   zv-dictation-window [--report-changes]

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

#include <ctime>
#include <unistd.h>

// Reports the pointer entering or leaving a field: what a person sees as the pointer's shape.
class PointerReport : public QObject {
public:
    PointerReport(QTextStream& out, QWidget* line) : out_(out), line_(line) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Enter)
            out_ << "pointer " << (watched == line_ ? "line" : "text") << Qt::endl;
        else if (event->type() == QEvent::Leave)
            out_ << "pointer none" << Qt::endl;
        return false;
    }

private:
    QTextStream& out_;
    QWidget* line_;
};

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
    PointerReport pointerReport(out, line);
    if (app.arguments().contains(QStringLiteral("--report-changes"))) {
        auto report = [&out](const char* name, const QString& value) {
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            const qint64 micros = qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
            out << "changed " << name << ' ' << micros << ' ' << value.toUtf8().toBase64() << Qt::endl;
        };
        QObject::connect(line, &QLineEdit::textChanged, &app,
                         [report](const QString& value) { report("line", value); });
        QObject::connect(text, &QPlainTextEdit::textChanged, &app,
                         [report, text] { report("text", text->toPlainText()); });
        QObject::connect(&app, &QApplication::focusChanged, &app, [&out, line, text](QWidget*, QWidget* now) {
            if (now == line || now == text)
                out << "focus " << (now == line ? "line" : "text") << Qt::endl;
        });
        line->installEventFilter(&pointerReport);
        text->installEventFilter(&pointerReport);
    }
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
            if (command == "clear") {
                line->clear();
                text->clear();
                continue;
            }
            if (command != "where" && command != "inside")
                continue;
            if (command == "inside")
                out << "window " << window.winId() << Qt::endl;
            for (const auto& [name, widget] :
                 {std::pair<const char*, QWidget*>{"line", line}, {"text", text}}) {
                if (command == "inside") {
                    const QPoint centre = widget->mapTo(&window, widget->rect().center());
                    out << "inside " << name << ' ' << centre.x() << ' ' << centre.y() << Qt::endl;
                    continue;
                }
                const QPoint centre = widget->mapToGlobal(widget->rect().center());
                out << name << ' ' << centre.x() << ' ' << centre.y() << Qt::endl;
            }
        }
    });
    out << "ready" << Qt::endl;
    return app.exec();
}
