// The replacements page: adding, editing and deleting rules through the page's state on the
// application object's dictionary store, the suggestions, and the page in the real window.

#include "app/Application.h"
#include "stores/AppRouter.h"
#include "stores/ConfirmCenter.h"
#include "stores/DictionaryStore.h"
#include "stores/SettingsStore.h"
#include "support/SuggestionFakes.h"
#include "views/ReplacementsPageModel.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_ReplacementsPageTest {

Application::Options simOptions() {
    return Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)};
}

const QString kDuplicate = QStringLiteral("Diese Ersetzung gibt es schon.");
const QString kTooLong =
    QStringLiteral("Ein Auslöser ist zu lang – bitte einzelne Wörter oder kurze Begriffe.");
const QString kGone = QStringLiteral("Diese Regel existiert nicht mehr – bitte neu anlegen.");

QString idOf(const ReplacementRule& rule) {
    return rule.id.toString(QUuid::WithoutBraces);
}

QQuickItem* findItem(QQuickItem* at, const QString& name) {
    if (at->objectName() == name)
        return at;
    for (QQuickItem* child : at->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The main window on the replacements page, its page column shown (nobody is signed in); none
// when the window or the page is missing.
QQuickItem* replacementsPage(Application& app) {
    if (!app.showMainWindow())
        return nullptr;
    QQuickWindow* window = app.mainWindow();
    app.router().setSelectedTab(MainDestination::ersetzungen);
    QQuickItem* page = findItem(window->contentItem(), QStringLiteral("page-ersetzungen"));
    if (QQuickItem* column = findItem(window->contentItem(), QStringLiteral("pageColumn")))
        column->setVisible(true);
    return page;
}

} // namespace detail_ReplacementsPageTest

TEST(ReplacementsPage, AddingStoresTrimmedRulesOrExplainsTheRefusal) {
    using namespace detail_ReplacementsPageTest;
    Application app(simOptions());
    SuggestionBox noSuggestions;
    ReplacementsPageModel model(app.dictionary(), app.confirmCenter(), app.settings(), noSuggestions);
    ReplacementsPageState state;
    state.setModel(&model);

    // Blanks only: no button, and Return does nothing.
    state.setDraftFrom(QStringLiteral("   "));
    state.setDraftTo(QStringLiteral(" \n"));
    EXPECT_FALSE(state.canAdd());
    state.submit();
    EXPECT_TRUE(app.dictionary().replacements().isEmpty());
    EXPECT_EQ(state.noticeText(), QString());

    struct Case {
        QString from;
        QString to;
        QString note;
        bool danger;
    };
    const Case cases[] = {
        {QStringLiteral(" Hallo "), QStringLiteral(" Welt "), {}, false},
        {QStringLiteral("hallo"), QStringLiteral("WELT"), kDuplicate, false},
        {QStringLiteral("Hallo"), QStringLiteral("Erde"), {}, false},
        {QString(36, u'x'), QStringLiteral("a"), kTooLong, true},
        {QStringLiteral("a b c d"), QStringLiteral("a"), kTooLong, true},
        {QString(35, u'x'), QStringLiteral("a"), {}, false},
        {QStringLiteral("eins zwei drei"), QString(1001, u'w'), {}, false},
    };
    for (const Case& c : cases) {
        state.setDraftFrom(c.from);
        state.setDraftTo(c.to);
        ASSERT_TRUE(state.canAdd());
        state.submit();
        EXPECT_EQ(state.noticeText(), c.note) << c.from.toStdString();
        EXPECT_EQ(state.noticeDanger(), c.danger) << c.from.toStdString();
        // A stored rule empties both fields; a refusal keeps what was typed.
        EXPECT_EQ(state.draftFrom(), c.note.isEmpty() ? QString() : c.from) << c.from.toStdString();
        EXPECT_EQ(state.draftTo(), c.note.isEmpty() ? QString() : c.to) << c.from.toStdString();
    }
    const auto& rules = app.dictionary().replacements();
    ASSERT_EQ(rules.size(), 4);
    EXPECT_EQ(rules[0].original, QStringLiteral("Hallo"));
    EXPECT_EQ(rules[0].replacement, QStringLiteral("Welt"));
    EXPECT_EQ(rules[1].replacement, QStringLiteral("Erde"));
    EXPECT_EQ(rules[3].replacement, QString(1000, u'w'));
    EXPECT_EQ(model.rules().size(), 4);

    // Changing either field takes the note away.
    state.setDraftFrom(QStringLiteral("hallo"));
    state.setDraftTo(QStringLiteral("welt"));
    state.submit();
    EXPECT_EQ(state.noticeText(), kDuplicate);
    state.setDraftTo(QStringLiteral("welt!"));
    EXPECT_EQ(state.noticeText(), QString());
}

TEST(ReplacementsPage, OneEditorAtATimeAndRefusedEditsKeepItOpen) {
    using namespace detail_ReplacementsPageTest;
    Application app(simOptions());
    DictionaryStore& store = app.dictionary();
    SuggestionBox noSuggestions;
    ReplacementsPageModel model(store, app.confirmCenter(), app.settings(), noSuggestions);
    ReplacementsPageState state;
    state.setModel(&model);
    ASSERT_EQ(store.addReplacement(QStringLiteral("mfg"), QStringLiteral("Mit freundlichen Grüßen")),
              DictionaryStore::EntryOutcome::added);
    ASSERT_EQ(store.addReplacement(QStringLiteral("lg"), QStringLiteral("Liebe Grüße")),
              DictionaryStore::EntryOutcome::added);
    const ReplacementRule first = store.replacements().at(0);
    const ReplacementRule second = store.replacements().at(1);

    state.startEditing(idOf(first));
    state.startEditing(idOf(second));
    EXPECT_EQ(state.editingID(), idOf(second));

    // Blank sides: nothing happens, the editor stays.
    state.commitEdit(idOf(second), QStringLiteral("  "), QStringLiteral("x"));
    EXPECT_EQ(state.editingID(), idOf(second));
    EXPECT_EQ(store.replacements().at(1), second);

    // Equal to the other rule: the note, the editor stays open.
    state.commitEdit(idOf(second), QStringLiteral("MFG"), QStringLiteral("mit freundlichen grüßen"));
    EXPECT_EQ(state.noticeText(), kDuplicate);
    EXPECT_EQ(state.editingID(), idOf(second));

    state.commitEdit(idOf(second), QStringLiteral(" lg "), QStringLiteral(" Viele Grüße "));
    EXPECT_EQ(state.noticeText(), QString());
    EXPECT_EQ(state.editingID(), QString());
    EXPECT_EQ(store.replacements().at(1).replacement, QStringLiteral("Viele Grüße"));
    EXPECT_EQ(store.replacements().at(1).id, second.id);

    // The rule went away while its editor was open.
    state.startEditing(idOf(first));
    store.removeReplacement(first.id);
    state.commitEdit(idOf(first), QStringLiteral("mfg"), QStringLiteral("MfG"));
    EXPECT_EQ(state.noticeText(), kGone);
    EXPECT_FALSE(state.noticeDanger());
    EXPECT_EQ(state.editingID(), QString());

    state.startEditing(idOf(second));
    state.cancelEditing();
    EXPECT_EQ(state.editingID(), QString());
}

TEST(ReplacementsPage, DeletingAsksFirstAndOnlyTheDestructiveAnswerRemoves) {
    using namespace detail_ReplacementsPageTest;
    Application app(simOptions());
    SuggestionBox noSuggestions;
    ReplacementsPageModel model(app.dictionary(), app.confirmCenter(), app.settings(), noSuggestions);
    ReplacementsPageState state;
    state.setModel(&model);
    ASSERT_EQ(app.dictionary().addReplacement(QStringLiteral("zb"), QStringLiteral("zum Beispiel")),
              DictionaryStore::EntryOutcome::added);
    const QString id = idOf(app.dictionary().replacements().at(0));
    state.startEditing(id);

    state.confirmDelete(id);
    auto request = app.confirmCenter().request();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->title, QStringLiteral("Ersetzung löschen?"));
    EXPECT_EQ(request->message, QStringLiteral("Diese Ersetzung wird endgültig vom Gerät entfernt."));
    ASSERT_EQ(request->actions.size(), 1u);
    EXPECT_EQ(request->actions[0].label, QStringLiteral("Löschen"));
    EXPECT_EQ(request->actions[0].role, ConfirmRequest::Action::Role::destructive);
    EXPECT_EQ(request->cancelLabel, QStringLiteral("Abbrechen"));
    app.confirmCenter().dismiss(request->id);
    EXPECT_EQ(app.dictionary().replacements().size(), 1);

    state.confirmDelete(id);
    request = app.confirmCenter().request();
    ASSERT_TRUE(request);
    app.confirmCenter().answer(request->id, request->actions[0].id);
    EXPECT_TRUE(app.dictionary().replacements().isEmpty());
    // Neither answer touches the page's own state.
    EXPECT_EQ(state.editingID(), id);
}

