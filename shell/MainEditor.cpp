// MainEditor: the line-number margin, the current line, the GPSS colours and Find and Replace.
#include "MainEditor.h"

#include "MainWorkspaceSyntax.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTextBlock>

#include <string>

// {====== colours

TGpssHighlighter::TGpssHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

// A value outside the listed classes falls through the switch and gets the default format, which
// leaves the text uncoloured.
QTextCharFormat TGpssHighlighter::FormatOf(int gpssClass)
{
    QTextCharFormat format;
    switch (static_cast<TGpssClass>(gpssClass)) {
    case TGpssClass::Label: format.setForeground(QColor(128, 0, 128)); format.setFontWeight(QFont::Bold); break;
    case TGpssClass::Operation: format.setForeground(QColor(0, 0, 192)); format.setFontWeight(QFont::Bold); break;
    case TGpssClass::Sna: format.setForeground(QColor(0, 128, 128)); break;
    case TGpssClass::Number: format.setForeground(QColor(176, 64, 0)); break;
    case TGpssClass::Comment: format.setForeground(QColor(0, 128, 0)); format.setFontItalic(true); break;
    }
    return format;
}

void TGpssHighlighter::highlightBlock(const QString& text)
{
    // one byte a character, so that the spans fall on the editor's positions
    std::string line(static_cast<size_t>(text.size()), '\x80');
    // Characters outside ASCII keep the placeholder byte. In UTF-8 a letter such as "č" would take
    // two bytes and push the spans after it one position to the right.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].unicode() < 0x80)
            line[static_cast<size_t>(i)] = static_cast<char>(text[i].unicode());
    // No block state is kept, so a line's colours depend on that line alone and an edit does not
    // recolour the lines below.
    for (const TGpssSpan& span : GpssSpans(line))
        setFormat(span.Start, span.Length, FormatOf(static_cast<int>(span.Class)));
}

// }======

// {====== the editor and its margin

class TLineNumberArea : public QWidget {
public:
    // The editor is both parent and owner. Painting and clicks are forwarded to it because the
    // block geometry they need is protected in QPlainTextEdit; the friend declaration opens the
    // private methods.
    explicit TLineNumberArea(TModelEditor* editor) : QWidget(editor), editor_(editor)
    {
        setObjectName("kodLineNumbers");
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return {editor_->LineNumberAreaWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { editor_->PaintLineNumbers(event); }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            editor_->ClickInMargin(event->position().toPoint().y());
    }

private:
    TModelEditor* editor_;
};

TModelEditor::TModelEditor(QWidget* parent) : QPlainTextEdit(parent), lineNumbers_(new TLineNumberArea(this))
{
    // The document becomes the highlighter's parent and deletes it, so no pointer is kept.
    new TGpssHighlighter(document());
    connect(this, &QPlainTextEdit::blockCountChanged, this, &TModelEditor::UpdateMarginWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &TModelEditor::UpdateMargin);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TModelEditor::HighlightCurrentLine);
    // The signals connected above report later changes, so the initial margin and highlight are
    // set by hand.
    UpdateMarginWidth();
    HighlightCurrentLine();
}

int TModelEditor::LineNumberAreaWidth() const
{
    int digits = 1;
    // For 1234 lines the loop passes 1234, 123 and 12 and ends with 4 digits. The minimum of three
    // below keeps the width constant up to 999 lines.
    for (int n = std::max(1, blockCount()); n >= 10; n /= 10)
        ++digits;
    // room for a mark before the number
    return 14 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 3) + 6;
}

// Keeps the text clear of the margin widget. The changed margin resizes the viewport, and the
// resulting resizeEvent fits the widget to the new width.
void TModelEditor::UpdateMarginWidth() { setViewportMargins(LineNumberAreaWidth(), 0, 0, 0); }

void TModelEditor::UpdateMargin(const QRect& rect, int dy)
{
    // A non-zero dy means the text scrolled, so the pixels already drawn are shifted along;
    // otherwise just the strip beside the changed area is repainted.
    if (dy)
        lineNumbers_->scroll(0, dy);
    else
        lineNumbers_->update(0, rect.y(), lineNumbers_->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        UpdateMarginWidth();
}

void TModelEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    // The margin widget is not in a layout, so it has to be placed again on each resize.
    lineNumbers_->setGeometry(QRect(area.left(), area.top(), LineNumberAreaWidth(), area.height()));
}

