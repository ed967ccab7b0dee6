#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

#include "app_export.h"

class QPainter;
class QPdfWriter;
class QTextLayout;
class QrCode;

// The page a builder draws on. All measures are in PDF points (1/72 inch).
struct APP_EXPORT PdfPageFormat {
    QPageSize size;
    double margin = 36;
    // Receipts: the page is as tall as what was drawn (plus the margins);
    // `size` then only gives the width.
    bool fitHeight = false;

    static PdfPageFormat a4(double margin = 36);
    static PdfPageFormat a5(double margin = 18);
    // The 80 mm till roll: 4 mm kept clear on each side for the printer's
    // unprintable edges.
    static PdfPageFormat receipt80mm(double margin = 4 * 72 / 25.4);
};

struct APP_EXPORT TextStyle {
    double size = 10;
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;
    Qt::Alignment align = Qt::AlignLeft;
    double letterSpacing = 0;
    // Points added between the lines of a wrapped text.
    double lineGap = 0;
    // Each line's height as a multiple of `size`; 0 keeps the font's own
    // (about 1.36 for Noto Sans), which is loose for dense documents.
    double lineHeight = 0;

    TextStyle withSize(double s) const { return with(&TextStyle::size, s); }
    TextStyle withBold(bool b = true) const { return with(&TextStyle::bold, b); }
    TextStyle withColor(QColor c) const { return with(&TextStyle::color, c); }
    TextStyle withAlign(Qt::Alignment a) const { return with(&TextStyle::align, a); }

  private:
    template <typename T> TextStyle with(T TextStyle::*field, T value) const {
        TextStyle copy = *this;
        copy.*field = value;
        return copy;
    }
};

// A plain table: a header row, then one row per entry, each cell wrapped
// within its column; columns share the width by weight.
struct APP_EXPORT PdfTable {
    struct Column {
        QString title;
        double weight = 1;
        Qt::Alignment align = Qt::AlignLeft;
    };
    QList<Column> columns;
    QList<QStringList> rows;
    TextStyle header = TextStyle{9, true};
    TextStyle body = TextStyle{9};
    double padding = 3;
    QColor ruleColor = QColor(229, 231, 235);
};

class PdfCanvas;
struct PdfMeasures;
using PdfDrawing = std::function<void(PdfCanvas &)>;
// Drawn on each page once its content is done, knowing the page (from 1)
// and how many the document has: a reference and "Page 2/3" in the margin.
using PdfPageMarks = std::function<void(PdfCanvas &, int page, int pages)>;

// Draws on the pages of one document, from top to bottom: a cursor (y)
// follows the flowing content, and anything may also be placed at a given
// position. Flowing content that no longer fits starts a new page, except
// on a fitted page, which grows instead.
class APP_EXPORT PdfCanvas {
  public:
    // `measuring`: a pass that only finds where the content ends (a fitted
    // page's first pass) lays text out but paints nothing, so no font is
    // embedded into a document that is thrown away.
    PdfCanvas(QPdfWriter *writer, QPainter *painter, const PdfPageFormat &format, double pageHeight,
              bool measuring = false);
    // `marks` are drawn on each page as it is left, and on the last one by
    // finish(); `pages` is how many there are (0 while counting them).
    void setPageMarks(PdfPageMarks marks, int pages);
    void finish();
    // Sizes of texts already laid out, kept across the passes of one build
    // (a document drawn twice lays each text out once for its measures).
    void shareMeasures(std::shared_ptr<PdfMeasures> measures) { m_measures = std::move(measures); }

    // The page inside its margins, less the room kept at its foot.
    QRectF content() const { return m_content; }
    // The whole page, edges included.
    QRectF page() const { return m_page; }
    // Keeps `height` more points free under the content of every page, for
    // what the page marks draw there when the bottom margin is too narrow
    // to hold them. Called before anything flows.
    void keepFoot(double height);
    double y() const { return m_y; }
    void moveTo(double y) { m_y = y; }
    void skip(double height) { m_y += height; }
    // Room left below the cursor on this page.
    double remaining() const { return m_content.bottom() - m_y; }
    // Starts a new page when less than `height` is left (not on fitted pages).
    void ensureSpace(double height);
    void newPage();
    // The page being drawn, from 1.
    int pageCount() const { return m_pages; }
    // Whether this pass only measures (nothing is painted).
    bool measuring() const { return m_measuring; }

