#pragma once
// Hands the diagnostic log to the support team: the report header and both log files as one text
// in a private file, attached to a prepared e-mail; a save dialog when no mail can be composed.

#include "base/Clock.h"

#include <QString>

#include <memory>
#include <optional>

namespace zv {

class MailComposer;
class SavePanel;
struct AppInfo;

class DiagnosticsExport {
public:
    static constexpr const char kSuggestedName[] = "ZelvanVoice-Diagnose.txt";

    struct Config {
        MailComposer* mail = nullptr;
        SavePanel* savePanel = nullptr;
        // The private folder the attachment is written to; default: below the runtime folder.
        QString folder;
        QString recipient;   // default: the diagnostics mailbox of the build
        QString displayName; // default: the application's name
    };

    explicit DiagnosticsExport(Config config);

    // Returns at once; the flow runs on the main thread.
    void send(const QString& text);

    std::optional<QString> writeTemporaryFile(const QString& text) const;
    bool composeMail(const QString& file, const std::optional<QString>& transport);
    void showSavePanel(const QString& text);

    // The transport of the newest " audio.start " line that names one.
    static std::optional<QString> lastTransport(const QString& logText);
    static QString reportHeader(const QString& displayName, const AppInfo& info,
                                const std::optional<QString>& transport, WallTime now);
    // Header plus the previous and the current log file, each decoded leniently.
    static QString exportText(const QString& displayName, const AppInfo& info, const QByteArray& previous,
                              const QByteArray& current, WallTime now);
    static QString appDisplayName();
    static QString mailSubject(const QString& displayName, const QString& version,
                               const std::optional<QString>& transport, WallTime now);

private:
    Config config_;
};

} // namespace zv
