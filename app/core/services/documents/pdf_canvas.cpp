#include "pdf_canvas.h"

#include <QBuffer>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include "document_error.h"
#include "document_fonts.h"
#include "document_text.h"
#include "qr_code.h"

namespace {
// Tall enough for any receipt; only the measuring pass uses it.
constexpr double kMeasuringHeight = 14000;

QString withLineBreaks(const QString &text) {
    QString printed = DocumentText::printable(text);
    // QTextLayout breaks lines only on the Unicode line separator.
    printed.replace(u'\n', QChar::LineSeparator);
    return printed;
}

} // namespace

// What measure() found, by text, style and width.
struct PdfMeasures {
    struct Key {
        QString text;
        TextStyle style;
        double width;
        bool operator==(const Key &other) const {
            const TextStyle &a = style;
            const TextStyle &b = other.style;
            return width == other.width && text == other.text && a.size == b.size && a.bold == b.bold &&
                   a.italic == b.italic && a.align == b.align && a.letterSpacing == b.letterSpacing &&
                   a.lineGap == b.lineGap && a.lineHeight == b.lineHeight;
        }
    };
    QHash<Key, QSizeF> sizes;
};

size_t qHash(const PdfMeasures::Key &key, size_t seed = 0) {
    return qHashMulti(seed, key.text, key.style.size, key.style.bold, key.style.italic, key.width,
                      key.style.lineHeight);
}

namespace {
QList<double> columnWidths(const PdfTable &table, double total) {
    double weights = 0;
    for (const PdfTable::Column &column : table.columns)
        weights += qMax(0.0, column.weight);
    QList<double> widths;
    for (const PdfTable::Column &column : table.columns)
        widths.append(weights > 0 ? total * qMax(0.0, column.weight) / weights : 0);
    return widths;
}

} // namespace

PdfPageFormat PdfPageFormat::a4(double margin) {
    return {QPageSize(QPageSize::A4), margin, false};
}

PdfPageFormat PdfPageFormat::a5(double margin) {
    return {QPageSize(QPageSize::A5), margin, false};
}

PdfPageFormat PdfPageFormat::receipt80mm(double margin) {
    return {QPageSize(QSizeF(80, 200), QPageSize::Millimeter, QStringLiteral("Ticket 80 mm")), margin, true};
}

PdfCanvas::PdfCanvas(QPdfWriter *writer, QPainter *painter, const PdfPageFormat &format, double pageHeight,
                     bool measuring)
    : m_writer(writer), m_painter(painter), m_format(format), m_scale(writer->resolution() / 72.0),
      m_measuring(measuring) {
    const double width = format.size.size(QPageSize::Point).width();
    m_content =
        QRectF(format.margin, format.margin, width - 2 * format.margin, pageHeight - 2 * format.margin);
    m_page = QRectF(0, 0, width, pageHeight);
    m_y = m_content.top();
}

void PdfCanvas::keepFoot(double height) {
    m_content.setBottom(qMax(m_content.top(), m_content.bottom() - qMax(0.0, height)));
}

void PdfCanvas::ensureSpace(double height) {
    if (!m_format.fitHeight && height > remaining() && m_y > m_content.top())
        newPage();
}

void PdfCanvas::newPage() {
    if (m_marks && !m_measuring)
        m_marks(*this, m_pages, m_pageTotal);
    m_writer->newPage();
    ++m_pages;
    m_y = m_content.top();
}

void PdfCanvas::setPageMarks(PdfPageMarks marks, int pages) {
    m_marks = std::move(marks);
    m_pageTotal = pages;
}

void PdfCanvas::finish() {
    if (m_marks && !m_measuring)
        m_marks(*this, m_pages, m_pageTotal);
}

QRectF PdfCanvas::toDevice(const QRectF &rect) const {
    return QRectF(rect.x() * m_scale, rect.y() * m_scale, rect.width() * m_scale, rect.height() * m_scale);
}

