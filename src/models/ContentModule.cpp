#include "models/ContentModule.h"

#include "models/TextCompare.h"

namespace zv::detail_ContentModule {

ContentModule medical() {
    ContentModule m;
    m.slug = QStringLiteral("medical");
    m.displayName = QStringLiteral("Medizin");
    m.icon = ZVIcon::stethoscope;
    m.contexts = {{QStringLiteral("allgemein"), QStringLiteral("Allgemein")},
                  {QStringLiteral("aesthetik"), QStringLiteral("Ästhetische Medizin")},
                  {QStringLiteral("kardiologie"), QStringLiteral("Innere Medizin / Kardiologie")},
                  {QStringLiteral("nuklearmedizin"), QStringLiteral("Nuklearmedizin / Schilddrüse")}};
    m.forcesEnhancement = true;
    m.forcesLiveStyle = true;
    m.hasOwnRetention = true;
    m.defaultRetention = HistoryRetention::thirtyDays;
    m.usesDictationDevices = true;
    ContentModule::Copy& c = m.copy;
    c.adaptiveFootnote =
        QStringLiteral("Passt das Diktat automatisch an die Zielanwendung an. In erkannten "
                       "Medizin-Programmen wie Latido gilt die Fachsprache Ihrer Fachrichtung.");
    c.verticalFootnote = QStringLiteral(
        "Die Fachsprache Ihrer Fachrichtung gilt in allen Programmen, unabhängig von der Programmerkennung.");
    c.contextRowTitle = QStringLiteral("Fachrichtung");
    c.recognizedAppsTitle = QStringLiteral("Erkannte Medizin-Programme");
    c.recognizedAppsIntro =
        QStringLiteral("Im adaptiven Modus schaltet das Diktat in diesen Programmen automatisch "
                       "auf die Fachsprache Ihrer Fachrichtung.");
    c.recognizedApps = {{QStringLiteral("Latido"), QStringLiteral("app.latido.example")}};
    c.detectionDisabledBody =
        QStringLiteral("Medizin-Programme werden erst erkannt, wenn die programmspezifische "
                       "Erkennung im Diktat-Modus aktiviert ist.");
    c.retentionRowTitle = QStringLiteral("Medizinische Diktate");
    c.retentionRowSubtitle =
        QStringLiteral("Gilt für Diktate im Medizin-Modus und in erkannten Medizin-Programmen "
                       "– getrennt von der allgemeinen Aufbewahrung (Daten und Privatsphäre).");
    c.retentionConfirmNoun = QStringLiteral("medizinischen Diktate");
    c.retentionConfirmTitleNoun = QStringLiteral("Medizin-Diktate");
    c.welcomeTitle = QStringLiteral("Willkommen im Medizin-Modul");
    c.welcomeBody = {
        QStringLiteral("Ihr Medizin-Modul ist aktiv. ZelvanVoice schreibt Ihre Diktate jetzt in der "
                       "Fachsprache Ihrer Fachrichtung, mit Fachbegriffen, Abkürzungen und "
                       "Dosierschemata."),
        QStringLiteral("Die Einrichtung für Ihre Praxis dauert etwa zwei Minuten.")};
    c.welcomeImage = QStringLiteral("MedicalWelcomeWave");
    c.setupRecognizedChoiceTitle = QStringLiteral("In Latido");
    c.setupRecognizedChoiceBody =
        QStringLiteral("ZelvanVoice erkennt Latido und schaltet dort automatisch auf "
                       "Ihre Fachrichtung. In anderen Programmen diktieren Sie wie "
                       "gewohnt.");
    c.setupPunctuationBody =
        QStringLiteral("In der Fachsprache setzt ZelvanVoice Satzzeichen nur, wenn Sie sie "
                       "diktieren. So bleiben Formularfelder wie Name oder Geburtsdatum frei "
                       "von Punkt und Komma.");
    c.setupPunctuationExample = QStringLiteral("„Seit drei Wochen Belastungsdyspnoe **Punkt** Ramipril fünf "
                                               "Milligramm eins null null **Punkt**“");
    c.setupPlainExample =
        QStringLiteral("„Seit drei Wochen Belastungsdyspnoe, Ramipril fünf Milligramm einmal täglich.“");
    c.setupSuccessRecognized = QStringLiteral("So diktieren Sie ab jetzt in Latido.");
    c.setupBuiltInTerms =
        QStringLiteral("Die meisten medizinischen Fachbegriffe erkennt ZelvanVoice bereits von Haus aus.");
    c.setupNamesBody =
        QStringLiteral("Hinterlegen Sie Ihren Namen, Ihre Praxis und häufige Überweiser einmal in "
                       "der richtigen Schreibweise. Dann erscheinen sie künftig korrekt im Diktat.");
    c.setupNamesPlaceholder = QStringLiteral("z. B. Dr. Lena Korvik");
    c.setupDoneSettings = QStringLiteral(
        "Fachrichtung, Aufbewahrung und Diktiergerät ändern Sie unter Einstellungen > Medizin.");
    c.setupOfferMessage = QStringLiteral("Medizin-Modul einrichten");
    c.setupOfferDetail = QStringLiteral("Das dauert etwa zwei Minuten.");
    return m;
}

ContentModule legal() {
    ContentModule m;
    m.slug = QStringLiteral("legal");
    m.displayName = QStringLiteral("Recht & Kanzlei");
    m.icon = ZVIcon::scale;
    m.contexts = {{QStringLiteral("recht"), QStringLiteral("Recht & Kanzlei")}};
    m.forcesEnhancement = true;
    m.forcesLiveStyle = true;
    m.hasOwnRetention = true;
    m.defaultRetention = HistoryRetention::thirtyDays;
    m.usesDictationDevices = true;
    ContentModule::Copy& c = m.copy;
    c.adaptiveFootnote = QStringLiteral("Passt das Diktat automatisch an die Zielanwendung an.");
    c.verticalFootnote = QStringLiteral(
        "Die rechtliche Fachsprache gilt in allen Programmen, unabhängig von der Programmerkennung.");
    c.contextRowTitle = QStringLiteral("Rechtsgebiet");
    c.recognizedAppsTitle = QStringLiteral("Erkannte Programme");
    c.retentionRowTitle = QStringLiteral("Rechtliche Diktate");
    c.retentionRowSubtitle =
        QStringLiteral("Getrennt von der allgemeinen Aufbewahrung (Daten und Privatsphäre).");
    c.retentionConfirmNoun = QStringLiteral("rechtlichen Diktate");
    c.retentionConfirmTitleNoun = QStringLiteral("Rechtliche Diktate");
    c.welcomeTitle = QStringLiteral("Willkommen im Modul Recht & Kanzlei");
    c.welcomeBody = {
        QStringLiteral("Ihr Modul Recht & Kanzlei ist aktiv. ZelvanVoice schreibt Ihre Diktate jetzt "
                       "in rechtlicher Fachsprache, mit Fachbegriffen und Abkürzungen."),
        QStringLiteral("Die Einrichtung für Ihre Kanzlei dauert etwa zwei Minuten.")};
    c.welcomeImage = QStringLiteral("ModuleWelcomeWave");
    c.setupPunctuationBody =
        QStringLiteral("In der Fachsprache setzt ZelvanVoice Satzzeichen nur, wenn Sie sie diktieren.");
    c.setupPunctuationExample =
        QStringLiteral("„Die Klägerin beantragt **Komma** die Beklagte zur Zahlung von "
                       "dreitausend Euro zu verurteilen **Punkt**“");
    c.setupPlainExample = QStringLiteral(
        "„Die Klägerin beantragt, die Beklagte zur Zahlung von dreitausend Euro zu verurteilen.“");
    c.setupBuiltInTerms =
        QStringLiteral("Die meisten juristischen Fachbegriffe erkennt ZelvanVoice bereits von Haus aus.");
    c.setupNamesBody =
        QStringLiteral("Hinterlegen Sie Ihren Namen, Ihre Kanzlei und häufige Mandanten einmal in "
                       "der richtigen Schreibweise. Dann erscheinen sie künftig korrekt im Diktat.");
    c.setupNamesPlaceholder = QStringLiteral("z. B. Kanzlei Korvik");
    c.setupDoneSettings =
        QStringLiteral("Aufbewahrung und Diktiergerät ändern Sie unter Einstellungen > Recht & Kanzlei.");
    c.setupOfferMessage = QStringLiteral("Modul Recht & Kanzlei einrichten");
    c.setupOfferDetail = QStringLiteral("Das dauert etwa zwei Minuten.");
    return m;
}

} // namespace zv::detail_ContentModule

namespace zv {

const std::vector<ContentModule>& ContentModule::all() {
    static const std::vector<ContentModule> modules{detail_ContentModule::medical(),
                                                    detail_ContentModule::legal()};
    return modules;
}

const ContentModule* ContentModule::find(const QString& slug) {
    for (const ContentModule& m : all())
        if (canonicallyEqual(m.slug, slug))
            return &m;
    return nullptr;
}

const QHash<QString, const ContentModule*>& ContentModule::byContextKey() {
    static const QHash<QString, const ContentModule*> table = [] {
        QHash<QString, const ContentModule*> t;
        for (const ContentModule& m : all())
            for (const Context& c : m.contexts)
                t.insert(c.key, &m);
        return t;
    }();
    return table;
}

const ContentModule* ContentModule::lookup(const QString& contextKey) {
    return byContextKey().value(contextKey);
}

} // namespace zv
