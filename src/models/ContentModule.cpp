#include "models/ContentModule.h"

#include "models/TextCompare.h"

#include <QCoreApplication>
#include <QLocale>

namespace zv::detail_ContentModule {

ContentModule medical() {
    ContentModule m;
    m.slug = QStringLiteral("medical");
    m.displayName = QCoreApplication::translate("ContentModule", "Medizin");
    m.icon = ZVIcon::stethoscope;
    m.contexts = {
        {QStringLiteral("allgemein"), QCoreApplication::translate("ContentModule", "Allgemein")},
        {QStringLiteral("aesthetik"), QCoreApplication::translate("ContentModule", "Ästhetische Medizin")},
        {QStringLiteral("kardiologie"),
         QCoreApplication::translate("ContentModule", "Innere Medizin / Kardiologie")},
        {QStringLiteral("nuklearmedizin"),
         QCoreApplication::translate("ContentModule", "Nuklearmedizin / Schilddrüse")}};
    m.forcesEnhancement = true;
    m.forcesLiveStyle = true;
    m.hasOwnRetention = true;
    m.defaultRetention = HistoryRetention::thirtyDays;
    m.usesDictationDevices = true;
    ContentModule::Copy& c = m.copy;
    c.adaptiveFootnote = QCoreApplication::translate(
        "ContentModule", "Passt das Diktat automatisch an die Zielanwendung an. In erkannten "
                         "Medizin-Programmen wie Latido gilt die Fachsprache Ihrer Fachrichtung.");
    c.verticalFootnote = QCoreApplication::translate(
        "ContentModule",
        "Die Fachsprache Ihrer Fachrichtung gilt in allen Programmen, unabhängig von der Programmerkennung.");
    c.contextRowTitle = QCoreApplication::translate("ContentModule", "Fachrichtung");
    c.recognizedAppsTitle = QCoreApplication::translate("ContentModule", "Erkannte Medizin-Programme");
    c.recognizedAppsIntro = QCoreApplication::translate(
        "ContentModule", "Im adaptiven Modus schaltet das Diktat in diesen Programmen automatisch "
                         "auf die Fachsprache Ihrer Fachrichtung.");
    c.recognizedApps = {{QStringLiteral("Latido"), QStringLiteral("app.latido.example")}};
    c.detectionDisabledBody = QCoreApplication::translate(
        "ContentModule", "Medizin-Programme werden erst erkannt, wenn die programmspezifische "
                         "Erkennung im Diktat-Modus aktiviert ist.");
    c.retentionRowTitle = QCoreApplication::translate("ContentModule", "Medizinische Diktate");
    c.retentionRowSubtitle = QCoreApplication::translate(
        "ContentModule", "Gilt für Diktate im Medizin-Modus und in erkannten Medizin-Programmen "
                         "– getrennt von der allgemeinen Aufbewahrung (Daten und Privatsphäre).");
    c.retentionConfirmNoun = QCoreApplication::translate("ContentModule", "medizinischen Diktate");
    c.retentionConfirmTitleNoun = QCoreApplication::translate("ContentModule", "Medizin-Diktate");
    c.welcomeTitle = QCoreApplication::translate("ContentModule", "Willkommen im Medizin-Modul");
    c.welcomeBody = {
        QCoreApplication::translate(
            "ContentModule", "Ihr Medizin-Modul ist aktiv. ZelvanVoice schreibt Ihre Diktate jetzt in der "
                             "Fachsprache Ihrer Fachrichtung, mit Fachbegriffen, Abkürzungen und "
                             "Dosierschemata."),
        QCoreApplication::translate("ContentModule",
                                    "Die Einrichtung für Ihre Praxis dauert etwa zwei Minuten.")};
    c.welcomeImage = QStringLiteral("MedicalWelcomeWave");
    c.setupRecognizedChoiceTitle = QCoreApplication::translate("ContentModule", "In Latido");
    c.setupRecognizedChoiceBody = QCoreApplication::translate(
        "ContentModule", "ZelvanVoice erkennt Latido und schaltet dort automatisch auf "
                         "Ihre Fachrichtung. In anderen Programmen diktieren Sie wie "
                         "gewohnt.");
    c.setupPunctuationBody = QCoreApplication::translate(
        "ContentModule", "In der Fachsprache setzt ZelvanVoice Satzzeichen nur, wenn Sie sie "
                         "diktieren. So bleiben Formularfelder wie Name oder Geburtsdatum frei "
                         "von Punkt und Komma.");
    c.setupPunctuationExample = QCoreApplication::translate(
        "ContentModule", "„Seit drei Wochen Belastungsdyspnoe **Punkt** Ramipril fünf "
                         "Milligramm eins null null **Punkt**“");
    c.setupPlainExample = QCoreApplication::translate(
        "ContentModule", "„Seit drei Wochen Belastungsdyspnoe, Ramipril fünf Milligramm einmal täglich.“");
    c.setupSuccessRecognized =
        QCoreApplication::translate("ContentModule", "So diktieren Sie ab jetzt in Latido.");
    c.setupBuiltInTerms = QCoreApplication::translate(
        "ContentModule", "Die meisten medizinischen Fachbegriffe erkennt ZelvanVoice bereits von Haus aus.");
    c.setupNamesBody = QCoreApplication::translate(
        "ContentModule", "Hinterlegen Sie Ihren Namen, Ihre Praxis und häufige Überweiser einmal in "
                         "der richtigen Schreibweise. Dann erscheinen sie künftig korrekt im Diktat.");
    c.setupNamesPlaceholder = QCoreApplication::translate("ContentModule", "z. B. Dr. Lena Korvik");
    c.setupDoneSettings = QCoreApplication::translate(
        "ContentModule",
        "Fachrichtung, Aufbewahrung und Diktiergerät ändern Sie unter Einstellungen > Medizin.");
    c.setupOfferMessage = QCoreApplication::translate("ContentModule", "Medizin-Modul einrichten");
    c.setupOfferDetail = QCoreApplication::translate("ContentModule", "Das dauert etwa zwei Minuten.");
    return m;
}

ContentModule legal() {
    ContentModule m;
    m.slug = QStringLiteral("legal");
    m.displayName = QCoreApplication::translate("ContentModule", "Recht & Kanzlei");
    m.icon = ZVIcon::scale;
    m.contexts = {{QStringLiteral("recht"), QCoreApplication::translate("ContentModule", "Recht & Kanzlei")}};
    m.forcesEnhancement = true;
    m.forcesLiveStyle = true;
    m.hasOwnRetention = true;
    m.defaultRetention = HistoryRetention::thirtyDays;
    m.usesDictationDevices = true;
    ContentModule::Copy& c = m.copy;
    c.adaptiveFootnote =
        QCoreApplication::translate("ContentModule", "Passt das Diktat automatisch an die Zielanwendung an.");
    c.verticalFootnote = QCoreApplication::translate(
        "ContentModule",
        "Die rechtliche Fachsprache gilt in allen Programmen, unabhängig von der Programmerkennung.");
    c.contextRowTitle = QCoreApplication::translate("ContentModule", "Rechtsgebiet");
    c.recognizedAppsTitle = QCoreApplication::translate("ContentModule", "Erkannte Programme");
    c.retentionRowTitle = QCoreApplication::translate("ContentModule", "Rechtliche Diktate");
    c.retentionRowSubtitle = QCoreApplication::translate(
        "ContentModule", "Getrennt von der allgemeinen Aufbewahrung (Daten und Privatsphäre).");
    c.retentionConfirmNoun = QCoreApplication::translate("ContentModule", "rechtlichen Diktate");
    c.retentionConfirmTitleNoun = QCoreApplication::translate("ContentModule", "Rechtliche Diktate");
    c.welcomeTitle = QCoreApplication::translate("ContentModule", "Willkommen im Modul Recht & Kanzlei");
    c.welcomeBody = {
        QCoreApplication::translate(
            "ContentModule", "Ihr Modul Recht & Kanzlei ist aktiv. ZelvanVoice schreibt Ihre Diktate jetzt "
                             "in rechtlicher Fachsprache, mit Fachbegriffen und Abkürzungen."),
        QCoreApplication::translate("ContentModule",
                                    "Die Einrichtung für Ihre Kanzlei dauert etwa zwei Minuten.")};
    c.welcomeImage = QStringLiteral("ModuleWelcomeWave");
    c.setupPunctuationBody = QCoreApplication::translate(
        "ContentModule", "In der Fachsprache setzt ZelvanVoice Satzzeichen nur, wenn Sie sie diktieren.");
    c.setupPunctuationExample = QCoreApplication::translate(
        "ContentModule", "„Die Klägerin beantragt **Komma** die Beklagte zur Zahlung von "
                         "dreitausend Euro zu verurteilen **Punkt**“");
    c.setupPlainExample = QCoreApplication::translate(
        "ContentModule",
        "„Die Klägerin beantragt, die Beklagte zur Zahlung von dreitausend Euro zu verurteilen.“");
    c.setupBuiltInTerms = QCoreApplication::translate(
        "ContentModule", "Die meisten juristischen Fachbegriffe erkennt ZelvanVoice bereits von Haus aus.");
    c.setupNamesBody = QCoreApplication::translate(
        "ContentModule", "Hinterlegen Sie Ihren Namen, Ihre Kanzlei und häufige Mandanten einmal in "
                         "der richtigen Schreibweise. Dann erscheinen sie künftig korrekt im Diktat.");
    c.setupNamesPlaceholder = QCoreApplication::translate("ContentModule", "z. B. Kanzlei Korvik");
    c.setupDoneSettings = QCoreApplication::translate(
        "ContentModule", "Aufbewahrung und Diktiergerät ändern Sie unter Einstellungen > Recht & Kanzlei.");
    c.setupOfferMessage = QCoreApplication::translate("ContentModule", "Modul Recht & Kanzlei einrichten");
    c.setupOfferDetail = QCoreApplication::translate("ContentModule", "Das dauert etwa zwei Minuten.");
    return m;
}

} // namespace zv::detail_ContentModule

