#pragma once
// The link between the text-module editor and the body's text area: it colours the field syntax
// of the area's document as the user types (brackets, bars and default stars dimmed, field
// contents in the medium weight; the colours live in the layout, not in the document, so they
// never reach the undo stack), carries typed text to the editor and the editor's text into the
// area, inserts fields at the cursor as one undo step, and turns a double-click on a closed field
// into a call of `onFieldDoubleClick` (any other double-click selects a word as usual).

#include "views/textmodules/TextModuleSourceScan.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QSyntaxHighlighter>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace zv {

// Opens a closed field of the body on a double-click.
class TextModuleFieldOpener {
public:
    virtual ~TextModuleFieldOpener() = default;
    // True when the double-click was handled.
    virtual bool openField(SourceRange range, const TextModuleField& field) = 0;
};

class TextModuleSourceHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit TextModuleSourceHighlighter(QTextDocument* document);
    void setColours(const QColor& marker, int fieldWeight);

protected:
    void highlightBlock(const QString& text) override;

private:
    QTextCharFormat marker_;
    QTextCharFormat contents_;
};

class TextModuleSourceController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the text-module editor makes the link to its body editor")
    // The dimmed colour of brackets, bars and default stars.
    Q_PROPERTY(QColor markerColor READ markerColor WRITE setMarkerColor NOTIFY stylingChanged)
    // Extra space between lines, in points.
    Q_PROPERTY(double lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY stylingChanged)
    Q_PROPERTY(bool attached READ attached NOTIFY attachedChanged)

public:
    explicit TextModuleSourceController(QObject* parent = nullptr);
    ~TextModuleSourceController() override;

    // The text area of the body, and its document; the controller follows it until it goes.
    Q_INVOKABLE void attach(QQuickItem* textArea, QQuickTextDocument* document);
    // The document alone, without an area (no selection, focus or double-click).
    void attachDocument(QTextDocument* document);
    bool attached() const { return !document_.isNull(); }
    QQuickItem* textArea() const { return textArea_; }
    QTextDocument* document() const;

    QColor markerColor() const { return markerColor_; }
    void setMarkerColor(const QColor& colour);
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double spacing);

    // The area's text: its paragraphs joined by line feeds, no-break spaces kept.
    QString text() const;
    // Puts `text` into the area unless it holds it already (the selection then stays).
    void setText(const QString& text);
    SourceRange selection() const;
    void select(SourceRange range);
    void focusArea();
    // Replaces `range` by `text` as one undo step; false without an area or for a range past the end.
    bool replace(SourceRange range, const QString& text);

    // Who opens a double-clicked closed field; none: nobody. It outlives this controller.
    void setFieldOpener(TextModuleFieldOpener* opener) { fieldOpener_ = opener; }
    // The double-click path: the field under `index` of the current text, passed on.
    bool handleDoubleClick(qsizetype index);

Q_SIGNALS:
    // The user changed the text (typing, pasting, undo, an insertion by the editor).
    void textEdited(const QString& text);
    void stylingChanged();
    void attachedChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextModuleFieldOpener* fieldOpener_ = nullptr;
    void documentChanged();
    void applyLineSpacing();

    QPointer<QQuickItem> textArea_;
    QPointer<QQuickTextDocument> quickDocument_;
    QPointer<QTextDocument> document_;
    QPointer<TextModuleSourceHighlighter> highlighter_;
    QColor markerColor_{0x99, 0x99, 0x99};
    double lineSpacing_ = 0;
    QString known_;
    bool applying_ = false;
};

} // namespace zv
