#pragma once
// ZVHomeHero: the start page's readiness hero, laid out and drawn by one item. On the banner
// picture of the hero card (its frame and padding, see ZVHomeHeroCard): the top row — the line
// that says whether dictation works now (a dot and a text), the microphone's pill, the connected
// dictation device's pill and the main language's pill, wrapping as a flow layout wraps them —
// and below it the headline ("Halte", the dictation keys as large caps, "und sprich." on one line
// when they fit, otherwise the last words below, never wrapping a word or shrinking the type), the
// line below it and the pills of the assistant's and live translation's shortcuts, again a flow.
// The headline block sits at the bottom of at least 158, so it sits low in a tall card.
//
// The main window shows the hero in its first frame: one picture for all of it costs a fraction
// of an item and a painting for each part. What the pointer, the keyboard and assistive
// technology reach are light parts that draw nothing (ZVHomeHeroPart): one per pill and one for
// the headline's keys, with the hover, press and click of a button, placed over what they stand
// for, the anchors of the popovers, tips and editors. The device's part is made while a device is
// connected; the parts that only assistive technology reads (the readiness line, the headline's
// texts, the pills' keys) once it is active.

#include "components/BareButtonItem.h"
#include "components/ControlAccessibility.h"
#include "components/GlassPillItem.h"
#include "components/KeycapRowItem.h"
#include "components/TextLine.h"
#include "components/WindowPaintedItem.h"

#include <QGlyphRun>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace zv {

class MainShortcutFieldModel;
class MainShortcutFields;
class ZVEnv;
class ZVHomeHero;

// A part of the hero the pointer and the keyboard reach: a pill, or the headline's keys. Lit
// while hovered, while its popover is open (`open`, set by the hero) or while its shortcut's
// editor shows (`editing`). A part of a shortcut keeps its tip and its editor once they are made.
class ZVHomeHeroPart : public zv::ZVBareButton {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)
    Q_PROPERTY(bool lit READ lit NOTIFY litChanged)
    // The shortcut it shows (none for the microphone, the device and the language).
    Q_PROPERTY(zv::MainShortcutFieldModel* field READ field NOTIFY fieldChanged)
    Q_PROPERTY(QObject* tip READ tip WRITE setTip NOTIFY tipChanged)
    Q_PROPERTY(QObject* editor READ editor WRITE setEditor NOTIFY editorChanged)

public:
    explicit ZVHomeHeroPart(QQuickItem* parent = nullptr);
    ~ZVHomeHeroPart() override;

    bool editing() const { return editing_; }
    void setEditing(bool on);
    bool lit() const { return lit_; }
    MainShortcutFieldModel* field() const { return field_; }
    QObject* tip() const { return tip_; }
    void setTip(QObject* tip);
    QObject* editor() const { return editor_; }
    void setEditor(QObject* editor);

    // What it shows: a pill's face, or the headline's keys (a pill's keys are in its face).
    const GlassPillFace& face() const { return face_; }
    const std::vector<ZVKeycapRow::Cap>& keyCaps() const {
        return face_.keyCaps().empty() ? caps_ : face_.keyCaps();
    }

Q_SIGNALS:
    void editingChanged();
    void litChanged();
    void fieldChanged();
    void tipChanged();
    void editorChanged();

protected:
    void hoverChange() override;

private:
    friend class ZVHomeHero;

    ZVHomeHero* hero() const;
    void setOpen(bool open);
    void setField(MainShortcutFieldModel* field);
    void updateLit();
    // Has assistive technology read a pill's keys as the row of caps they stand for (made once it
    // is active).
    void nameKeys(const QString& label);

    bool shortcut_ = false; // a shortcut's: it has a tip and an editor
    bool open_ = false;
    bool editing_ = false;
    bool lit_ = false;
    QPointer<MainShortcutFieldModel> field_;
    QPointer<QObject> tip_;
    QPointer<QObject> editor_;
    GlassPillFace face_;
    // The headline's keys: large caps, in their row (its top-left corner at the part's).
    std::vector<ZVKeycapRow::Cap> caps_;
    ZVKeycapRow::Look capsLook_;
    QQuickItem* keysPart_ = nullptr;
    ControlAccessibility keysAccessibility_;
};