    // Size of `text` wrapped within `width`.
    QSizeF measure(const QString &text, const TextStyle &style, double width) const;
    // Flowing text across the content width (or `width` from the left
    // edge); moves the cursor below it and returns its height.
    double text(const QString &text, const TextStyle &style, double width = -1);
    // Text wrapped inside `box`, aligned by the style, vertically centred;
    // the cursor stays. Returns the height the text takes.
    double textIn(const QRectF &box, const QString &text, const TextStyle &style);
    // Flowing text that goes on over as many pages as it needs, broken
    // between its lines; from the cursor, across `width` (the content's
    // when negative). `keepAfter` points stay free under its last line, on
    // the same page, for what must not stand alone on the next (a closing
    // line): the last lines go over with it rather than leave it alone.
    // Returns the height drawn on the last page.
    double flow(const QString &text, const TextStyle &style, double width = -1, double keepAfter = 0);
    // The lines of `text` wrapped within `width` that fit in `height`, and
    // the rest (both as printed, see DocumentText). The first part is empty
    // when not even one line fits.
    std::pair<QString, QString> split(const QString &text, const TextStyle &style, double width,
                                      double height) const;
    // `style` at the largest size, down to `smallest`, at which `text`
    // wrapped within `width` takes at most `height` (`smallest` when none).
    TextStyle fitting(const QString &text, const TextStyle &style, double width, double height,
                      double smallest) const;

    void line(QPointF from, QPointF to, const QColor &color, double width = 0.5);
    // A horizontal line across the content at the cursor, which moves below it.
    void rule(const QColor &color, double width = 0.5, double spaceAround = 4);
    // A rectangle, filled and/or outlined (an invalid colour leaves that out).
    void box(const QRectF &rect, const QColor &fill, const QColor &stroke = QColor(), double strokeWidth = 1,
             double radius = 0);
    // The image scaled to fit `rect`, centred, keeping its proportions.
    void image(const QRectF &rect, const QImage &image);
    // The code's modules as vector squares filling `rect` (no quiet zone:
    // leave a light margin around it).
    void qr(const QRectF &rect, const QrCode &code, const QColor &color = Qt::black);
    // A table at the cursor across the content, its header on the page of
    // its first row and again on each page it goes on over; returns the
    // height of all its rows (headers repeated on new pages included).
    double table(const PdfTable &table);

    // For drawing this API has no word for; device units, not points.
    QPainter *painter() const { return m_painter; }
    double toDevice(double points) const { return points * m_scale; }

  private:
    QRectF toDevice(const QRectF &rect) const;
    QFont deviceFont(const TextStyle &style) const;
    // Lays the lines out; `bottoms` gets where each line's slot ends.
    double layOut(QTextLayout &layout, const TextStyle &style, double width,
                  QList<double> *bottoms = nullptr) const;
    double tableRowHeight(const PdfTable &table, const QStringList &cells, const TextStyle &style,
                          const QList<double> &widths) const;
    void tableRow(const PdfTable &table, const QStringList &cells, const TextStyle &style,
                  const QList<double> &widths, double height);

    QPdfWriter *m_writer;
    QPainter *m_painter;
    PdfPageFormat m_format;
    QRectF m_content;
    QRectF m_page;
    double m_scale;
    double m_y;
    int m_pages = 1;
    bool m_measuring = false;
    PdfPageMarks m_marks;
    int m_pageTotal = 0;
    std::shared_ptr<PdfMeasures> m_measures;
};

// Runs `draw` on a page of `format` without painting: for what a document
// would take before it is built. Throws DocumentError.
APP_EXPORT void measurePdf(const PdfPageFormat &format, const PdfDrawing &draw);

// The line that tells a page of a document of several: `reference` at the
// left of `line` (smaller when it would not hold on one line) and
// "Page 2/3" at its right, 7.5 pt in `color`. Nothing on a document of one
// page. Returns the line's height.
APP_EXPORT double drawPageNumber(PdfCanvas &canvas, const QRectF &line, const QString &reference, int page,
                                 int pages, const QColor &color);
// The height of that line.
APP_EXPORT double pageNumberHeight(const PdfCanvas &canvas);
// The marks of a document that may run over several pages: that line on
// every page, at the same height on every document (in the bottom margin
// of an A4 page with margins of 48 pt). A document with narrower margins
// keeps room for it under its content with keepRoomForPageNumber().
APP_EXPORT PdfPageMarks referenceAndPageNumber(const QString &reference,
                                               const QColor &color = QColor(0x66, 0x66, 0x80));
// "Page 2/3" alone, for sheets that say what they are on every page.
APP_EXPORT PdfPageMarks pageNumbers(const QColor &color = QColor(0x66, 0x66, 0x80));
// Where that line's top stands above the page's bottom edge, in points.
inline constexpr double kPageNumberAboveFoot = 34;
// Keeps the content of every page clear of that line.
APP_EXPORT void keepRoomForPageNumber(PdfCanvas &canvas);

// Builds a document with `draw` and returns the PDF's bytes, with the app's
// Noto Sans faces embedded. On a fitted page, or with `marks`, `draw` runs
// twice (once to measure the page or count the pages), so it must draw the
// same thing each time. Throws DocumentError.
APP_EXPORT QByteArray buildPdf(const PdfPageFormat &format, const PdfDrawing &draw,
                               const QString &title = QString(), const PdfPageMarks &marks = {});

// Tests see where documents are built: `watcher` is called with a
// document's title at the start of each build, on the thread that builds
// it (a worker's, through DocumentWorker). An empty function stops it.
using PdfBuildWatcher = std::function<void(const QString &title)>;
APP_EXPORT void setPdfBuildWatcher(PdfBuildWatcher watcher);
