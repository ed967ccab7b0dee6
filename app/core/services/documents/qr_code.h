#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include "app_export.h"

// A QR code as a square of modules (true = dark), built with libqrencode
// from the text's UTF-8 bytes. The matrix has no quiet zone: whoever draws
// it leaves kQuietZone light modules around it.
class APP_EXPORT QrCode {
  public:
    // How much of the symbol may be damaged and still read: L 7 %, M 15 %,
    // Q 25 %, H 30 %. Higher levels give denser codes for the same text.
    enum class Level { L, M, Q, H };
    static constexpr int kQuietZone = 4;

    // Throws DocumentError when the text is empty or too long for a QR code.
    static QrCode encode(const QString &text, Level level = Level::M);

    int size() const { return m_size; }
    int version() const { return (m_size - 17) / 4; }
    // The light margin a reader needs around the code drawn `side` wide.
    double quietZone(double side) const { return m_size > 0 ? side / m_size * kQuietZone : 0; }
    bool isDark(int x, int y) const;

    // Black on white with the quiet zone, each module `moduleSize` pixels.
    QImage toImage(int moduleSize, QColor dark = Qt::black) const;

  private:
    int m_size = 0;
    QList<bool> m_modules;
};
