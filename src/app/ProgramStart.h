#pragma once
// The start of the ZelvanVoice program before its application object exists: the interface
// language's table goes in first (the question about moving speaks it), then the one copy per
// session is settled, then the move into the Applications folder. Only a copy that stays builds
// the application; a copy that gives way after a take-over that failed still writes the
// take-over's line into the diagnostic log.

#include "diagnostics/ZVDiag.h"
#include "models/Language.h"
#include "shell/SingleInstance.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QTranslator;

namespace zv {

class AppMover;

// The English texts installed for `language` (German is the code's own: nothing to install);
// none also when the program lacks the table, which is logged.
std::unique_ptr<QTranslator> installInterfaceTable(AppUILanguage language);

class ProgramStart : public QObject {
    Q_OBJECT
public:
    struct Setup {
        SingleInstance& single;
        AppMover& mover;
        // The user defaults the interface language is read from (read only: a copy that gives way
        // leaves them to the running one).
        QString defaultsFile;
        // The diagnostic log's folder.
        QString diagnosticsFolder;
        std::optional<QUrl> callbackURL;
    };
    // Builds and starts the application; it writes the take-over's line once its log is open.
    using Launch = std::function<void(const std::optional<DiagFields>& takeoverLog)>;
    // Ends the process with the status.
    using Exit = std::function<void(int status)>;

    ProgramStart(Setup setup, Launch launch, Exit exit);
    ~ProgramStart() override;

    // Once, on the main thread with the event loop running.
    void start();

private:
    void decided(const SingleInstance::Outcome& outcome);

    Setup setup_;
    Launch launch_;
    Exit exit_;
    std::unique_ptr<QTranslator> table_;
};

} // namespace zv
