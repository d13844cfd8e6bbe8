// Typing into the text-module editor's body: one keystroke reaches the document, is coloured by
// the field highlighter, and carries the text into the editor (its body check, fields list and
// save state), with a body of 20 000 characters against one of 2 000 in the same run (goals: at
// most 15× the short body, no quadratic growth, and p95 under one 60 Hz frame, 16.7 ms). Reports
// p50 and p95 of each and the ratio of the medians.
//
// Each body has a window of its own, and the keys alternate between them. Only one window can
// be the active one, so before each key (and outside its time) its window is activated and its
// text area given the focus; every key is checked to have reached its body.

#include "BenchStats.h"

#include "app/QmlEngineSetup.h"
#include "components/TextStyle.h"
#include "foundation/UserDefaults.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"
#include "stores/TextModuleStore.h"
#include "views/textmodules/TextModuleEditorModel.h"
#include "views/textmodules/TextModuleSourceController.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace zv::detail_ModuleEditorBench {

using zv::bench::millisecondsSince;
using zv::bench::percentile;

// A valid body of `characters` characters: lines of text with a jump field or a choice now and
// then (at most 30 fields).
QString body(int characters) {
    const QString line = QStringLiteral("Befund der Untersuchung vom Vortag, unauffällig. ");
    QString text;
    int fields = 0;
    while (text.size() < characters) {
        if (fields < 30 && text.size() % 7 == 0) {
            text += fields % 2 ? QStringLiteral("[[*cCT|MRT]] ") : QStringLiteral("[[Befund]] ");
            ++fields;
        }
        text += line;
        if (text.size() % 3 == 0)
            text += u'\n';
    }
    text.truncate(characters);
    return text;
}

struct Editor {
    std::shared_ptr<UserDefaults> defaults;
    std::unique_ptr<SettingsStore> settings;
    ConfirmCenter confirm;
    std::unique_ptr<TextModuleStore> store;
    std::unique_ptr<TextModuleEditorModel> model;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* area = nullptr;
};

QQuickItem* find(QQuickItem* at, const QString& name) {
    if (at->objectName() == name)
        return at;
    for (QQuickItem* child : at->childItems())
        if (QQuickItem* found = find(child, name))
            return found;
    return nullptr;
}

std::unique_ptr<Editor> makeEditor(QQmlEngine& engine, int characters) {
    auto editor = std::make_unique<Editor>();
    const QString folder = QDir::tempPath() + QStringLiteral("/module-editor-bench-%1").arg(characters);
    QDir().mkpath(folder);
    editor->defaults = std::make_shared<UserDefaults>(folder + QStringLiteral("/defaults.plist"));
    editor->settings = std::make_unique<SettingsStore>(*editor->defaults);
    editor->store = std::make_unique<TextModuleStore>(TextModuleStore::Setup{.defaults = editor->defaults});
    editor->model = std::make_unique<TextModuleEditorModel>(
        *editor->store, editor->confirm, *editor->settings, std::make_shared<sim::SimPasteboard>());
    editor->model->openNew();
    editor->model->setTitle(QStringLiteral("Befund"));
    editor->model->setBody(body(characters));
    editor->window = std::make_unique<QQuickWindow>();
    editor->window->resize(1078, 739);
    QQmlComponent component(&engine, viewUrl(QStringLiteral("textmodules/TextModuleEditorPage.qml")));
    QObject* object = component.isReady()
                          ? component.createWithInitialProperties(
                                {{QStringLiteral("model"),
                                  QVariant::fromValue(static_cast<QObject*>(editor->model.get()))}})
                          : nullptr;
    auto* page = qobject_cast<QQuickItem*>(object);
    if (!page)
        qFatal("module_editor_bench: %s", qPrintable(component.errorString()));
    // The page goes with its window, before the model it binds to.
    page->setParent(editor->window.get());
    page->setParentItem(editor->window->contentItem());
    page->setSize(QSizeF(846, 739));
    editor->window->show();
    editor->window->grabWindow();
    editor->area = find(page, QStringLiteral("bodyArea"));
    if (!editor->area || editor->model->source()->text() != editor->model->body())
        qFatal("module_editor_bench: the body did not reach the text area");
    // Type in the middle of the body.
    QMetaObject::invokeMethod(editor->area, "select", Q_ARG(int, characters / 2), Q_ARG(int, characters / 2));
    return editor;
}

// Makes the editor's window the active one and its text area the focus item, so that a key sent
// to the window reaches the body.
void takeFocus(Editor& editor) {
    if (editor.area->hasActiveFocus())
        return;
    editor.window->requestActivate();
    for (int spins = 0; !editor.window->isActive() && spins < 1000; ++spins)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    editor.area->forceActiveFocus();
    QCoreApplication::processEvents();
    if (!editor.area->hasActiveFocus())
        qFatal("module_editor_bench: the text area did not take the focus");
}

// One key: the document, the highlighter, the editor's state and the bindings that follow it.
double keystroke(Editor& editor, int i) {
    takeFocus(editor);
    const qsizetype before = editor.model->body().size();
    const bool erase = i % 2;
    const Qt::Key key = erase ? Qt::Key_Backspace : Qt::Key_A;
    const QString text = erase ? QString() : QStringLiteral("a");
    const auto start = std::chrono::steady_clock::now();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(editor.window.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(editor.window.get(), &release);
    QCoreApplication::sendPostedEvents();
    benchmark::DoNotOptimize(editor.model->canSave());
    const double ms = millisecondsSince(start);
    if (editor.model->body().size() != before + (erase ? -1 : 1))
        qFatal("module_editor_bench: a key did not reach the body");
    return ms;
}

void KeystrokeLongAgainstShortBody(benchmark::State& state) {
    interfaceFontFamily();
    QQmlEngine engine;
    setUpQmlEngine(engine);
    auto shortBody = makeEditor(engine, 2000);
    auto longBody = makeEditor(engine, 20000);
    std::vector<double> shortTimes, longTimes;
    for (auto _ : state) {
        shortTimes.clear();
        longTimes.clear();
        for (int i = 0; i < 200; ++i) {
            shortTimes.push_back(keystroke(*shortBody, i));
            longTimes.push_back(keystroke(*longBody, i));
            QCoreApplication::processEvents();
        }
    }
    state.counters["short_2000_p50_ms"] = percentile(shortTimes, 0.5);
    state.counters["short_2000_p95_ms"] = percentile(shortTimes, 0.95);
    state.counters["long_20000_p50_ms"] = percentile(longTimes, 0.5);
    state.counters["long_20000_p95_ms"] = percentile(longTimes, 0.95);
    state.counters["ratio_p50"] = percentile(longTimes, 0.5) / percentile(shortTimes, 0.5);
}
BENCHMARK(KeystrokeLongAgainstShortBody)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace zv::detail_ModuleEditorBench
