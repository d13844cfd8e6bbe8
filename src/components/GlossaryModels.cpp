#include "components/GlossaryModels.h"

#include <QCollator>
#include <QLocale>

namespace zv {

void GlossaryModel::setKeys(const QStringList& keys) {
    if (keys_ == keys)
        return;
    keys_ = keys;
    rebuild();
}

void GlossaryModel::setRowHeight(double height) {
    if (rowHeight_ == height)
        return;
    rowHeight_ = height;
    rebuild();
}

void GlossaryModel::setColumns(int columns) {
    if (columns_ == columns)
        return;
    columns_ = columns;
    rebuild();
}

void GlossaryModel::rebuild() {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    groups_ = glossary::groups(keys_, collator);
    if (columns_ < 2) {
        split_ = int(groups_.size());
    } else {
        std::vector<double> weights;
        weights.reserve(groups_.size());
        for (const glossary::Group& group : groups_)
            weights.push_back(double(group.items.size()) * rowHeight_);
        split_ = glossary::balancedSplit(weights);
    }
    Q_EMIT changed();
}

QVariantList GlossaryModel::groups() const {
    QVariantList list;
    for (const glossary::Group& group : groups_) {
        QVariantList items;
        for (const int index : group.items)
            items.append(index);
        list.append(QVariantMap{{QStringLiteral("letter"), group.letter}, {QStringLiteral("items"), items}});
    }
    return list;
}

QStringList GlossaryModel::letters() const {
    QStringList letters;
    for (const glossary::Group& group : groups_)
        letters << group.letter;
    return letters;
}

double GlossaryModel::minimumHeight() const {
    return glossary::minimumHeight(!groups_.empty() && groups_.back().letter == u'#');
}

QString GlossaryRailModel::current() const {
    return glossary::currentLetter(state_, pin_, 0).value_or(QString());
}

void GlossaryRailModel::report(const QStringList& letters, double top, const QVariantMap& spans) {
    glossary::RailState next;
    next.letters = letters;
    next.top = top;
    for (auto it = spans.constBegin(); it != spans.constEnd(); ++it) {
        const QVariantList span = it.value().toList();
        if (span.size() == 2)
            next.groups.insert(it.key(), {span.at(0).toDouble(), span.at(1).toDouble()});
    }
    const std::optional<glossary::Pin> pin = glossary::pinAfter(pin_, next);
    if (next == state_ && pin == pin_)
        return;
    state_ = std::move(next);
    pin_ = pin;
    Q_EMIT changed();
}

void GlossaryRailModel::select(const QString& letter) {
    pin_ = glossary::Pin{letter, std::nullopt};
    Q_EMIT changed();
}

} // namespace zv
