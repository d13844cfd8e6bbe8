#pragma once
// The testers' comparison under an expanded history row: the main and the comparison transcript
// at the chosen processing stage ("raw", "pre", "ai"), with the words each stage added marked, and
// a fresh refinement of both on request. Only one row is expanded at a time, so the list keeps
// one of these for that row. Main thread only.

#include "history/HistoryDatabase.h"
#include "history/HistoryRowModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class HistoryStore;
class UserDefaults;

// One transcript column: its heading and its text with the ranges of new words.
struct ComparisonColumn {
    QString heading;
    std::optional<QString> text; // present and not empty, else the column shows "–"
    std::vector<std::pair<int, int>> marks;
    bool operator==(const ComparisonColumn&) const = default;
};

// What the section shows below its stage row.
struct ComparisonView {
    enum class Second { none, pending, column, error };
    ComparisonColumn main;
    Second second = Second::none;
    ComparisonColumn comparison; // with Second::column
    QString error;               // with Second::error
    bool offersRebuild = false;  // the "ai" stage's "Neu veredeln"
    bool operator==(const ComparisonView&) const = default;
};

// A stored stage that is none of the three reads as "raw".
QString comparisonStageOrRaw(const QString& stored);
ComparisonView comparisonView(const QString& stage,
                              const std::optional<HistoryDatabase::ComparisonStages>& stages,
                              const DictationRecord& record, const QString& displayText, bool shadowPending,
                              const std::optional<QString>& shadowError);

class HistoryComparison : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the start page keeps the comparison of its expanded row")
    Q_PROPERTY(QString rowID READ rowID NOTIFY changed)
    Q_PROPERTY(QString stage READ stage WRITE setStage NOTIFY changed)
    Q_PROPERTY(bool rebuilding READ rebuilding NOTIFY changed)
    Q_PROPERTY(bool offersRebuild READ offersRebuild NOTIFY changed)
    Q_PROPERTY(QString mainHeading READ mainHeading NOTIFY changed)
    Q_PROPERTY(QString mainText READ mainText NOTIFY changed)
    Q_PROPERTY(QVariantList mainMarks READ mainMarks NOTIFY changed)
    // "none", "pending", "column" or "error".
    Q_PROPERTY(QString second READ second NOTIFY changed)
    Q_PROPERTY(QString comparisonHeading READ comparisonHeading NOTIFY changed)
    Q_PROPERTY(QString comparisonText READ comparisonText NOTIFY changed)
    Q_PROPERTY(QVariantList comparisonMarks READ comparisonMarks NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QVariantList stageOptions READ stageOptions CONSTANT)

public:
    static inline const QString kStageKey = QStringLiteral("history.comparisonStage");

    HistoryComparison(HistoryStore& history, std::shared_ptr<UserDefaults> defaults);
    ~HistoryComparison() override;

    // The expanded row (none: nothing expanded). Its stages are read anew for a new row and
    // whenever its comparison transcript changes length.
    void setRow(std::shared_ptr<HistoryRowModel> row);
    const std::shared_ptr<HistoryRowModel>& row() const { return row_; }
    const std::optional<HistoryDatabase::ComparisonStages>& stages() const { return stages_; }
    ComparisonView view() const;

    QString rowID() const;
    QString stage() const;
    void setStage(const QString& stage);
    bool rebuilding() const { return rebuilding_; }
    bool offersRebuild() const { return view().offersRebuild; }
    QString mainHeading() const { return view().main.heading; }
    QString mainText() const;
    QVariantList mainMarks() const;
    QString second() const;
    QString comparisonHeading() const { return view().comparison.heading; }
    QString comparisonText() const;
    QVariantList comparisonMarks() const;
    QString error() const { return view().error; }

    QVariantList stageOptions() const;

    // "Neu veredeln": one refinement at a time.
    Q_INVOKABLE void rebuild();
    // Gives the ranges `marks` ({x: start, y: length}) of a text field's plain text the background
    // `color`, as character formats, and its lines the height `lineHeight` × the font's.
    Q_INVOKABLE void markWords(QQuickTextDocument* document, const QVariantList& marks, const QColor& color,
                               double lineHeight) const;

Q_SIGNALS:
    void changed();

private:
    void reloadIfKeyChanged();
    void load();

    HistoryStore& history_;
    std::shared_ptr<UserDefaults> defaults_;
    std::shared_ptr<HistoryRowModel> row_;
    QMetaObject::Connection recordConnection_;
    QMetaObject::Connection pendingConnection_;
    QMetaObject::Connection errorConnection_;
    QString key_;
    quint64 generation_ = 0;
    std::optional<HistoryDatabase::ComparisonStages> stages_;
    bool rebuilding_ = false;
};

} // namespace zv
