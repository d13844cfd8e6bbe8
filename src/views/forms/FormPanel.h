#pragma once
// What the two small forms (quick dictionary, feedback) share: where they open, how their window
// is made from its QML file, and how it is brought up holding the keyboard.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariantMap>

#include <memory>

class QQmlEngine;

namespace zv {

class SchwebePanel;
class ScreenSource;

// The form's origin in the screen's own coordinates (origin bottom left, y growing upward):
// centred horizontally and 12 % of the visible height above the vertical centre of `visible`.
QPointF formPanelOrigin(const QRectF& visible, const QSizeF& size);

// The form's window from a QML file of the views module (its root a SchwebePanel), hidden; null,
// with the errors logged, when it cannot be made.
std::unique_ptr<SchwebePanel> makeFormPanel(QQmlEngine& engine, const QString& file,
                                            const QVariantMap& properties);

// Moves the panel to its place on the screen under the mouse; without a screen it stays.
void placeFormPanel(SchwebePanel& panel, const ScreenSource& screens);

// Shows the panel in front without activating the application, holding the keyboard.
void presentFormPanel(SchwebePanel& panel);

} // namespace zv