// The base named in full: the QML type registry reads the name as written.
class ZVHomeHero : public zv::ZVWindowPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString readinessText READ readinessText WRITE setReadinessText NOTIFY contentChanged)
    Q_PROPERTY(bool ready READ ready WRITE setReady NOTIFY contentChanged)
    Q_PROPERTY(
        QString microphoneCaption READ microphoneCaption WRITE setMicrophoneCaption NOTIFY contentChanged)
    Q_PROPERTY(QString languageCaption READ languageCaption WRITE setLanguageCaption NOTIFY contentChanged)
    // The connected dictation device's name; empty while none is connected.
    Q_PROPERTY(QString deviceCaption READ deviceCaption WRITE setDeviceCaption NOTIFY contentChanged)
    // Whether the microphone's and the language's popovers show: their pills stay lit.
    Q_PROPERTY(bool microphoneOpen READ microphoneOpen WRITE setMicrophoneOpen NOTIFY microphoneOpenChanged)
    Q_PROPERTY(bool languageOpen READ languageOpen WRITE setLanguageOpen NOTIFY languageOpenChanged)
    // The shortcuts whose keys it shows: the dictation's in the headline, the assistant's and live
    // translation's in their pills.
    Q_PROPERTY(zv::MainShortcutFields* shortcuts READ shortcuts WRITE setShortcuts NOTIFY shortcutsChanged)
    // Its words: the headline's before and after the keys, the line below it, the cap shown
    // without a key, what a click on a shortcut does, and the two shortcuts' names (its own
    // translated ones unless given others).
    Q_PROPERTY(QString leading READ leading WRITE setLeading NOTIFY textsChanged)
    Q_PROPERTY(QString trailing READ trailing WRITE setTrailing NOTIFY textsChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY textsChanged)
    Q_PROPERTY(QString keysPlaceholder READ keysPlaceholder WRITE setKeysPlaceholder NOTIFY textsChanged)
    Q_PROPERTY(
        QString changeDescription READ changeDescription WRITE setChangeDescription NOTIFY textsChanged)
    Q_PROPERTY(QString assistantCaption READ assistantCaption WRITE setAssistantCaption NOTIFY textsChanged)
    Q_PROPERTY(
        QString translationCaption READ translationCaption WRITE setTranslationCaption NOTIFY textsChanged)
    // The parts the popovers of the microphone and the language lie below.
    Q_PROPERTY(QQuickItem* microphoneItem READ microphoneItem CONSTANT)
    Q_PROPERTY(QQuickItem* languageItem READ languageItem CONSTANT)
    // Whether the headline's three parts share one line, and the headline's height: its first
    // line, and the last words' line below it when they go there.
    Q_PROPERTY(bool oneRow READ oneRow NOTIFY layoutChanged)
    Q_PROPERTY(qreal headlineHeight READ headlineHeight NOTIFY layoutChanged)

public:
    static constexpr qreal kTopRowSpacing = 8;
    static constexpr qreal kHeadlineGap = 22;
    static constexpr qreal kHeadlineMinimumHeight = 158;
    static constexpr qreal kKeysGap = 11;

    explicit ZVHomeHero(QQuickItem* parent = nullptr);
    ~ZVHomeHero() override;

    QString readinessText() const { return readinessText_; }
    void setReadinessText(const QString& text);
    bool ready() const { return ready_; }
    void setReady(bool ready);
    QString microphoneCaption() const { return microphoneCaption_; }
    void setMicrophoneCaption(const QString& caption);
    QString languageCaption() const { return languageCaption_; }
    void setLanguageCaption(const QString& caption);
    QString deviceCaption() const { return deviceCaption_; }
    void setDeviceCaption(const QString& caption);
    bool microphoneOpen() const { return microphoneOpen_; }
    void setMicrophoneOpen(bool open);
    bool languageOpen() const { return languageOpen_; }
    void setLanguageOpen(bool open);
    MainShortcutFields* shortcuts() const { return shortcuts_; }
    void setShortcuts(MainShortcutFields* shortcuts);
    QString leading() const { return leading_; }
    void setLeading(const QString& text);
    QString trailing() const { return trailing_; }
    void setTrailing(const QString& text);
    QString note() const { return note_; }
    void setNote(const QString& text);
    QString keysPlaceholder() const { return keysPlaceholder_; }
    void setKeysPlaceholder(const QString& text);
    QString changeDescription() const { return changeDescription_; }
    void setChangeDescription(const QString& text);
    QString assistantCaption() const { return assistantCaption_; }
    void setAssistantCaption(const QString& caption);
    QString translationCaption() const { return translationCaption_; }
    void setTranslationCaption(const QString& caption);
    QQuickItem* microphoneItem() const { return microphone_; }
    QQuickItem* languageItem() const { return language_; }
    bool oneRow() const { return oneRow_; }
    qreal headlineHeight() const { return headlineHeight_; }

    void paint(QPainter* painter) override;
    QByteArray pictureKey() const override;
    OpaqueCover opaqueCover() const override;

