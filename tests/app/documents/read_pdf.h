#pragma once

// A PDF the app made, read back as a viewer reads it (QtPdf), kept with its
// bytes. A test links Qt6::Pdf.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QString>

// The text without any spacing: a reader guesses spaces from the gaps
// between glyphs, and wraps lines where the page did.
inline QString withoutSpaces(const QString &text) {
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out.append(c);
    return out;
}

struct ReadPdf {
    QByteArray bytes;
    QBuffer buffer;
    QPdfDocument document;

    explicit ReadPdf(QByteArray pdf) : bytes(std::move(pdf)), buffer(&bytes) {
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
    bool ok() const { return document.status() == QPdfDocument::Status::Ready; }
    int pages() const { return document.pageCount(); }
    QString text(int page) { return document.getAllText(page).text(); }
    QString allText() {
        QString all;
        for (int page = 0; page < pages(); ++page)
            all += text(page);
        return all;
    }
    // Every page's text without spacing: what was written, whatever the
    // lines it was wrapped into.
    QString flat() { return withoutSpaces(allText()); }
    QImage render(int page, double dpi) {
        return document.render(page, (document.pagePointSize(page) * dpi / 72).toSize());
    }
    // The same on white paper, as printed: the page itself is transparent.
    QImage renderOnWhite(int page, double dpi) {
        const QImage ink = render(page, dpi);
        QImage paper(ink.size(), QImage::Format_RGB32);
        paper.fill(Qt::white);
        QPainter(&paper).drawImage(0, 0, ink);
        return paper;
    }
};
