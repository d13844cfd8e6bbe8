#include "views/start/HistoryComparison.h"

#include "foundation/UserDefaults.h"
#include "history/HistoryStore.h"
#include "views/start/HistoryTexts.h"

#include <QCoreApplication>
#include <QPoint>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace zv {

namespace detail_HistoryComparison {

bool present(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

ComparisonColumn column(const std::optional<QString>& provider, const QString& tag, bool fresh,
                        const std::optional<QString>& text, const std::optional<QString>& baseline) {
    ComparisonColumn c;
    c.heading =
        providerLetter(provider) + QLatin1Char(' ') + tag + (fresh ? QStringLiteral(" ·") : QString());
    if (present(text)) {
        c.text = *text;
        c.marks = comparisonMarks(*text, baseline);
    }
    return c;
}

QVariantList marksList(const std::vector<std::pair<int, int>>& marks) {
    QVariantList list;
    for (const auto& [start, length] : marks)
        list.push_back(QPoint(start, length));
    return list;
}

} // namespace detail_HistoryComparison

QString comparisonStageOrRaw(const QString& stored) {
    if (stored == QLatin1String("pre") || stored == QLatin1String("ai"))
        return stored;
    return QStringLiteral("raw");
}

ComparisonView comparisonView(const QString& stageValue,
                              const std::optional<HistoryDatabase::ComparisonStages>& stages,
                              const DictationRecord& record, const QString& displayText, bool shadowPending,
                              const std::optional<QString>& shadowError) {
    using detail_HistoryComparison::column;
    using detail_HistoryComparison::present;
    const QString stage = comparisonStageOrRaw(stageValue);
    // Every stage field counts as missing until the stages are loaded.
    const HistoryDatabase::ComparisonStages s = stages.value_or(HistoryDatabase::ComparisonStages{});
    std::optional<QString> mainText, mainBase, otherText, otherBase;
    QString tag;
    bool freshMain = false;
    bool freshOther = false;
    if (stage == QLatin1String("pre")) {
        tag = QStringLiteral("PRE");
        mainText = s.pre;
        mainBase = s.engineRaw;
        otherText = s.shadowPre;
        otherBase = s.shadowRaw;
    } else if (stage == QLatin1String("ai")) {
        tag = QStringLiteral("AI");
        mainText = s.freshMain ? s.freshMain : s.final ? s.final : std::optional(displayText);
        mainBase = s.pre;
        otherText = s.freshShadow;
        otherBase = s.shadowPre;
        freshMain = s.freshMain.has_value();
        freshOther = s.freshShadow.has_value();
    } else {
        tag = QStringLiteral("RAW");
        mainText = s.engineRaw;
        otherText = s.shadowRaw ? s.shadowRaw : record.shadowText;
    }
    ComparisonView view;
    view.offersRebuild = stage == QLatin1String("ai");
    view.main = column(record.liveProvider, tag, freshMain, mainText, mainBase);
    if (shadowPending) {
        view.second = ComparisonView::Second::pending;
    } else if (record.shadowProvider || record.shadowText) {
        view.second = ComparisonView::Second::column;
        view.comparison = column(record.shadowProvider, tag, freshOther, otherText, otherBase);
    } else if (shadowError) {
        view.second = ComparisonView::Second::error;
        view.error = *shadowError;
    }
    return view;
}

HistoryComparison::HistoryComparison(HistoryStore& history, std::shared_ptr<UserDefaults> defaults)
    : history_(history), defaults_(std::move(defaults)) {
    if (defaults_)
        connect(defaults_.get(), &UserDefaults::valueChanged, this, [this](const QString& key) {
            if (key == kStageKey)
                Q_EMIT changed();
        });
}

HistoryComparison::~HistoryComparison() = default;

void HistoryComparison::setRow(std::shared_ptr<HistoryRowModel> row) {
    if (row == row_)
        return;
    disconnect(recordConnection_);
    disconnect(pendingConnection_);
    disconnect(errorConnection_);
    row_ = std::move(row);
    // A collapsed row drops what it had loaded; a running refinement ends on its own.
    stages_.reset();
    rebuilding_ = false;
    key_.clear();
    ++generation_;
    if (row_) {
        recordConnection_ = connect(row_.get(), &HistoryRowModel::recordChanged, this, [this] {
            Q_EMIT changed();
            reloadIfKeyChanged();
        });
        pendingConnection_ =
            connect(row_.get(), &HistoryRowModel::isShadowPendingChanged, this, &HistoryComparison::changed);
        errorConnection_ =
            connect(row_.get(), &HistoryRowModel::shadowErrorChanged, this, &HistoryComparison::changed);
        reloadIfKeyChanged();
    }
    Q_EMIT changed();
}

void HistoryComparison::reloadIfKeyChanged() {
    if (!row_)
        return;
    const std::optional<QString>& shadow = row_->record().shadowText;
    const QString key = row_->id() + QLatin1Char('|') + QString::number(shadow ? shadow->size() : -1);
    if (key == key_)
        return;
    key_ = key;
    load();
}

void HistoryComparison::load() {
    HistoryDatabase* db = history_.database();
    const quint64 generation = ++generation_;
    if (!db) {
        stages_.reset();
        Q_EMIT changed();
        return;
    }
    const QString id = row_->id();
    QPointer<HistoryComparison> self(this);
    db->run<std::optional<HistoryDatabase::ComparisonStages>>(
        [id](HistoryDatabase& database) { return database.comparisonStages(id); }, this,
        [self, generation](std::optional<HistoryDatabase::ComparisonStages> stages) {
            if (!self || generation != self->generation_)
                return;
            self->stages_ = std::move(stages);
            Q_EMIT self->changed();
        });
}

ComparisonView HistoryComparison::view() const {
    if (!row_)
        return comparisonView(stage(), std::nullopt, DictationRecord{}, QString(), false, std::nullopt);
    return comparisonView(stage(), stages_, row_->record(), row_->displayText(), row_->isShadowPending(),
                          row_->shadowError());
}

QString HistoryComparison::rowID() const {
    return row_ ? row_->id() : QString();
}

QString HistoryComparison::stage() const {
    return comparisonStageOrRaw(defaults_ ? defaults_->stringValue(kStageKey).value_or(QString())
                                          : QString());
}

void HistoryComparison::setStage(const QString& stage) {
    if (defaults_ && stage != this->stage())
        defaults_->setString(kStageKey, stage);
}

QString HistoryComparison::mainText() const {
    return view().main.text.value_or(QString());
}

QVariantList HistoryComparison::mainMarks() const {
    return detail_HistoryComparison::marksList(view().main.marks);
}

QString HistoryComparison::second() const {
    switch (view().second) {
    case ComparisonView::Second::pending:
        return QStringLiteral("pending");
    case ComparisonView::Second::column:
        return QStringLiteral("column");
    case ComparisonView::Second::error:
        return QStringLiteral("error");
    case ComparisonView::Second::none:
        break;
    }
    return QStringLiteral("none");
}

QString HistoryComparison::comparisonText() const {
    return view().comparison.text.value_or(QString());
}

QVariantList HistoryComparison::comparisonMarks() const {
    return detail_HistoryComparison::marksList(view().comparison.marks);
}

void HistoryComparison::rebuild() {
    if (rebuilding_ || !row_)
        return;
    rebuilding_ = true;
    Q_EMIT changed();
    QPointer<HistoryComparison> self(this);
    const std::shared_ptr<HistoryRowModel> row = row_;
    history_.rebuildComparison(row->id(),
                               [self, row](std::optional<HistoryDatabase::ComparisonStages> stages) {
                                   // The refinement runs to its end; a section that moved on to another row
                                   // ignores it.
                                   if (!self || self->row_ != row)
                                       return;
                                   if (stages)
                                       self->stages_ = std::move(stages);
                                   self->rebuilding_ = false;
                                   Q_EMIT self->changed();
                               });
}

QVariantList HistoryComparison::stageOptions() const {
    const auto option = [](const char* value, const char* label) {
        return QVariantMap{
            {QStringLiteral("value"), QString::fromLatin1(value)},
            {QStringLiteral("label"), QCoreApplication::translate("HistoryComparison", label)}};
    };
    return {option("raw", QT_TRANSLATE_NOOP("HistoryComparison", "Roh")),
            option("pre", QT_TRANSLATE_NOOP("HistoryComparison", "Vorbehandelt")),
            option("ai", QT_TRANSLATE_NOOP("HistoryComparison", "KI"))};
}

void HistoryComparison::markWords(QQuickTextDocument* document, const QVariantList& marks,
                                  const QColor& color, double lineHeight) const {
    QTextDocument* doc = document ? document->textDocument() : nullptr;
    if (!doc)
        return;
    QTextCursor cursor(doc);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setLineHeight(lineHeight * 100, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(block);
    QTextCharFormat plain;
    plain.setBackground(Qt::transparent);
    cursor.mergeCharFormat(plain);
    QTextCharFormat marked;
    marked.setBackground(color);
    const int end = doc->characterCount() - 1;
    for (const QVariant& mark : marks) {
        const QPoint range = mark.toPoint();
        if (range.x() < 0 || range.y() <= 0 || range.x() + range.y() > end)
            continue;
        cursor.setPosition(range.x());
        cursor.setPosition(range.x() + range.y(), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(marked);
    }
}

} // namespace zv
