#pragma once

#include "NowPlayingService.h"

#include <QImage>
#include <QObject>
#include <QQuickPaintedItem>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

// The media widget's helpers for QML: time texts, progress and marquee
// arithmetic, and the symbol font.
class NowPlayingFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString symbolFontFamily READ symbolFontFamily CONSTANT)
public:
    explicit NowPlayingFormat(QObject *parent = nullptr);

    QString symbolFontFamily() const;
    Q_INVOKABLE QString glyph(const QString &symbolName) const;
    Q_INVOKABLE QString formatTime(double seconds) const;
    Q_INVOKABLE double elapsed(bool isPlaying, double duration, double elapsedAtFetch, double fetchMs,
                               double nowMs) const;
    Q_INVOKABLE double fillFraction(double duration, double elapsed) const;
    Q_INVOKABLE int redrawIntervalMs(double duration, double barWidth) const;
    Q_INVOKABLE bool marqueeScrolls(double textWidth, double availableWidth) const;
    Q_INVOKABLE double marqueeDistance(double textWidth) const;
    Q_INVOKABLE int marqueeDurationMs(double textWidth) const;
    Q_INVOKABLE bool textsOnOwnLine(double contentWidth) const;
    Q_INVOKABLE double artSize(double contentWidth) const;
    Q_INVOKABLE double buttonWidth(double contentWidth) const;
};

// Cover art cropped to fill its square, with rounded corners. The service
// hands in the same image at every poll: it is scaled once per image and
// size, not at every repaint.
class ArtworkImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // How often the image was scaled so far (tests).
    Q_PROPERTY(int scaleCount READ scaleCount)
public:
    explicit ArtworkImage(QQuickItem *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    bool hasImage() const { return !m_image.isNull(); }
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    int scaleCount() const { return m_scaleCount; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void imageChanged();
    void radiusChanged();

private:
    QImage m_image;
    qreal m_radius = 6;
    // m_image scaled to fill and cropped to m_scaled.size().
    QImage m_scaled;
    int m_scaleCount = 0;
};

// The shared now-playing service, typed in QML; only C++ makes it.
struct NowPlayingServiceForeign {
    Q_GADGET
    QML_FOREIGN(NowPlayingService)
    QML_NAMED_ELEMENT(NowPlayingService)
    QML_UNCREATABLE("Shared by the application")
};
