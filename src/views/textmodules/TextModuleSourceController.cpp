#include "views/textmodules/TextModuleSourceController.h"

#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace zv {

TextModuleSourceHighlighter::TextModuleSourceHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document) {
    contents_.setFontWeight(QFont::Medium);
}

void TextModuleSourceHighlighter::setColours(const QColor& marker, int fieldWeight) {
    marker_.setForeground(marker);
    contents_.setFontWeight(fieldWeight);
    rehighlight();
}

void TextModuleSourceHighlighter::highlightBlock(const QString& text) {
    // A line break inside a field is part of its contents, so only "inside" crosses a paragraph.
    FieldScanState state;
    state.inside = previousBlockState() == 1;
    FieldTokenScan scan;
    scanFieldTokens(QStringView(text), state, scan);
    for (const SourceRange& range : scan.contents)
        setFormat(int(range.location), int(range.length), contents_);
    for (const SourceRange& range : scan.markers)
        setFormat(int(range.location), int(range.length), marker_);
    setCurrentBlockState(state.inside ? 1 : 0);
}

TextModuleSourceController::TextModuleSourceController(QObject* parent) : QObject(parent) {}

TextModuleSourceController::~TextModuleSourceController() {
    if (textArea_)
        textArea_->removeEventFilter(this);
    delete highlighter_;
}

QTextDocument* TextModuleSourceController::document() const {
    return document_;
}

void TextModuleSourceController::attach(QQuickItem* textArea, QQuickTextDocument* document) {
    if (textArea_)
        textArea_->removeEventFilter(this);
    textArea_ = textArea;
    quickDocument_ = document;
    if (textArea_)
        textArea_->installEventFilter(this);
    attachDocument(document ? document->textDocument() : nullptr);
}

void TextModuleSourceController::attachDocument(QTextDocument* document) {
    if (document_ == document)
        return;
    if (document_)
        disconnect(document_, nullptr, this, nullptr);
    delete highlighter_;
    document_ = document;
    if (document_) {
        highlighter_ = new TextModuleSourceHighlighter(document_);
        highlighter_->setColours(markerColor_, QFont::Medium);
        known_ = text();
        connect(document_, &QTextDocument::contentsChanged, this,
                &TextModuleSourceController::documentChanged);
        applyLineSpacing();
    }
    Q_EMIT attachedChanged();
}

void TextModuleSourceController::setMarkerColor(const QColor& colour) {
    if (markerColor_ == colour)
        return;
    markerColor_ = colour;
    if (highlighter_)
        highlighter_->setColours(markerColor_, QFont::Medium);
    Q_EMIT stylingChanged();
}

void TextModuleSourceController::setLineSpacing(double spacing) {
    if (qFuzzyCompare(lineSpacing_ + 1, spacing + 1))
        return;
    lineSpacing_ = spacing;
    applyLineSpacing();
    Q_EMIT stylingChanged();
}

void TextModuleSourceController::applyLineSpacing() {
    // Paragraph formats are document edits: applied after a load only, then the undo history is
    // dropped (a load starts a fresh history anyway). New paragraphs take their predecessor's.
    if (!document_ || document_->isEmpty() || lineSpacing_ <= 0)
        return;
    applying_ = true;
    QTextCursor cursor(document_);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(lineSpacing_, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(format);
    document_->clearUndoRedoStacks();
    applying_ = false;
}

QString TextModuleSourceController::text() const {
    if (!document_)
        return QString();
    QString raw = document_->toRawText();
    raw.replace(QChar::ParagraphSeparator, u'\n');
    return raw;
}

void TextModuleSourceController::setText(const QString& text) {
    if (!document_ || this->text() == text)
        return;
    applying_ = true;
    if (textArea_)
        textArea_->setProperty("text", text);
    else
        document_->setPlainText(text);
    applying_ = false;
    known_ = this->text();
    applyLineSpacing();
}

void TextModuleSourceController::documentChanged() {
    if (applying_)
        return;
    const QString now = text();
    if (now == known_)
        return;
    known_ = now;
    Q_EMIT textEdited(now);
}

SourceRange TextModuleSourceController::selection() const {
    if (!textArea_)
        return {};
    const qsizetype start = textArea_->property("selectionStart").toInt();
    const qsizetype end = textArea_->property("selectionEnd").toInt();
    return {start, end - start};
}

void TextModuleSourceController::select(SourceRange range) {
    if (textArea_)
        QMetaObject::invokeMethod(textArea_, "select", Q_ARG(int, int(range.location)),
                                  Q_ARG(int, int(range.end())));
}

void TextModuleSourceController::focusArea() {
    if (textArea_)
        textArea_->forceActiveFocus(Qt::OtherFocusReason);
}

bool TextModuleSourceController::replace(SourceRange range, const QString& replacement) {
    if (!document_)
        return false;
    const qsizetype length = text().size();
    if (range.location < 0 || range.length < 0 || range.end() > length)
        return false;
    QTextCursor cursor(document_);
    cursor.setPosition(int(range.location));
    cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.insertText(replacement);
    cursor.endEditBlock();
    return true;
}

bool TextModuleSourceController::handleDoubleClick(qsizetype index) {
    if (!document_)
        return false;
    const auto hit = fieldAt(index, text());
    if (!hit || !fieldOpener_)
        return false;
    return fieldOpener_->openField(hit->range, hit->field);
}

bool TextModuleSourceController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == textArea_ && event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        int index = -1;
        QMetaObject::invokeMethod(textArea_, "positionAt", Q_RETURN_ARG(int, index),
                                  Q_ARG(qreal, mouse->position().x()), Q_ARG(qreal, mouse->position().y()));
        if (index >= 0 && handleDoubleClick(index)) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zv