TEST(ReplacementsPage, SuggestionsAreTakenOverOrDismissedAndAlwaysResolved) {
    using namespace detail_ReplacementsPageTest;
    Application app(simOptions());
    SuggestionBox box;
    box.stored = {{QStringLiteral("kuber"), QStringLiteral("Kubernetes")},
                  {QStringLiteral("mfg"), QStringLiteral("MfG")},
                  {QStringLiteral("eins zwei drei vier"), QStringLiteral("x")},
                  {QStringLiteral("jira"), QStringLiteral("Jira")}};
    ReplacementsPageModel model(app.dictionary(), app.confirmCenter(), app.settings(), box);
    ASSERT_EQ(app.dictionary().addReplacement(QStringLiteral("MFG"), QStringLiteral("mfg")),
              DictionaryStore::EntryOutcome::added);
    ReplacementsPageState state;
    state.setModel(&model);
    EXPECT_TRUE(state.suggestions().isEmpty());
    // Loaded when the page appears, also while the tester interface is off (then only not shown).
    app.settings().setTesterUIActive(false);
    state.appeared();
    ASSERT_EQ(state.suggestions().size(), 4);
    EXPECT_FALSE(model.testerUIActive());
    EXPECT_EQ(state.suggestions().at(0).toMap().value(QStringLiteral("message")).toString(),
              QStringLiteral("„kuber“ wurde mehrfach zu „Kubernetes“ korrigiert – künftig immer ersetzen?"));

    state.acceptSuggestion(QStringLiteral("kuber"), QStringLiteral("Kubernetes"));
    // Already a rule: nothing added, the note goes, the suggestion too.
    state.setDraftFrom(QStringLiteral("mfg"));
    state.setDraftTo(QStringLiteral("MFG"));
    state.submit();
    EXPECT_EQ(state.noticeText(), kDuplicate);
    state.acceptSuggestion(QStringLiteral("mfg"), QStringLiteral("MfG"));
    EXPECT_EQ(state.noticeText(), QString());
    // A spoken side the store refuses is dropped without a note.
    state.acceptSuggestion(QStringLiteral("eins zwei drei vier"), QStringLiteral("x"));
    EXPECT_EQ(state.noticeText(), QString());
    state.dismissSuggestion(QStringLiteral("jira"), QStringLiteral("Jira"));

    EXPECT_TRUE(state.suggestions().isEmpty());
    EXPECT_EQ(box.resolved.size(), 4);
    QStringList originals;
    for (const ReplacementRule& r : app.dictionary().replacements())
        originals.push_back(r.original);
    EXPECT_EQ(originals, (QStringList{QStringLiteral("MFG"), QStringLiteral("kuber")}));
}