void TModelEditor::PaintLineNumbers(QPaintEvent* event)
{
    QPainter painter(lineNumbers_);
    painter.fillRect(event->rect(), QColor(236, 236, 236));
    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber() + 1;
    // contentOffset turns document coordinates into viewport ones, which match the margin's
    // because both start at the same top edge.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int height = fontMetrics().height();
    painter.setRenderHint(QPainter::Antialiasing);
    // Hidden blocks are passed over but still counted, so the numbers stay those of the document.
    // A wrapped line gets one number, at its first row.
    while (block.isValid() && top <= event->rect().bottom()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        if (block.isVisible() && bottom >= event->rect().top()) {
            if (marks_.contains(number)) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(200, 0, 0));
                // With a text height of 16 the circle is 10 wide and starts 3 below the top; with
                // a height of 8 it shrinks to 6.
                const int d = std::min(10, height - 2);
                painter.drawEllipse(QRect(3, top + (height - d) / 2, d, d));
            }
            painter.setPen(number == textCursor().blockNumber() + 1 ? QColor(0, 0, 0) : QColor(128, 128, 128));
            painter.drawText(0, top, lineNumbers_->width() - 4, height, Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(number));
        }
        block = block.next();
        top = bottom;
        ++number;
    }
}

void TModelEditor::ClickInMargin(int y)
{
    // Uses the same geometry as the painting, so a click hits the number drawn there. A click
    // below the last line emits nothing.
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
        if (box.top() > y)
            break;
        if (y < box.bottom()) {
            emit LineNumberClicked(block.blockNumber() + 1);
            return;
        }
    }
}

void TModelEditor::SetLineMarked(int line, bool marked)
{
    // The marks are a set of line numbers: marking a line twice changes nothing, nor does
    // unmarking one that has no mark. No signal is sent.
    if (marked)
        marks_.insert(line);
    else
        marks_.remove(line);
    lineNumbers_->update();
}

QList<int> TModelEditor::MarkedLines() const
{
    QList<int> lines(marks_.begin(), marks_.end());
    // QSet has no defined order, so the lines are sorted for the caller.
    std::sort(lines.begin(), lines.end());
    return lines;
}

void TModelEditor::ClearLineMarks()
{
    marks_.clear();
    lineNumbers_->update();
}

void TModelEditor::HighlightCurrentLine()
{
    QTextEdit::ExtraSelection line;
    line.format.setBackground(QColor(255, 250, 205));
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = textCursor();
    // Without this the background would follow the user's selection instead of the cursor's line.
    line.cursor.clearSelection();
    // Replaces the editor's whole list of extra selections, so another kind of highlight would
    // have to be added to this same list.
    setExtraSelections({line});
    // The current line's number is painted black, so the margin must follow the cursor too.
    lineNumbers_->update();
}

void TModelEditor::GoTo(int line, int column)
{
    const QTextBlock block = document()->findBlockByNumber(std::max(line, 1) - 1);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    // length() counts the line's separator: "abc" has length 4, so column 10 becomes 3, the end of
    // the line, and the cursor cannot run into the next one.
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, std::clamp(column, 0, block.length() - 1));
    setTextCursor(cursor);
    centerCursor();
    setFocus();
}

// }======

// {====== Find and Replace

