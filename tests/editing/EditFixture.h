#pragma once
// Voice edit commands on the simulated desktop: a mail application in front (pid 100) with a text
// area, the program's own key events, and a field that follows those keys the way a text field
// does (arrows, Shift-Left, Backspace, typed text), unless a test makes it deaf.

#include "editing/EditCommandExecutor.h"
#include "editing/EditPathCache.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/UserDefaults.h"
#include "paste/KeySynth.h"
#include "paste/PasteboardSync.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/events/sim/SimKeyEvents.h"
#include "platform/keyboardlayout/sim/SimKeyboardLayout.h"
#include "support/FixedShortcutKeys.h"
#include "support/KeySink.h"
#include "support/TestEnvironment.h"

#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

namespace zv {
// Outcomes in failure messages as the user would read them.
inline void PrintTo(const EditCommandExecutor::Outcome& o, std::ostream* os) {
    if (const auto* r = std::get_if<EditCommandExecutor::Refused>(&o))
        *os << "refused \"" << r->title.toStdString() << "\" / \""
            << r->detail.value_or(QString()).toStdString() << '"';
    else if (const auto* f = std::get_if<EditCommandExecutor::FailedFieldUnclear>(&o))
        *os << "unclear \"" << f->title.toStdString() << '"';
    else
        *os << "done";
}
} // namespace zv

namespace zv::test {

using Outcome = EditCommandExecutor::Outcome;
using A = EditCommandAction;

inline const Outcome kGeneric =
    EditCommandExecutor::Refused{QStringLiteral("Sprachbefehl hier nicht möglich"),
                                 QStringLiteral("Dieses Programm lässt das Bearbeiten per Stimme nicht zu.")};
inline const Outcome kUnclear = EditCommandExecutor::FailedFieldUnclear{
    QStringLiteral("Befehl abgebrochen"), QStringLiteral("Prüfe den Text im Feld.")};
inline Outcome refused(const QString& title, std::optional<QString> detail = std::nullopt) {
    return EditCommandExecutor::Refused{title, std::move(detail)};
}

// Makes a simulated field follow the key events the program posts, as the focused field of the
// front application would.
class KeyFollowingFields {
public:
    KeyFollowingFields(sim::SimDesktop& desktop, FieldTextAccessor& fx, sim::SimKeyEvents& events)
        : desktop_(desktop), fx_(fx) {
        monitor_ = events.addGlobalMonitor(sink_);
    }
    bool deaf = false; // keys reach the field and change nothing
    int undos = 0;

private:
    static qsizetype previousBoundary(const QString& text, qsizetype at) {
        QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
        f.setPosition(at);
        const qsizetype p = f.toPreviousBoundary();
        return p < 0 ? 0 : p;
    }
    static qsizetype nextBoundary(const QString& text, qsizetype at) {
        QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
        f.setPosition(at);
        const qsizetype p = f.toNextBoundary();
        return p < 0 ? text.size() : p;
    }
    void apply(const RawKeyEvent& e) {
        if (!e.down || !isOwnEvent(e) || deaf)
            return;
        const auto focused = fx_.focusedElement();
        if (!focused)
            return;
        const auto id = desktop_.idOf(fx_.resolveWebAreaFocus(*focused));
        auto sel = desktop_.selection(id);
        if (!sel)
            return;
        QString value = desktop_.value(id);
        std::int64_t loc = sel->location, len = sel->length;
        const bool shift = e.flags & eventflags::Shift;
        if (e.code == keys::Z && (e.flags & eventflags::Command)) {
            ++undos;
            return;
        }
        if (e.flags & (eventflags::Command | eventflags::Option))
            return;
        if (!e.unicode.isEmpty()) {
            value.replace(loc, len, e.unicode);
            loc += e.unicode.size();
            len = 0;
        } else if (e.code == keys::Delete) {
            if (len > 0) {
                value.remove(loc, len);
            } else if (loc > 0) {
                const auto p = previousBoundary(value, loc);
                value.remove(p, loc - p);
                loc = p;
            }
            len = 0;
        } else if (e.code == keys::LeftArrow && shift) {
            const auto p = previousBoundary(value, loc);
            len += loc - p;
            loc = p;
        } else if (e.code == keys::LeftArrow) {
            loc = len > 0 ? loc : previousBoundary(value, loc);
            len = 0;
        } else if (e.code == keys::RightArrow) {
            loc = len > 0 ? loc + len : nextBoundary(value, loc);
            len = 0;
        } else {
            return;
        }
        desktop_.setValue(id, value);
        desktop_.setSelection(id, loc, len);
    }

