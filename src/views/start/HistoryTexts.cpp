#include "views/start/HistoryTexts.h"

#include "components/InlineMarkdown.h"
#include "foundation/Plural.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace zv {

namespace detail_HistoryTexts {

QString tr(const char* source) {
    return QCoreApplication::translate("HistoryTexts", source);
}

QLocale interfaceLocale(AppUILanguage language) {
    return QLocale(language == AppUILanguage::en ? QStringLiteral("en") : QStringLiteral("de"));
}

QString twoFields(qint64 minutes, qint64 seconds) {
    return QStringLiteral("%1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

QString noBreak(QString text) {
    return text.replace(QLatin1Char(' '), QChar(0x00A0));
}

} // namespace detail_HistoryTexts

QString savedDurationText(qint64 seconds, AppUILanguage language) {
    using namespace detail_HistoryTexts;
    if (seconds < 60)
        return QCoreApplication::translate("HistoryTexts", "wenige Sekunden");
    const QLocale locale = interfaceLocale(language);
    const bool english = language == AppUILanguage::en;
    const qint64 hours = seconds >= 3600 ? seconds / 3600 : 0;
    const qint64 minutes = (seconds - hours * 3600) / 60;
    QStringList parts;
    if (hours > 0)
        parts << locale.toString(hours) + (english ? QStringLiteral(" hr") : QStringLiteral(" Std."));
    if (minutes > 0)
        parts << locale.toString(minutes) + (english ? QStringLiteral(" min") : QStringLiteral(" Min."));
    return noBreak(parts.join(QLatin1Char(' ')));
}

QString groupedNumber(qint64 value, AppUILanguage language) {
    return detail_HistoryTexts::interfaceLocale(language).toString(value);
}

qint64 wordsPerMinute(qint64 words, qint64 seconds) {
    if (seconds < 1)
        return 0;
    return static_cast<qint64>(std::round(static_cast<double>(words) * 60.0 / static_cast<double>(seconds)));
}

bool lifetimeFiguresShown(const LifetimeStats& stats, bool testerUIActive, bool forceWelcomeBanner) {
    if (testerUIActive && forceWelcomeBanner)
        return false;
    return stats.seconds >= 600;
}

QString dictationLengthText(qint64 durationMS) {
    const qint64 minutes = durationMS / 60000;
    const qint64 seconds = durationMS / 1000 - minutes * 60;
    return detail_HistoryTexts::twoFields(minutes, seconds);
}

QString recordingLengthText(double estimatedSeconds) {
    const qint64 whole =
        std::isfinite(estimatedSeconds) && estimatedSeconds > 0 ? static_cast<qint64>(estimatedSeconds) : 0;
    return detail_HistoryTexts::twoFields(whole / 60, whole % 60);
}

QString exportFileName(const QString& appDisplayName, WallTime createdAt, const QString& extension) {
    const qint64 ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(createdAt.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    return appDisplayName + QStringLiteral("-Diktat-") +
           QLocale::c().toString(local, QStringLiteral("yyyy-MM-dd-HHmm")) + QLatin1Char('.') + extension;
}

QString providerLetter(const std::optional<QString>& provider) {
    if (!provider)
        return QString(QChar(0x2013));
    static const char* const ids[] = {"stt_a", "stt_b", "stt_c", "stt_d", "stt_e"};
    for (int i = 0; i < 5; ++i) {
        if (*provider == QLatin1String(ids[i]))
            return QString(QChar('A' + i));
    }
    // Each word's first letter upper case, the rest lower case.
    QString result = provider->toLower();
    bool wordStart = true;
    for (QChar& c : result) {
        if (c.isLetterOrNumber()) {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return result;
}

std::optional<QString> dictationKeyName(const DictationShortcut& shortcut) {
    if (!shortcut.keyCode && !shortcut.isFnKey)
        return std::nullopt;
    return shortcutLabel(shortcut);
}

QString historyEmptyMarkdown(bool searching, const std::optional<QString>& keyName) {
    using namespace detail_HistoryTexts;
    if (searching)
        return markdownEscaped(QCoreApplication::translate("HistoryTexts", "Keine Treffer."));
    if (!keyName)
        return markdownEscaped(
            QCoreApplication::translate("HistoryTexts", "Dein erstes Diktat erscheint hier."));
    // The sentence is translated whole; the key name goes in escaped and emphasised.
    const QString sentence = QCoreApplication::translate(
        "HistoryTexts", "Dein erstes Diktat erscheint hier. Halte %1 im Textfeld deiner App und sprich.");
    const int at = sentence.indexOf(QStringLiteral("%1"));
    if (at < 0)
        return markdownEscaped(sentence);
    return markdownEscaped(sentence.left(at)) + QStringLiteral("**") + markdownEscaped(*keyName) +
           QStringLiteral("**") + markdownEscaped(sentence.mid(at + 2));
}

QString bulkDeleteMessage(qint64 count) {
    using namespace detail_HistoryTexts;
    // Singular and plural agree in noun, adjective and verb.
    return plural(count,
                  QCoreApplication::translate("HistoryTexts",
                                              "%1 markiertes Diktat wird endgültig vom Gerät entfernt."),
                  QCoreApplication::translate("HistoryTexts",
                                              "%1 markierte Diktate werden endgültig vom Gerät entfernt."));
}

RecoveryStatus recoveryStatus(const DictationRecoveryStore::Item& item, bool online, bool restoreAllowed) {
    using namespace detail_HistoryTexts;
    auto plain = [](const QString& text, bool fullHeight = true) {
        return RecoveryStatus{false, markdownEscaped(text), fullHeight, {}};
    };
    auto link = [](const QString& text, const QString& label, const QString& action) {
        return RecoveryStatus{false,
                              markdownEscaped(text) + QLatin1Char(' ') + QLatin1Char('[') +
                                  markdownEscaped(label) + QStringLiteral("](zvaction://") + action +
                                  QLatin1Char(')'),
                              true,
                              {action}};
    };
    const bool partial = !item.text.isEmpty() && !item.completed && !item.candidate.overCap;
    if (partial) {
        if (item.working)
            return RecoveryStatus{
                true,
                markdownEscaped(QCoreApplication::translate("HistoryTexts", "Wird vervollständigt …")),
                true,
                {}};
        if (!online)
            return plain(
                QCoreApplication::translate("HistoryTexts", "Unvollständig – keine Internetverbindung."));
        if (item.awaitingConnection)
            return plain(QCoreApplication::translate(
                "HistoryTexts", "Unvollständig – wird vervollständigt, sobald die Verbindung steht."));
        if (!restoreAllowed)
            return plain(QCoreApplication::translate("HistoryTexts", "Unvollständig."), false);
        return link(QCoreApplication::translate("HistoryTexts", "Unvollständig."),
                    QCoreApplication::translate("HistoryTexts", "Vervollständigen"),
                    QStringLiteral("restore"));
    }
    if (item.working)
        return RecoveryStatus{
            true,
            markdownEscaped(QCoreApplication::translate("HistoryTexts", "Text wird erkannt …")),
            true,
            {}};
    if (item.completed)
        return link(
            QCoreApplication::translate("HistoryTexts", "Wiederhergestellt – nicht im Verlauf gespeichert."),
            QCoreApplication::translate("HistoryTexts", "Text kopieren"), QStringLiteral("copy"));
    if (item.candidate.overCap)
        return plain(QCoreApplication::translate(
            "HistoryTexts",
            "Diese Aufnahme ist zu groß für die Texterkennung. Du kannst sie anhören oder exportieren."));
    if (restoreAllowed)
        return link(QCoreApplication::translate("HistoryTexts", "Diktat unterbrochen – Aufnahme gesichert."),
                    QCoreApplication::translate("HistoryTexts", "Text erkennen"), QStringLiteral("restore"));
    if (online)
        return plain(QCoreApplication::translate("HistoryTexts", "Diktat unterbrochen – Aufnahme gesichert."),
                     false);
    return plain(QCoreApplication::translate("HistoryTexts", "Diktat unterbrochen – Aufnahme gesichert.") +
                     QLatin1Char(' ') +
                     QCoreApplication::translate("HistoryTexts", "Keine Internetverbindung."),
                 false);
}

std::vector<std::pair<int, int>> comparisonMarks(const QString& text,
                                                 const std::optional<QString>& baseline) {
    if (!baseline || baseline->isEmpty() || *baseline == text)
        return {};
    const QStringList t = text.split(QLatin1Char(' '));
    const QStringList b = baseline->split(QLatin1Char(' '));
    // Longest common subsequence of the word lists; the words of `text` outside it are inserted.
    const int n = static_cast<int>(b.size());
    const int m = static_cast<int>(t.size());
    std::vector<std::vector<int>> lcs(static_cast<size_t>(n + 1),
                                      std::vector<int>(static_cast<size_t>(m + 1), 0));
    for (int i = n - 1; i >= 0; --i) {
        for (int j = m - 1; j >= 0; --j) {
            lcs[i][j] = b[i] == t[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
        }
    }
    std::vector<bool> inserted(static_cast<size_t>(m), false);
    int i = 0;
    int j = 0;
    while (j < m) {
        if (i < n && b[i] == t[j]) {
            ++i;
            ++j;
        } else if (i < n && lcs[i + 1][j] >= lcs[i][j + 1]) {
            ++i; // removed from the baseline
        } else {
            inserted[static_cast<size_t>(j)] = true;
            ++j;
        }
    }
    std::vector<std::pair<int, int>> marks;
    int offset = 0;
    for (int k = 0; k < m; ++k) {
        const int length = static_cast<int>(t[k].size());
        if (inserted[static_cast<size_t>(k)] && length > 0)
            marks.emplace_back(offset, length);
        offset += length + 1;
    }
    return marks;
}

QPointF rowMenuOrigin(double anchorMaxX, double anchorMaxY) {
    return QPointF(std::max(anchorMaxX - 232.0, 0.0), anchorMaxY + 4.0);
}

} // namespace zv
