#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading the weather service's "j1" document, free of any network.
namespace WeatherReading {

struct Reading {
    QString temperature; // as published, with the degree sign
    QString condition;
    QString symbol;
    bool operator==(const Reading &) const = default;
};

// Nothing unless the body is a JSON object whose "current_condition" is a
// non-empty array of objects; missing or mistyped members inside its first
// element give "?", "Unknown" and code 113.
std::optional<Reading> parse(const QByteArray &body);

// An optional single sign and one or more ASCII digits, nothing else,
// within 64 bits; anything else gives 113.
qint64 parseCode(const QString &text);

// The symbol name for a weather code.
QString symbolForCode(qint64 code);

} // namespace WeatherReading