Q_SIGNALS:
    void contentChanged();
    void microphoneOpenChanged();
    void languageOpenChanged();
    void shortcutsChanged();
    void textsChanged();
    void layoutChanged();
    void microphoneClicked();
    void languageClicked();
    // The pointer first rests on a shortcut's part without a tip, or its editor is first wanted.
    void tipWanted(QQuickItem* part);
    void editorWanted(QQuickItem* part);

protected:
    void classBegin() override;
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    friend class ZVHomeHeroPart;

    // A part in the child order of the focus chain and of assistive technology, after `after`
    // (first when null).
    ZVHomeHeroPart* makePart(const QString& name, const QString& icon, QQuickItem* after);
    ZVHomeHeroPart* makeShortcutPart(const QString& name, MainShortcutFieldModel* field, QQuickItem* after);
    void updateDevice();
    // A part became lit or went dark.
    void partLit(ZVHomeHeroPart* part);
    void followField(MainShortcutFieldModel* field);
    void relayout();
    void layOutOnce();
    void placeReadParts();

    QString readinessText_;
    bool ready_ = false;
    QString microphoneCaption_;
    QString languageCaption_;
    QString deviceCaption_;
    QString assistantCaption_;
    QString translationCaption_;
    bool microphoneOpen_ = false;
    bool languageOpen_ = false;
    QPointer<MainShortcutFields> shortcuts_;
    QString leading_;
    QString trailing_;
    QString note_;
    QString keysPlaceholder_;
    QString changeDescription_;
    QPointer<ZVEnv> env_;
    SettlingLayout layout_;

    ZVHomeHeroPart* microphone_ = nullptr;
    ZVHomeHeroPart* device_ = nullptr; // while a device is connected
    ZVHomeHeroPart* language_ = nullptr;
    ZVHomeHeroPart* keys_ = nullptr;
    ZVHomeHeroPart* assistant_ = nullptr;
    ZVHomeHeroPart* translation_ = nullptr;

    // As laid out, in the hero: the readiness line's dot and text, and the headline's texts.
    TextLine readinessLine_;
    QRectF readinessRect_;
    QRectF dot_;
    QPointF readinessAt_;
    TextLine leadingLine_;
    TextLine trailingLine_;
    QList<QGlyphRun> noteGlyphs_;
    QString noteShown_;    // the text the note's glyphs are of
    qreal noteWidth_ = -1; // the width the note was laid out at
    qreal noteHeight_ = 0;
    QPointF leadingAt_;
    QPointF trailingAt_;
    QPointF noteAt_;
    QRectF headlineRect_;
    bool oneRow_ = true;
    qreal headlineHeight_ = 0;

    // For assistive technology, made once it is active: the readiness line, and the headline's
    // block with a part over each of its three texts.
    QQuickItem* readinessPart_ = nullptr;
    QQuickItem* headlinePart_ = nullptr;
    QQuickItem* textParts_[3] = {nullptr, nullptr, nullptr};
    ControlAccessibility readinessAccessibility_;
    ControlAccessibility textAccessibility_[3];
    ControlAccessibility partsWanted_;
};

} // namespace zv