TEST(ReplacementsPage, TheWindowListsRulesByLetterAndShowsTheEditorInPlace) {
    using namespace detail_ReplacementsPageTest;
    Application app(simOptions());
    QQuickItem* page = replacementsPage(app);
    ASSERT_NE(page, nullptr);
    QQuickItem* empty = findItem(page, QStringLiteral("replacementsEmpty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());

    DictionaryStore& store = app.dictionary();
    for (const char* original : {"Ärger", "égal", " 3 Punkte", "„Zitat", "anders", "Zebra"})
        ASSERT_EQ(store.addReplacement(QString::fromUtf8(original), QStringLiteral("x")),
                  DictionaryStore::EntryOutcome::added)
            << original;
    EXPECT_FALSE(empty->isVisible());
    const struct {
        const char* group;
        const char* rule;
    } placed[] = {{"A", "Ärger"},    {"A", "anders"}, {"E", "égal"},
                  {"#", "3 Punkte"}, {"#", "„Zitat"}, {"Z", "Zebra"}};
    for (const auto& p : placed) {
        QQuickItem* group = findItem(page, QStringLiteral("glossaryGroup-") + QString::fromUtf8(p.group));
        ASSERT_NE(group, nullptr) << p.group;
        EXPECT_NE(findItem(group, QStringLiteral("rule-") + QString::fromUtf8(p.rule)), nullptr) << p.rule;
    }

    auto* state = page->property("pageState").value<ReplacementsPageState*>();
    ASSERT_NE(state, nullptr);
    state->startEditing(idOf(store.replacements().at(5)));
    EXPECT_EQ(findItem(page, QStringLiteral("rule-Zebra")), nullptr);
    QQuickItem* editor = findItem(page, QStringLiteral("ruleEditor"));
    ASSERT_NE(editor, nullptr);
    EXPECT_GT(editor->height(), 36);
    QQuickItem* field = findItem(editor, QStringLiteral("editReplacement"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("x"));
    state->cancelEditing();
    EXPECT_NE(findItem(page, QStringLiteral("rule-Zebra")), nullptr);
}

// The editor's second field, which the editor does not focus, shows its written side from the
// start, as an unfocused field does; the focused field follows its cursor at the end.
TEST(ReplacementsPage, TheEditorsUnfocusedFieldShowsTheStartOfALongText) {
    using namespace detail_ReplacementsPageTest;
    Application app(simOptions());
    QQuickItem* page = replacementsPage(app);
    ASSERT_NE(page, nullptr);
    QQuickWindow* window = app.mainWindow();
    const QString longText = QStringLiteral("Mit freundlichen Grüßen aus dem Büro in der Hauptstraße");
    DictionaryStore& store = app.dictionary();
    ASSERT_EQ(store.addReplacement(QStringLiteral("mfg gruss lang"), longText),
              DictionaryStore::EntryOutcome::added);
    auto* state = page->property("pageState").value<ReplacementsPageState*>();
    ASSERT_NE(state, nullptr);
    state->startEditing(idOf(store.replacements().at(0)));
    QQuickItem* editor = findItem(page, QStringLiteral("ruleEditor"));
    ASSERT_NE(editor, nullptr);
    window->requestActivate();
    window->grabWindow();
    const auto firstGlyphX = [&](const char* name) {
        QQuickItem* field = findItem(editor, QString::fromLatin1(name));
        QRectF at;
        QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, at), Q_ARG(int, 0));
        return at.x(); // from the start of the text's line, less what the field scrolled
    };
    QQuickItem* written = findItem(editor, QStringLiteral("editReplacement"));
    ASSERT_NE(written, nullptr);
    ASSERT_FALSE(written->hasActiveFocus());
    EXPECT_EQ(firstGlyphX("editReplacement"), 0) << "the field scrolled its text's start out of sight";
    written->forceActiveFocus();
    window->grabWindow();
    EXPECT_LT(firstGlyphX("editReplacement"), 0) << "a focused field keeps its cursor at the end in view";
}

} // namespace zv::test
