#pragma once
// At every start the program checks where it runs from. A copy outside the Applications folders
// offers to move itself there (automatic updates can only replace an installed copy), copies its
// installation folder into the system-wide Applications folder, clears the download quarantine
// mark, and starts the copy once this process has ended. The copy is started only once it is
// complete and identical to the running one.

#include "platform/installlocation/InstallLocation.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <optional>

namespace zv {

class AppMover {
public:
    // The extended attribute a download carries until the user has accepted the program.
    static constexpr const char kQuarantineAttribute[] = "user.at.qelto.zelvan.zodi.quarantine";

    enum class Outcome {
        stay,       // launching goes on from where the program is
        quit,       // the user chose to quit: exit with status 0
        relaunched, // the moved copy starts once this process ends: exit with status 0
    };
    enum class Quarantine { gone, present, unknown };

    AppMover(InstallLocation& location, qint64 pid);

    // The whole flow; `done` runs once.
    void moveIfNeeded(std::function<void(Outcome)> done);

    bool needsMove(const QString& bundle) const;
    // Candidates: each Applications folder joined with the bundle's name, system-wide first.
    QStringList applicationsCandidates(const QString& name) const;
    QString destinationFor(const QString& bundle) const;
    QString temporaryPathFor(const QString& destination) const;

    // Links resolved, the path cleaned; the path itself when it does not exist.
    static QString canonicalInstallPath(const QString& path);
    // Same device and inode; false when either cannot be read.
    static bool isSameFile(const QString& a, const QString& b);
    // Copies `source` to `destination`, through a temporary sibling when something lies there
    // already. A failed copy leaves neither a partial destination nor a temporary item behind.
    std::expected<void, QString> copyIntoApplications(const QString& source,
                                                      const QString& destination) const;
    // Same files, links and bytes below both folders.
    static bool sameTree(const QString& a, const QString& b);
    // Removes the quarantine mark from every item below `path`; the first failure as text.
    static std::optional<QString> removeQuarantine(const QString& path);
    // Only a read that fails because the attribute does not exist counts as gone.
    static Quarantine quarantineState(const QString& path);
    // The old copy when it may be deleted after the move: it exists, the destination exists, and
    // it is not the destination reached under another name.
    static std::optional<QString> deletableOldCopy(const QString& oldCopy, const QString& destination);

    static QString copyTree(const QString& source, const QString& destination); // error text or empty
    static bool removeTree(const QString& path);

private:
    Outcome moveConfirmed(const QString& bundle);

    InstallLocation& location_;
    qint64 pid_;
};

} // namespace zv
