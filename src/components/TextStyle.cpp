#include "components/TextStyle.h"

#include "foundation/DispatchQueue.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QResource>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>
#include <vector>

namespace zv {

namespace detail_TextStyle {

constexpr double kNaturalLineHeight = 1.193;

QFont::Weight mappedWeight(int weight) {
    switch (weight) {
    case ZVTextStyle::Bold:
        return QFont::Bold;
    case ZVTextStyle::Semibold:
        return QFont::DemiBold;
    case ZVTextStyle::Medium:
        return QFont::Medium;
    case ZVTextStyle::Light:
        return QFont::Light;
    default:
        return QFont::Normal;
    }
}

} // namespace detail_TextStyle

std::vector<InterfaceFace> missingInterfaceFaces(const QList<InterfaceFace>& installed) {
    static const InterfaceFace faces[] = {
        {300, false, "Light"},      {400, false, "Regular"},     {500, false, "Medium"},
        {600, false, "SemiBold"},   {700, false, "Bold"},        {400, true, "Italic"},
        {300, true, "LightItalic"}, {500, true, "MediumItalic"}, {600, true, "SemiBoldItalic"}};
    std::vector<InterfaceFace> missing;
    for (const InterfaceFace& face : faces) {
        const bool present = std::any_of(installed.begin(), installed.end(), [&](const InterfaceFace& i) {
            return i.weight == face.weight && i.italic == face.italic;
        });
        if (!present)
            missing.push_back(face);
    }
    return missing;
}

namespace detail_TextStyle {

QString loadInterfaceFonts() {
    const QString family = QStringLiteral("Inter");
    // The faces the system's fonts hold already (those of the package the program's copies come
    // from, where it is installed) are not added a second time: each added face is read whole.
    QList<InterfaceFace> installed;
    for (const QString& style : QFontDatabase::styles(family))
        installed.push_back({QFontDatabase::weight(family, style), QFontDatabase::italic(family, style)});
    const std::vector<InterfaceFace> wanted = missingInterfaceFaces(installed);
    if (wanted.empty())
        return family;
    QString added = family;
    for (const InterfaceFace& face : wanted) {
        // The faces are stored uncompressed: the database reads them where the program maps
        // them, with no copy of a few megabytes made and paged in first.
        const QResource resource(QStringLiteral(":/zv/fonts/Inter-%1.otf").arg(QLatin1String(face.file)));
        const int id = QFontDatabase::addApplicationFontFromData(resource.uncompressedData());
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            added = families.first();
    }
    // Every added font drops the database's list of families; it is read again here, not by the
    // first text that the window lays out.
    (void)QFontDatabase::families();
    return added;
}

// The fonts are loaded once, on a queue of their own when asked for early, else where first needed.
struct InterfaceFonts {
    std::mutex mutex;
    std::shared_ptr<DispatchQueue> queue;
    std::shared_future<QString> family;
};

InterfaceFonts& interfaceFonts() {
    static InterfaceFonts fonts;
    return fonts;
}

} // namespace detail_TextStyle

void preloadInterfaceFonts() {
    auto& fonts = detail_TextStyle::interfaceFonts();
    const std::lock_guard lock(fonts.mutex);
    if (fonts.family.valid())
        return;
    auto loaded = std::make_shared<std::promise<QString>>();
    fonts.family = loaded->get_future().share();
    fonts.queue = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.fonts"));
    // At the normal priority: the first window waits for the fonts, and on a busy machine a thread
    // that gives way to everything else would only get the processor's leftovers.
    fonts.queue->post([loaded] { loaded->set_value(detail_TextStyle::loadInterfaceFonts()); });
}

bool interfaceFontsLoaded(std::chrono::microseconds wait) {
    auto& fonts = detail_TextStyle::interfaceFonts();
    std::shared_future<QString> family;
    {
        const std::lock_guard lock(fonts.mutex);
        family = fonts.family;
    }
    return !family.valid() || family.wait_for(wait) == std::future_status::ready;
}

void loadTextStyleFonts(const std::function<bool()>& goOn) {
    // The most used first. A font engine is kept per thread, by size in pixels and weight: the
    // styles that share both load once.
    const ZVTextStyle styles[] = {
        ZVTextStyle::body(),       ZVTextStyle::navLabel(),    ZVTextStyle::bodyStrong(),
        ZVTextStyle::bodyMedium(), ZVTextStyle::label(),       ZVTextStyle::caption(),
        ZVTextStyle::note(),       ZVTextStyle::buttonLabel(), ZVTextStyle::subheading(),
        ZVTextStyle::heading(),    ZVTextStyle::screenTitle(), ZVTextStyle::keycap(),
        ZVTextStyle::overline(),   ZVTextStyle::badge(),       ZVTextStyle::title(),
        ZVTextStyle::heroTitle()};
    QList<QFont> fonts;
    for (const ZVTextStyle& style : styles)
        fonts << style.font();
    // The controls' own texts.
    fonts << QGuiApplication::font();
    for (const QFont& font : fonts) {
        if (!goOn())
            return;
        (void)QFontMetricsF(font).height();
    }
}

QString interfaceFontFamily() {
    auto& fonts = detail_TextStyle::interfaceFonts();
    std::shared_future<QString> family;
    {
        const std::lock_guard lock(fonts.mutex);
        if (!fonts.family.valid()) {
            std::promise<QString> loaded;
            loaded.set_value(detail_TextStyle::loadInterfaceFonts());
            fonts.family = loaded.get_future().share();
        }
        family = fonts.family;
    }
    try {
        return family.get();
    } catch (const std::future_error&) {
        // The queue was shut down before it loaded them: load them here.
        const std::lock_guard lock(fonts.mutex);
        std::promise<QString> loaded;
        loaded.set_value(detail_TextStyle::loadInterfaceFonts());
        fonts.family = loaded.get_future().share();
        return fonts.family.get();
    }
}

double ZVTextStyle::lineSpacing() const {
    if (lineHeight_ <= 1.0)
        return 0;
    return std::max(0.0, (lineHeight_ - detail_TextStyle::kNaturalLineHeight) * size_);
}

QFont ZVTextStyle::font(std::optional<int> weightOverride) const {
    // Sizes are logical pixels, some of them fractional (14.5): set as the point size that gives
    // them at the screen's logical resolution.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    const double pointSize = size_ * 72.0 / dpi;
    const QFont::Weight weight = detail_TextStyle::mappedWeight(weightOverride.value_or(weight_));
    const auto build = [&](const QString& family) {
        QFont f = mono_ ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(family);
        if (!mono_)
            f.setFamilies({family});
        f.setPointSizeF(pointSize);
        f.setWeight(weight);
        if (tracking() != 0)
            f.setLetterSpacing(QFont::AbsoluteSpacing, tracking());
        f.setKerning(true);
        return f;
    };
    if (mono_ || !qApp || QThread::currentThread() != qApp->thread())
        return build(interfaceFontFamily());
    // Windows ask for the same few styles for every text they make: each interface font is built
    // once and handed out as a copy (main thread only). The family is part of what is kept, so
    // fonts loaded anew are built anew.
    struct Kept {
        QString family;
        double pointSize;
        QFont::Weight weight;
        double tracking;
        QFont font;
    };
    static auto* const kept = new std::vector<Kept>;
    const QString family = interfaceFontFamily();
    const double spacing = tracking();
    for (const Kept& k : *kept) {
        if (k.pointSize == pointSize && k.weight == weight && k.tracking == spacing && k.family == family)
            return k.font;
    }
    if (kept->size() >= 128)
        kept->clear();
    kept->push_back({family, pointSize, weight, spacing, build(family)});
    return kept->back().font;
}

double ZVTextStyle::textLineHeight() const {
    return QFontMetricsF(font()).height() + lineSpacing();
}

int ZVTextStyle::fixedLineHeight() const {
    if (lineHeight_ <= 1.0)
        return 0;
    return int(std::round(size_ * lineHeight_)); // std::round: halves away from zero
}

ZVTextStyle ZVTextStyle::withSize(double size) const {
    ZVTextStyle s = *this;
    s.size_ = size;
    return s;
}

ZVTextStyle ZVTextStyle::withWeight(int weight) const {
    ZVTextStyle s = *this;
    s.weight_ = weight;
    return s;
}

ZVTextStyle ZVTextStyle::withColor(const QString& token) const {
    ZVTextStyle s = *this;
    s.color_ = token;
    return s;
}

ZVTextStyle ZVTextStyle::screenTitle() {
    return {31, Semibold, -0.018, 1.2, QStringLiteral("zvTextPrimary")};
}
ZVTextStyle ZVTextStyle::heroTitle() {
    return screenTitle().withSize(44);
}
ZVTextStyle ZVTextStyle::title() {
    return {22, Semibold, -0.012, 1.0, QStringLiteral("zvTextPrimary")};
}
ZVTextStyle ZVTextStyle::statValue() {
    return {22, Semibold, -0.01, 1.0, QStringLiteral("zvTextPrimary")};
}
ZVTextStyle ZVTextStyle::heading() {
    return title().withSize(18);
}
ZVTextStyle ZVTextStyle::subheading() {
    return {15, Semibold, 0, 1.0, QStringLiteral("zvTextPrimary")};
}
ZVTextStyle ZVTextStyle::bodyStrong() {
    return {14.5, Semibold, 0, 1.0, QStringLiteral("zvTextPrimary")};
}
ZVTextStyle ZVTextStyle::body() {
    return {14.5, Light, -0.006, 1.5, QStringLiteral("zvTextPrimary")};
}
ZVTextStyle ZVTextStyle::bodyMedium() {
    return body().withWeight(Medium);
}
ZVTextStyle ZVTextStyle::bodyRegular() {
    return body().withWeight(Regular);
}
ZVTextStyle ZVTextStyle::navLabel() {
    return {14.5, Regular, 0, 1.0, QStringLiteral("zvTextPrimary")};
}
ZVTextStyle ZVTextStyle::buttonLabel() {
    return bodyRegular().withSize(14);
}
ZVTextStyle ZVTextStyle::note() {
    return {14, Light, 0, 1.45, QStringLiteral("zvTextSecondary")};
}
ZVTextStyle ZVTextStyle::label() {
    return {13.5, Medium, 0, 1.0, QStringLiteral("zvTextPrimary")};
}
ZVTextStyle ZVTextStyle::caption() {
    return {13.5, Regular, 0, 1.0, QStringLiteral("zvTextSecondary")};
}
ZVTextStyle ZVTextStyle::keycap() {
    return {12.5, Medium, 0.01, 1.0, QStringLiteral("zvTextPrimary")};
}
ZVTextStyle ZVTextStyle::overline() {
    return {12.5, Semibold, 0.02, 1.0, QStringLiteral("zvTextSecondary")};
}
ZVTextStyle ZVTextStyle::badge() {
    return {12, Semibold, 0, 1.0, QStringLiteral("zvTextPrimary")};
}

} // namespace zv