QFont PdfCanvas::deviceFont(const TextStyle &style) const {
    QFont font = DocumentFonts::font(style.size, style.bold, style.italic);
    // Tied to the writer, the font resolves its point size and its
    // spacing for the writer's resolution: both stay in points here.
    if (style.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return QFont(font, m_writer);
}

double PdfCanvas::layOut(QTextLayout &layout, const TextStyle &style, double width,
                         QList<double> *bottoms) const {
    QTextOption option(style.align & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (line.lineNumber() > 0)
            height += toDevice(style.lineGap);
        line.setLineWidth(toDevice(width));
        const double slot = style.lineHeight > 0 ? toDevice(style.size * style.lineHeight) : line.height();
        // The glyphs stay centred in a slot tighter (or looser) than the font's.
        line.setPosition(QPointF(0, height + (slot - line.height()) / 2));
        height += slot;
        if (bottoms)
            bottoms->append(height / m_scale);
    }
    layout.endLayout();
    return height / m_scale;
}

QSizeF PdfCanvas::measure(const QString &text, const TextStyle &style, double width) const {
    PdfMeasures::Key key;
    if (m_measures) {
        key = {text, style, width};
        const auto known = m_measures->sizes.constFind(key);
        if (known != m_measures->sizes.cend())
            return *known;
    }
    QTextLayout layout(withLineBreaks(text), deviceFont(style), m_writer);
    const double height = layOut(layout, style, width);
    double widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        widest = qMax(widest, layout.lineAt(i).naturalTextWidth());
    const QSizeF size(widest / m_scale, height);
    if (m_measures)
        m_measures->sizes.insert(key, size);
    return size;
}

double PdfCanvas::text(const QString &text, const TextStyle &style, double width) {
    const double lineWidth = width < 0 ? m_content.width() : width;
    const double height = measure(text, style, lineWidth).height();
    ensureSpace(height);
    textIn(QRectF(m_content.left(), m_y, lineWidth, height), text, style);
    m_y += height;
    return height;
}

double PdfCanvas::textIn(const QRectF &box, const QString &text, const TextStyle &style) {
    if (m_measuring)
        return measure(text, style, box.width()).height();
    QTextLayout layout(withLineBreaks(text), deviceFont(style), m_writer);
    const double height = layOut(layout, style, box.width());
    if (m_measuring)
        return height;
    const double top = box.top() + qMax(0.0, (box.height() - height) / 2);
    m_painter->save();
    m_painter->setPen(style.color);
    layout.draw(m_painter, QPointF(toDevice(box.left()), toDevice(top)));
    m_painter->restore();
    return height;
}

std::pair<QString, QString> PdfCanvas::split(const QString &text, const TextStyle &style, double width,
                                             double height) const {
    const QString printed = withLineBreaks(text);
    QTextLayout layout(printed, deviceFont(style), m_writer);
    QList<double> bottoms;
    layOut(layout, style, width, &bottoms);
    qsizetype end = 0;
    for (int i = 0; i < layout.lineCount() && bottoms[i] <= height + 0.01; ++i)
        end = layout.lineAt(i).textStart() + layout.lineAt(i).textLength();
    QString head = printed.left(end);
    QString rest = printed.mid(end);
    // The break's own space or line end belongs to neither part.
    while (!head.isEmpty() && (head.back().isSpace() || head.back() == QChar::LineSeparator))
        head.chop(1);
    while (!rest.isEmpty() && (rest.front().isSpace() || rest.front() == QChar::LineSeparator))
        rest.remove(0, 1);
    head.replace(QChar::LineSeparator, u'\n');
    rest.replace(QChar::LineSeparator, u'\n');
    return {head, rest};
}

double PdfCanvas::flow(const QString &text, const TextStyle &style, double width, double keepAfter) {
    const double lineWidth = width < 0 ? m_content.width() : width;
    QString rest = text;
    double drawn = 0;
    while (!rest.isEmpty()) {
        const double whole = measure(rest, style, lineWidth).height();
        if (whole + keepAfter <= remaining() + 0.01 || m_format.fitHeight) {
            textIn(QRectF(m_content.left(), m_y, lineWidth, whole), rest, style);
            m_y += whole;
            return whole;
        }
        // What holds here; when the rest would hold but not with what
        // follows it, its last lines go over to the next page with that.
        const double room = whole <= remaining() + 0.01 ? remaining() - keepAfter : remaining();
        auto [head, tail] = split(rest, style, lineWidth, room);
        if (head.isEmpty() && m_y <= m_content.top() + 0.01) {
            // Not one line fits on a whole page: drawn as it comes.
            std::tie(head, tail) =
                split(rest, style, lineWidth, measure(QStringLiteral("Ag"), style, 1e4).height());
        }
        if (!head.isEmpty()) {
            drawn = measure(head, style, lineWidth).height();
            textIn(QRectF(m_content.left(), m_y, lineWidth, drawn), head, style);
            m_y += drawn;
        }
        if (tail.isEmpty())
            break;
        newPage();
        rest = tail;
        drawn = 0;
    }
    return drawn;
}

TextStyle PdfCanvas::fitting(const QString &text, const TextStyle &style, double width, double height,
                             double smallest) const {
    TextStyle fitted = style;
    // Half points: fine enough for a title, few enough layouts.
    while (fitted.size > smallest && measure(text, fitted, width).height() > height + 0.01)
        fitted.size = qMax(smallest, fitted.size - 0.5);
    return fitted;
}

void PdfCanvas::line(QPointF from, QPointF to, const QColor &color, double width) {
    if (m_measuring)
        return;
    m_painter->save();
    m_painter->setPen(QPen(color, toDevice(width), Qt::SolidLine, Qt::FlatCap));
    m_painter->drawLine(from * m_scale, to * m_scale);
    m_painter->restore();
}

void PdfCanvas::rule(const QColor &color, double width, double spaceAround) {
    ensureSpace(width + 2 * spaceAround);
    m_y += spaceAround + width / 2;
    line(QPointF(m_content.left(), m_y), QPointF(m_content.right(), m_y), color, width);
    m_y += width / 2 + spaceAround;
}

void PdfCanvas::box(const QRectF &rect, const QColor &fill, const QColor &stroke, double strokeWidth,
                    double radius) {
    if (m_measuring)
        return;
    m_painter->save();
    m_painter->setRenderHint(QPainter::Antialiasing);
    m_painter->setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    m_painter->setPen(stroke.isValid() ? QPen(stroke, toDevice(strokeWidth)) : QPen(Qt::NoPen));
    m_painter->drawRoundedRect(toDevice(rect), toDevice(radius), toDevice(radius));
    m_painter->restore();
}

void PdfCanvas::image(const QRectF &rect, const QImage &image) {
    if (m_measuring || image.isNull() || rect.isEmpty())
        return;
    QSizeF fitted = image.size().toSizeF().scaled(rect.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), fitted);
    target.moveCenter(rect.center());
    m_painter->save();
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter->drawImage(toDevice(target), image);
    m_painter->restore();
}

