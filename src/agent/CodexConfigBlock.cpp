#include "agent/CodexConfigBlock.h"

#include "agent/AgentIntegrationFiles.h"
#include "agent/AgentPluginPayload.h"
#include "base/Uuid.h"
#include "foundation/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace detail_CodexConfigBlock {

bool zeilenumbruch(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// Line-breaking characters of the normalised form.
bool trennt(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Removes one line break (CR LF counts as one) at the end.
bool umbruchAmEndeEntfernen(QString& s) {
    if (s.endsWith(QLatin1String("\r\n"))) {
        s.chop(2);
        return true;
    }
    if (!s.isEmpty() && zeilenumbruch(s.back())) {
        s.chop(1);
        return true;
    }
    return false;
}

bool umbruchAmAnfangEntfernen(QString& s) {
    if (s.startsWith(QLatin1String("\r\n"))) {
        s.remove(0, 2);
        return true;
    }
    if (!s.isEmpty() && zeilenumbruch(s.front())) {
        s.remove(0, 1);
        return true;
    }
    return false;
}

// Table headers of our block: the hook entries and the trust tables.
bool eigenerKopf(const QString& zeile) {
    static const QRegularExpression eigen(QStringLiteral(
        R"(^(\[\[hooks\.[A-Za-z]+\]\]|\[\[hooks\.[A-Za-z]+\.hooks\]\]|\[hooks\.state\."[^"\\]*"\])$)"));
    return eigen.match(zeile).hasMatch();
}

// What another program put between our markers: every table that is not ours, with the lines
// that follow it up to the next table. Lines end with LF; none when there is nothing.
QString fremderInhalt(const QString& innen) {
    QStringList behalten;
    bool fremd = false;
    const QStringList zeilen = innen.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString& zeile : zeilen) {
        const QString t = zeile.trimmed();
        if (t.startsWith(QLatin1Char('[')))
            fremd = !eigenerKopf(t);
        if (fremd)
            behalten.push_back(zeile);
    }
    while (!behalten.isEmpty() && behalten.back().trimmed().isEmpty())
        behalten.pop_back();
    if (behalten.isEmpty())
        return {};
    return behalten.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// A byte-order mark at the start stays in the text (as U+FEFF), so the file is written back with it.
std::optional<QString> utf8Streng(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Codex's configuration is a small text file; a link to it is followed, but whatever it leads to
// must be a regular file: a pipe or a device in its place is never waited on nor read endlessly.
constexpr qint64 kConfigGrenze = qint64(4) << 20;

std::optional<QByteArray> dateiLesen(const QString& pfad) {
    auto bytes = readRegularFile(pfad, kConfigGrenze, LinkPolicy::follow);
    if (!bytes)
        return std::nullopt;
    return std::move(*bytes);
}

// Overwrites the file's content where it is, without following a link, and syncs it.
bool anOrtSchreiben(const std::string& pfad, const QByteArray& bytes) {
    const int fd = ::open(pfad.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    for (qsizetype geschrieben = 0; ok && geschrieben < bytes.size();) {
        const ssize_t n =
            ::write(fd, bytes.constData() + geschrieben, std::size_t(bytes.size() - geschrieben));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        geschrieben += ok ? n : 0;
    }
    ok = ok && ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace detail_CodexConfigBlock

namespace CodexConfigBlock {

QString startMarker() {
    return QStringLiteral("# >>> ") + AgentPluginPayload::pluginName() +
           QStringLiteral(" >>> (verwaltet von ZelvanVoice \u2014 nicht von Hand \u00e4ndern)");
}

QString endMarker() {
    return QStringLiteral("# <<< ") + AgentPluginPayload::pluginName() + QStringLiteral(" <<<");
}

bool freigabeSchlicht(const QString& wert) {
    for (const QChar c : wert)
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString verwalteterBlock(const QList<Freigabe>& freigaben, const QString& helfer) {
    QStringList zeilen{startMarker()};
    const auto eintrag = [&](const QString& event, const char* verb) {
        zeilen << QStringLiteral("[[hooks.%1]]").arg(event) << QStringLiteral("[[hooks.%1.hooks]]").arg(event)
               << QStringLiteral("type = \"command\"")
               << QStringLiteral("command = \"'%1' %2 codex\"").arg(helfer, QLatin1String(verb))
               << QStringLiteral("timeout = 2") << QString();
    };
    for (const char* event : {"SessionStart", "Stop", "SessionEnd", "PermissionRequest"})
        eintrag(QLatin1String(event), "hook");
    for (const char* event : {"SessionStart", "UserPromptSubmit"})
        eintrag(QLatin1String(event), "context");
    for (const Freigabe& f : freigaben)
        zeilen << QStringLiteral("[hooks.state.\"%1\"]").arg(f.first)
               << QStringLiteral("trusted_hash = \"%1\"").arg(f.second) << QStringLiteral("enabled = true")
               << QString();
    zeilen << endMarker();
    return zeilen.join(QLatin1Char('\n'));
}

QList<QPair<qsizetype, qsizetype>> zeilenTreffer(const QString& marker, const QString& text) {
    using namespace detail_CodexConfigBlock;
    QList<QPair<qsizetype, qsizetype>> treffer;
    // The composed and the decomposed spelling of the marker count as the same text.
    QStringList formen{marker.normalized(QString::NormalizationForm_C)};
    const QString zerlegt = marker.normalized(QString::NormalizationForm_D);
    if (zerlegt != formen.front())
        formen << zerlegt;
    for (const QString& form : formen) {
        for (qsizetype von = 0;;) {
            const qsizetype i = text.indexOf(form, von);
            if (i < 0)
                break;
            const qsizetype ende = i + form.size();
            const bool anfangOk = i == 0 || zeilenumbruch(text.at(i - 1));
            const bool endeOk = ende == text.size() || zeilenumbruch(text.at(ende));
            if (anfangOk && endeOk)
                treffer.push_back({i, form.size()});
            von = ende;
        }
    }
    std::sort(treffer.begin(), treffer.end());
    return treffer;
}

bool enthaeltMarker(const QString& text) {
    for (const QString& marker : {startMarker(), endMarker()})
        if (text.contains(marker.normalized(QString::NormalizationForm_C)) ||
            text.contains(marker.normalized(QString::NormalizationForm_D)))
            return true;
    return false;
}

std::optional<QString> ohneBlock(const QString& text) {
    using namespace detail_CodexConfigBlock;
    const auto s = zeilenTreffer(startMarker(), text);
    const auto e = zeilenTreffer(endMarker(), text);
    if (s.isEmpty() && e.isEmpty()) {
        if (enthaeltMarker(text))
            return std::nullopt;
        return text;
    }
    if (s.size() != 1 || e.size() != 1 || s.front().first >= e.front().first)
        return std::nullopt;
    const qsizetype innenAnfang = s.front().first + s.front().second;
    const QString fremd = fremderInhalt(text.mid(innenAnfang, e.front().first - innenAnfang));

    QString vorher = text.left(s.front().first);
    const bool lfVorBlock = vorher.endsWith(QLatin1Char('\n')) && !vorher.endsWith(QLatin1String("\r\n"));
    if (umbruchAmEndeEntfernen(vorher) && !vorher.isEmpty()) {
        // The block is written after two LFs. When the first one removed was such an LF, the second
        // is one too: a CR before it ends the user's own last line and stays.
        if (lfVorBlock && vorher.endsWith(QLatin1String("\r\n")))
            vorher.chop(1);
        else
            umbruchAmEndeEntfernen(vorher);
    }
    QString nachher = text.mid(e.front().first + e.front().second);
    umbruchAmAnfangEntfernen(nachher);

    const bool vorherOffen = !vorher.isEmpty() && !zeilenumbruch(vorher.back());
    if (!fremd.isEmpty()) {
        // Tables another program put into our block stay, where the block was.
        if (vorherOffen)
            vorher += QLatin1Char('\n');
        if (!vorher.isEmpty())
            vorher += QLatin1Char('\n');
        return vorher + fremd + nachher;
    }
    // The lines before and after the block stay apart.
    if (vorherOffen && !nachher.isEmpty() && !zeilenumbruch(nachher.front()))
        vorher += QLatin1Char('\n');
    return vorher + nachher;
}

std::optional<QString> blockOhneFreigaben(const QString& text) {
    const qsizetype s = text.indexOf(startMarker());
    const qsizetype e = text.indexOf(endMarker());
    if (s < 0 || e < 0 || e <= s)
        return std::nullopt;
    QString block = text.mid(s, e + endMarker().size() - s);
    const qsizetype state = block.indexOf(QLatin1String("[hooks.state."));
    if (state >= 0)
        block = block.left(state).trimmed() + QLatin1Char('\n') + endMarker();
    return block;
}

QString normalisiert(const QString& text) {
    using namespace detail_CodexConfigBlock;
    QStringList teile;
    QString aktuell;
    const auto abschliessen = [&] {
        const QString t = aktuell.trimmed();
        if (!t.isEmpty())
            teile << t;
        aktuell.clear();
    };
    for (const QChar c : text) {
        if (trennt(c))
            abschliessen();
        else
            aktuell += c;
    }
    abschliessen();
    return teile.join(QLatin1Char('\n')).normalized(QString::NormalizationForm_C);
}

} // namespace CodexConfigBlock

bool CodexConfigDatei::vorhanden() const {
    return QFileInfo::exists(configPfad_);
}

std::optional<QString> CodexConfigDatei::lesen() const {
    const auto bytes = detail_CodexConfigBlock::dateiLesen(configPfad_);
    if (!bytes)
        return std::nullopt;
    return detail_CodexConfigBlock::utf8Streng(*bytes);
}

bool CodexConfigDatei::schreibgeschuetzt() const {
    struct stat st {};
    return ::stat(agentNativ(configPfad_).c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

bool CodexConfigDatei::configErsetzen(const QString& neu, const QString& erwartet) const {
    // The link's target receives the text, so a link stays a link.
    char aufgeloest[PATH_MAX];
    const std::string config = agentNativ(configPfad_);
    const std::string ziel = ::realpath(config.c_str(), aufgeloest) ? std::string(aufgeloest) : config;
    struct stat st {};
    const bool bekannt = ::stat(ziel.c_str(), &st) == 0;
    const unsigned rechte = bekannt ? unsigned(st.st_mode & 07777) : 0600u;
    // A file its owner made read-only is not rewritten.
    if (bekannt && (st.st_mode & S_IWUSR) == 0)
        return false;

    if (verzeichnis_ && wire::agentVerzeichnisHaerten(agentNativ(*verzeichnis_)))
        (void)agentDateiAtomarSchreiben(*verzeichnis_ + QStringLiteral("/codex-config.bak.toml"),
                                        QStringLiteral("codex-config.bak.toml.tmp-"), erwartet.toUtf8(),
                                        0600);

    if (lesen() != erwartet)
        return false;
    // A file with further hard links is written in place: a rename would part it from them.
    if (bekannt && S_ISREG(st.st_mode) && st.st_nlink > 1)
        return detail_CodexConfigBlock::anOrtSchreiben(ziel, neu.toUtf8());
    const QString zielPfad = QFile::decodeName(QByteArray::fromStdString(ziel));
    return agentDateiAtomarSchreiben(zielPfad, QStringLiteral("config.toml.zelvanvoice-tmp-"), neu.toUtf8(),
                                     rechte);
}

void CodexConfigDatei::configTempsRaeumen() const {
    const QDir ordner = QFileInfo(configPfad_).dir();
    for (const QString& name :
         ordner.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
        if (name.startsWith(QLatin1String("config.toml.zelvanvoice-tmp-")))
            agentEintragEntfernen(ordner.filePath(name));
}

BlockEntfernung CodexConfigDatei::blockEntfernen() const {
    if (!QFileInfo(configPfad_).exists() && !QFileInfo(configPfad_).isSymLink())
        return BlockEntfernung::ok;
    const std::optional<QString> text = lesen();
    if (!text)
        return BlockEntfernung::fehler;
    if (!CodexConfigBlock::enthaeltMarker(*text))
        return BlockEntfernung::ok;
    const std::optional<QString> rest = CodexConfigBlock::ohneBlock(*text);
    if (!rest)
        return BlockEntfernung::fremd;
    if (schreibgeschuetzt())
        return BlockEntfernung::schreibgeschuetzt;
    if (!configErsetzen(*rest, *text))
        return BlockEntfernung::fehler;
    const std::optional<QString> danach = lesen();
    if (!danach || CodexConfigBlock::enthaeltMarker(*danach))
        return BlockEntfernung::fehler;
    return BlockEntfernung::ok;
}

} // namespace zv
