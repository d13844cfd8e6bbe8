#pragma once
// Strict JSON readers and the writers for the system's own JSON forms.
// A value of the wrong type reads as absent; integers and doubles are kept apart.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv::json {

// True when the value is a whole number that fits in 64 bits. Qt's parser does not keep "250.0"
// apart from "250", so where the written form matters, compare bytes.
bool isInteger(const QJsonValue& value);

std::optional<QString> string(const QJsonObject& object, QStringView key);
std::optional<bool> boolean(const QJsonObject& object, QStringView key);
// Integer-written numbers, and doubles whose value is a whole number in range.
std::optional<qint64> integer(const QJsonObject& object, QStringView key);
// Any number, as a double.
std::optional<double> number(const QJsonObject& object, QStringView key);
std::optional<QJsonObject> object(const QJsonObject& object, QStringView key);
std::optional<QJsonArray> array(const QJsonObject& object, QStringView key);
// An array of strings only; any other element makes it absent.
std::optional<QStringList> stringList(const QJsonObject& object, QStringView key);

std::optional<QString> string(const QJsonValue& value);
std::optional<qint64> integer(const QJsonValue& value);
std::optional<double> number(const QJsonValue& value);

// The one entry for JSON text from outside: a document, or nothing on a syntax error or when
// arrays and objects are nested deeper than kMaxJsonDepth (too deep counts as invalid).
std::optional<QJsonDocument> parseDocument(const QByteArray& bytes);
// Parses an object document; nothing on a syntax error, excessive nesting or another top-level type.
std::optional<QJsonObject> parseObject(const QByteArray& bytes);
QByteArray compact(const QJsonObject& object);

// Enumerations with associated values are written as {"case":{"_0":payload}}; without one as {"case":{}}.
QJsonObject enumCase(const QString& caseName, const QJsonValue& payload = QJsonValue::Undefined);
// Reads an enumeration case back: its name and its "_0" payload (Undefined when absent).
std::optional<std::pair<QString, QJsonValue>> readEnumCase(const QJsonValue& value);

// Sets `key` only when the optional has a value (absent optionals are left out).
template <class T> void setIfPresent(QJsonObject& object, const QString& key, const std::optional<T>& value) {
    if (value)
        object.insert(key, QJsonValue(*value));
}

} // namespace zv::json