void PdfCanvas::qr(const QRectF &rect, const QrCode &code, const QColor &color) {
    if (m_measuring || code.size() == 0)
        return;
    const double module = toDevice(qMin(rect.width(), rect.height())) / code.size();
    const QPointF origin = toDevice(rect).topLeft();
    // One path for every dark run of a row: filled at once, neighbouring
    // squares show no hairline seams in viewers that smooth edges.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < code.size(); ++y) {
        for (int x = 0; x < code.size();) {
            if (!code.isDark(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < code.size() && code.isDark(end, y))
                ++end;
            path.addRect(
                QRectF(origin.x() + x * module, origin.y() + y * module, (end - x) * module, module));
            x = end;
        }
    }
    m_painter->fillPath(path, color);
}

double PdfCanvas::tableRowHeight(const PdfTable &table, const QStringList &cells, const TextStyle &style,
                                 const QList<double> &widths) const {
    double height = 0;
    for (qsizetype i = 0; i < widths.size(); ++i)
        height = qMax(height, measure(cells.value(i), style, widths[i] - 2 * table.padding).height());
    return height + 2 * table.padding;
}

void PdfCanvas::tableRow(const PdfTable &table, const QStringList &cells, const TextStyle &style,
                         const QList<double> &widths, double height) {
    double x = m_content.left();
    for (qsizetype i = 0; i < widths.size(); ++i) {
        const QRectF cell(x + table.padding, m_y + table.padding, widths[i] - 2 * table.padding,
                          height - 2 * table.padding);
        textIn(cell, cells.value(i), style.withAlign(table.columns[i].align));
        x += widths[i];
    }
    m_y += height;
    line(QPointF(m_content.left(), m_y), QPointF(m_content.right(), m_y), table.ruleColor, 0.5);
}

double PdfCanvas::table(const PdfTable &table) {
    const QList<double> widths = columnWidths(table, m_content.width());
    QStringList titles;
    for (const PdfTable::Column &column : table.columns)
        titles.append(column.title);
    const double headerHeight = tableRowHeight(table, titles, table.header, widths);
    // Never alone at a page's foot: the header goes with the first row.
    const double first =
        table.rows.isEmpty() ? 0 : tableRowHeight(table, table.rows.first(), table.body, widths);
    ensureSpace(headerHeight + first);
    double drawn = headerHeight;
    tableRow(table, titles, table.header, widths, headerHeight);
    for (const QStringList &row : table.rows) {
        const double height = tableRowHeight(table, row, table.body, widths);
        const int page = m_pages;
        ensureSpace(height);
        if (page != m_pages) {
            // The header again at the top of each page the table runs onto.
            tableRow(table, titles, table.header, widths, headerHeight);
            drawn += headerHeight;
        }
        tableRow(table, row, table.body, widths, height);
        drawn += height;
    }
    return drawn;
}