    sim::SimDesktop& desktop_;
    FieldTextAccessor& fx_;
    KeySink sink_{[this](const RawKeyEvent& e) { apply(e); }};
    std::unique_ptr<KeyMonitor> monitor_;
};

class EditFixture : public ::testing::Test {
protected:
    void SetUp() override {
        desktop = std::make_shared<sim::SimDesktop>(1);
        fx = std::make_unique<FieldTextAccessor>(desktop, desktop, desktop);
        desktop->addApplication(100, QStringLiteral("org.example.Mail"));
        window = desktop->addWindow(100, QStringLiteral("Compose"));
        field = desktop->addTextField(window, QString(), QStringLiteral("AXTextArea"));
        desktop->focus(field);
        keys = std::make_shared<KeySynth>(events, std::make_shared<sim::SimKeyboardLayout>());
        pasteboardSync = std::make_shared<PasteboardSync>(keys);
        defaults = std::make_unique<UserDefaults>(makeTempDir() + QStringLiteral("/defaults.plist"));
        cache = std::make_unique<EditPathCache>(*defaults);
        typist = std::make_unique<KeyFollowingFields>(*desktop, *fx, *events);
        exec = std::make_unique<EditCommandExecutor>(*fx, keys, pasteboardSync, cache.get(), shortcutKeys);
        QObject::connect(exec.get(), &EditCommandExecutor::ownFieldMutation, [this] { ++mutations; });
    }
    void TearDown() override {
        exec.reset();
        scheduler().advance(std::chrono::seconds(5));
        fx.reset();
    }

    AXElement el(sim::SimDesktop::Id id) const { return desktop->element(id); }
    void setText(const QString& text, std::int64_t location, std::int64_t length = 0,
                 sim::SimDesktop::Id id = 0) {
        desktop->setValue(id ? id : field, text);
        desktop->setSelection(id ? id : field, location, length);
    }
    QString text(sim::SimDesktop::Id id = 0) const { return desktop->value(id ? id : field); }

    // Runs one command to its end on virtual time, with the field classified as the dictation
    // controller does.
    Outcome run(A action, QStringList arguments = {},
                std::optional<SelectionPathOverride> mode = std::nullopt,
                std::optional<QString> pathKey = QStringLiteral("org.example.Mail")) {
        return runWith(action, std::move(arguments), mode, std::move(pathKey),
                       FieldCapability::classify(*fx));
    }
    Outcome runWith(A action, QStringList arguments, std::optional<SelectionPathOverride> mode,
                    std::optional<QString> pathKey, std::optional<FieldCapability> capability) {
        std::optional<Outcome> outcome;
        exec->run(action, std::move(arguments), std::move(pathKey), mode, std::move(capability),
                  [&](Outcome o) { outcome = std::move(o); });
        for (int i = 0; i < 100 && !outcome; ++i)
            scheduler().advance(std::chrono::milliseconds(50));
        EXPECT_TRUE(outcome) << "the command did not end";
        // Let the field take the keys still under way.
        scheduler().advance(std::chrono::milliseconds(50));
        return outcome.value_or(kGeneric);
    }
    // Key-down events the program posted (modifier keys left out).
    std::vector<RawKeyEvent> keyDowns() const {
        std::vector<RawKeyEvent> out;
        for (const auto& e : events->posted())
            if (e.down && !modifierFlagForKey(e.code))
                out.push_back(e);
        return out;
    }

    std::shared_ptr<sim::SimDesktop> desktop;
    std::unique_ptr<FieldTextAccessor> fx;
    std::shared_ptr<sim::SimKeyEvents> events = std::make_shared<sim::SimKeyEvents>();
    std::shared_ptr<KeySynth> keys;
    std::shared_ptr<PasteboardSync> pasteboardSync;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<EditPathCache> cache;
    std::unique_ptr<KeyFollowingFields> typist;
    FixedShortcutKeys shortcutKeys;
    std::unique_ptr<EditCommandExecutor> exec;
    sim::SimDesktop::Id window = 0, field = 0;
    int mutations = 0;
};

} // namespace zv::test