namespace zv {

namespace detail_ContentModule {
// The modules' texts are the interface's: a set per interface language, made once in it (the
// interface language is settled before anything asks, and the German set stays valid for whoever
// holds one of its modules).
bool interfaceIsEnglish() {
    return QLocale().language() == QLocale::English;
}
} // namespace detail_ContentModule

const std::vector<ContentModule>& ContentModule::all() {
    if (detail_ContentModule::interfaceIsEnglish()) {
        static const std::vector<ContentModule> english{detail_ContentModule::medical(),
                                                        detail_ContentModule::legal()};
        return english;
    }
    static const std::vector<ContentModule> german{detail_ContentModule::medical(),
                                                   detail_ContentModule::legal()};
    return german;
}

const ContentModule* ContentModule::find(const QString& slug) {
    for (const ContentModule& m : all())
        if (canonicallyEqual(m.slug, slug))
            return &m;
    return nullptr;
}

const QHash<QString, const ContentModule*>& ContentModule::byContextKey() {
    auto make = [] {
        QHash<QString, const ContentModule*> t;
        for (const ContentModule& m : all())
            for (const Context& c : m.contexts)
                t.insert(c.key, &m);
        return t;
    };
    if (detail_ContentModule::interfaceIsEnglish()) {
        static const QHash<QString, const ContentModule*> english = make();
        return english;
    }
    static const QHash<QString, const ContentModule*> german = make();
    return german;
}

const ContentModule* ContentModule::lookup(const QString& contextKey) {
    return byContextKey().value(contextKey);
}

} // namespace zv
