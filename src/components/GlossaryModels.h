#pragma once
// The glossary's C++ side for QML: GlossaryModel groups the entries' keys and splits them into
// columns; GlossaryRailModel follows the grid's report (its top and each group block's span, in the
// scroll view's coordinates, y down) and says which letter the rail marks.

#include "components/Glossary.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace zv {

class GlossaryModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList keys READ keys WRITE setKeys NOTIFY changed)
    Q_PROPERTY(double rowHeight READ rowHeight WRITE setRowHeight NOTIFY changed)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY changed)
    // [{letter, items: [index into keys, …]}, …]
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
    // The groups of each column (the second is empty with one column).
    Q_PROPERTY(QVariantList firstGroups READ firstGroups NOTIFY changed)
    Q_PROPERTY(QVariantList secondGroups READ secondGroups NOTIFY changed)
    Q_PROPERTY(QStringList letters READ letters NOTIFY changed)
    Q_PROPERTY(bool twoColumns READ twoColumns NOTIFY changed)
    // The first group of the second column.
    Q_PROPERTY(int split READ split NOTIFY changed)
    Q_PROPERTY(double minimumHeight READ minimumHeight NOTIFY changed)

public:
    explicit GlossaryModel(QObject* parent = nullptr) : QObject(parent) {}

    QStringList keys() const { return keys_; }
    void setKeys(const QStringList& keys);
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    int columns() const { return columns_; }
    void setColumns(int columns);
    QVariantList groups() const;
    QVariantList firstGroups() const { return groups().mid(0, split_); }
    QVariantList secondGroups() const { return twoColumns() ? groups().mid(split_) : QVariantList(); }
    QStringList letters() const;
    bool twoColumns() const { return columns_ >= 2; }
    int split() const { return split_; }
    double minimumHeight() const;

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    QStringList keys_;
    double rowHeight_ = 36;
    int columns_ = 1;
    std::vector<glossary::Group> groups_;
    int split_ = 0;
};

class GlossaryRailModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QStringList railLetters READ railLetters NOTIFY changed)
    Q_PROPERTY(QStringList available READ available NOTIFY changed)
    Q_PROPERTY(QString current READ current NOTIFY changed)
    // The grid's top in the scroll view (negative once it has scrolled past).
    Q_PROPERTY(double gridTop READ gridTop NOTIFY changed)

public:
    explicit GlossaryRailModel(QObject* parent = nullptr) : QObject(parent) {}

    bool shown() const { return state_.top.has_value() && !state_.letters.isEmpty(); }
    QStringList railLetters() const { return glossary::railLetters(state_); }
    QStringList available() const { return state_.letters; }
    QString current() const;
    double gridTop() const { return state_.top.value_or(0); }
    const std::optional<glossary::Pin>& pin() const { return pin_; }

    // The grid's report: its letters, its top and {letter: [minY, maxY]}; the top of the visible
    // area is 0.
    Q_INVOKABLE void report(const QStringList& letters, double top, const QVariantMap& spans);
    // A click on an available letter: it stays marked while the view jumps there.
    Q_INVOKABLE void select(const QString& letter);

Q_SIGNALS:
    void changed();

private:
    glossary::RailState state_;
    std::optional<glossary::Pin> pin_;
};

} // namespace zv
