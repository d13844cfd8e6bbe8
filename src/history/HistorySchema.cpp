#include "history/HistorySchema.h"

#include <QStringList>

namespace zv {

QString historySchemaScript() {
    QStringList lines;
    for (const char* line : kHistorySchemaLines)
        lines << QString::fromLatin1(line);
    return lines.join(QLatin1Char('\n'));
}

QString historyTableDefinition(std::int64_t version) {
    QStringList lines;
    for (const char* line : kHistorySchemaLines) {
        const QString text = QString::fromLatin1(line);
        if (text == QLatin1String(");"))
            break;
        lines << text;
    }
    QString definition = lines.join(QLatin1Char('\n'));
    definition.replace(QLatin1String("IF NOT EXISTS "), QString());
    for (const HistoryColumnStep& step : kHistoryColumnSteps)
        if (step.version <= version)
            definition += QStringLiteral(", %1 %2").arg(QLatin1String(step.column), QLatin1String(step.type));
    return definition + QStringLiteral(")");
}

} // namespace zv