namespace {
// One drawing pass on a page `pageHeight` points tall; returns where the
// cursor ended.
struct Drawn {
    double end = 0; // where the cursor ended
    int pages = 1;
};

Drawn drawOnce(const PdfPageFormat &format, double pageHeight, const PdfDrawing &draw, const QString &title,
               QIODevice *output, bool measuring, const PdfPageMarks &marks = {}, int pages = 0,
               std::shared_ptr<PdfMeasures> measures = {}) {
    QPdfWriter writer(output);
    writer.setCreator(QStringLiteral("Zelka Ridad"));
    writer.setTitle(title);
    const QSizeF fitted(format.size.size(QPageSize::Point).width(), pageHeight);
    const QPageSize pageSize =
        format.fitHeight ? QPageSize(fitted, QPageSize::Point, format.size.name()) : format.size;
    writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&writer))
        throw DocumentError(QStringLiteral("Impossible de préparer le document PDF"));
    PdfCanvas canvas(&writer, &painter, format, pageHeight, measuring);
    canvas.setPageMarks(marks, pages);
    canvas.shareMeasures(std::move(measures));
    try {
        draw(canvas);
        canvas.finish();
    } catch (...) {
        painter.end();
        throw;
    }
    painter.end();
    return {canvas.y(), canvas.pageCount()};
}
} // namespace

namespace {
QMutex watcherLock;

PdfBuildWatcher &watcher() {
    static PdfBuildWatcher current;
    return current;
}

void tellWatcher(const QString &title) {
    PdfBuildWatcher told;
    {
        const QMutexLocker locked(&watcherLock);
        told = watcher();
    }
    if (told)
        told(title);
}
} // namespace

void setPdfBuildWatcher(PdfBuildWatcher replacement) {
    const QMutexLocker locked(&watcherLock);
    watcher() = std::move(replacement);
}

void measurePdf(const PdfPageFormat &format, const PdfDrawing &draw) {
    DocumentFonts::family();
    QBuffer scratch;
    scratch.open(QIODevice::WriteOnly);
    drawOnce(format, format.fitHeight ? kMeasuringHeight : format.size.size(QPageSize::Point).height(), draw,
             QString(), &scratch, true);
}

namespace {
const TextStyle &pageNumberStyle() {
    static const TextStyle style{7.5};
    return style;
}
// Space between the content and the page number's line.
constexpr double kPageNumberGap = 6;
} // namespace

double pageNumberHeight(const PdfCanvas &canvas) {
    return canvas.measure(QStringLiteral("Page 0/0"), pageNumberStyle(), 1e4).height();
}

double drawPageNumber(PdfCanvas &canvas, const QRectF &line, const QString &reference, int page, int pages,
                      const QColor &color) {
    const double height = pageNumberHeight(canvas);
    if (pages < 2)
        return height;
    const TextStyle left = pageNumberStyle().withColor(color);
    const QString number = QStringLiteral("Page %1/%2").arg(page).arg(pages);
    const double numberWidth = canvas.measure(number, left, line.width()).width() + 2;
    const QRectF slot(line.left(), line.top(), line.width(), height);
    canvas.textIn(slot, number, left.withAlign(Qt::AlignRight));
    if (!reference.isEmpty()) {
        // A long reference gets smaller rather than run off the page.
        const double width = qMax(0.0, line.width() - numberWidth - 12);
        const TextStyle fitted = canvas.fitting(reference, left, width, height, 5);
        canvas.textIn(QRectF(line.left(), line.top(), width, height), reference, fitted);
    }
    return height;
}

PdfPageMarks referenceAndPageNumber(const QString &reference, const QColor &color) {
    return [reference, color](PdfCanvas &canvas, int page, int pages) {
        const QRectF content = canvas.content();
        const QRectF line(content.left(), canvas.page().bottom() - kPageNumberAboveFoot, content.width(),
                          pageNumberHeight(canvas));
        drawPageNumber(canvas, line, reference, page, pages, color);
    };
}

PdfPageMarks pageNumbers(const QColor &color) {
    return referenceAndPageNumber(QString(), color);
}

void keepRoomForPageNumber(PdfCanvas &canvas) {
    const double line = canvas.page().bottom() - kPageNumberAboveFoot;
    const double over = canvas.content().bottom() + kPageNumberGap - line;
    if (over > 0)
        canvas.keepFoot(over);
}

QByteArray buildPdf(const PdfPageFormat &format, const PdfDrawing &draw, const QString &title,
                    const PdfPageMarks &marks) {
    tellWatcher(title);
    DocumentFonts::family();
    // A first pass that only measures finds the page's height or the number
    // of pages; the texts it laid out are not laid out again for their
    // measures, so the two passes cost about what one did.
    const auto measures = std::make_shared<PdfMeasures>();
    double pageHeight = format.size.size(QPageSize::Point).height();
    int pages = 0;
    if (format.fitHeight || marks) {
        QBuffer scratch;
        scratch.open(QIODevice::WriteOnly);
        const Drawn measured = drawOnce(format, format.fitHeight ? kMeasuringHeight : pageHeight, draw, title,
                                        &scratch, true, {}, 0, measures);
        if (format.fitHeight)
            pageHeight = measured.end + format.margin;
        pages = measured.pages;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    drawOnce(format, pageHeight, draw, title, &buffer, false, marks, pages, measures);
    return bytes;
}