TFindDialog::TFindDialog(QPlainTextEdit* editor, QWidget* parent) : QDialog(parent), editor_(editor)
{
    setObjectName("TrazenjeDialog");
    setWindowTitle("Trazenje");
    setModal(false);
    auto* grid = new QGridLayout(this);
    what_ = new QLineEdit(this);
    what_->setObjectName("Trazi");
    with_ = new QLineEdit(this);
    with_->setObjectName("ZameniSa");
    withLabel_ = new QLabel("Zameni sa:", this);
    caseSensitive_ = new QCheckBox("Razlikuj mala i velika slova", this);
    caseSensitive_->setObjectName("VelikaSlova");
    auto* next = new QPushButton("Trazi dalje", this);
    next->setObjectName("TraziDalje");
    next->setDefault(true);
    replace_ = new QPushButton("Zameni", this);
    replace_->setObjectName("Zameni");
    replaceAll_ = new QPushButton("Zameni sve", this);
    replaceAll_->setObjectName("ZameniSve");
    auto* close = new QPushButton("Zatvori", this);
    result_ = new QLabel(this);
    result_->setObjectName("Ishod");
    grid->addWidget(new QLabel("Trazi:", this), 0, 0);
    grid->addWidget(what_, 0, 1);
    grid->addWidget(next, 0, 2);
    grid->addWidget(withLabel_, 1, 0);
    grid->addWidget(with_, 1, 1);
    grid->addWidget(replace_, 1, 2);
    grid->addWidget(caseSensitive_, 2, 1);
    grid->addWidget(replaceAll_, 2, 2);
    grid->addWidget(result_, 3, 1);
    grid->addWidget(close, 3, 2);
    connect(next, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(replace_, &QPushButton::clicked, this, &TFindDialog::ReplaceOne);
    connect(replaceAll_, &QPushButton::clicked, this, [this] { ReplaceAll(); });
    // Hiding keeps the dialog and its fields, so the last search is still there at the next Open.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

void TFindDialog::Open(bool withReplace)
{
    for (QWidget* w : {static_cast<QWidget*>(with_), static_cast<QWidget*>(withLabel_),
                       static_cast<QWidget*>(replace_), static_cast<QWidget*>(replaceAll_)})
        w->setVisible(withReplace);
    setWindowTitle(withReplace ? "Trazenje i zamena" : "Trazenje");
    const QString selected = editor_->textCursor().selectedText();
    // selectedText marks line breaks with the paragraph separator. A selection over several lines
    // cannot go into the one-line field, so the previous search text stays.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        what_->setText(selected);
    result_->clear();
    show();
    raise();
    activateWindow();
    what_->setFocus();
    what_->selectAll();
}

QTextDocument::FindFlags TFindDialog::Flags() const
{
    return caseSensitive_->isChecked() ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
}

bool TFindDialog::FindNext()
{
    const QString what = what_->text();
    if (what.isEmpty())
        return false;
    QTextDocument* document = editor_->document();
    // The search starts after the current selection, so repeated calls move from match to match.
    // The second search, from the top, may return the same match if it is the sole one.
    QTextCursor found = document->find(what, editor_->textCursor(), Flags());
    if (found.isNull())
        found = document->find(what, QTextCursor(document), Flags());   // on from the top
    if (found.isNull()) {
        result_->setText("Nije nadjeno");
        return false;
    }
    result_->clear();
    editor_->setTextCursor(found);
    return true;
}

void TFindDialog::ReplaceOne()
{
    QTextCursor cursor = editor_->textCursor();
    const Qt::CaseSensitivity cs = caseSensitive_->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Replaces just a selection that equals the search text; otherwise the first press merely
    // finds a match. An empty search text never equals a selection, and FindNext then returns at
    // once.
    if (cursor.hasSelection() && QString::compare(cursor.selectedText(), what_->text(), cs) == 0) {
        cursor.insertText(with_->text());
        // The cursor now stands behind the inserted text, so the search continues after the
        // replacement.
        editor_->setTextCursor(cursor);
        emit Edited();
    }
    FindNext();
}

int TFindDialog::ReplaceAll()
{
    const QString what = what_->text();
    if (what.isEmpty())
        return 0;
    QTextDocument* document = editor_->document();
    QTextCursor edit(document);
    // The replacements below go through other cursors on the same document and still join this
    // block. It must be closed by endEditBlock on each path out.
    edit.beginEditBlock();   // one step to undo
    int count = 0;
    // Starts at the top whatever the editor's cursor. After insertText, found stands behind the
    // new text, so replacing "a" by "aa" in "aba" gives "aabaa" with count 2 and does not match
    // its own output. There is no wrap to the top, so the loop ends.
    for (QTextCursor found = document->find(what, QTextCursor(document), Flags()); !found.isNull();
         found = document->find(what, found, Flags())) {
        found.insertText(with_->text());
        ++count;
    }
    edit.endEditBlock();
    result_->setText(QString("Zamenjeno: %1").arg(count));
    // Sent once for the whole operation, after the edit block is closed, and not at all if nothing
    // matched.
    if (count)
        emit Edited();
    return count;
}

// }======
