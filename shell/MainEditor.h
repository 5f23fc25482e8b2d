// MainEditor: the model editor `kod`: line numbers in a margin that can mark lines, the current line
// highlighted, GPSS colours from the assembler's own tables, and Find and Replace.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QSet>
#include <QSyntaxHighlighter>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// Colours a GPSS source line by line (see GpssSpans).
class TGpssHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit TGpssHighlighter(QTextDocument* document);
    /// The format of each class of GpssSpans, in the order of TGpssClass.
    static QTextCharFormat FormatOf(int gpssClass);

protected:
    void highlightBlock(const QString& text) override;
};

class TModelEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TModelEditor(QWidget* parent = nullptr);

    /// The margin that shows the line numbers.
    QWidget* LineNumberArea() const { return lineNumbers_; }
    int LineNumberAreaWidth() const;
    /// Marks a line (1-based) in the margin, or takes the mark off.
    void SetLineMarked(int line, bool marked);
    bool LineMarked(int line) const { return marks_.contains(line); }
    QList<int> MarkedLines() const;
    void ClearLineMarks();

    /// Puts the cursor on a line (1-based) at a column (0-based, in characters) and shows it.
    void GoTo(int line, int column);

signals:
    /// The user clicked the number of a line (1-based) in the margin.
    void LineNumberClicked(int line);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TLineNumberArea;
    void PaintLineNumbers(QPaintEvent* event);
    void ClickInMargin(int y);
    void UpdateMarginWidth();
    void UpdateMargin(const QRect& rect, int dy);
    void HighlightCurrentLine();

    QWidget* lineNumbers_;
    QSet<int> marks_;
};

/// Find, and Find and Replace, over a plain-text editor; non-modal.
class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QPlainTextEdit* editor, QWidget* parent = nullptr);
    /// Shows the dialog for finding only, or with the replace field too.
    void Open(bool withReplace);

    /// Finds the next match after the cursor, from the top when none follows; false when none.
    bool FindNext();
    /// Replaces the match that is selected, if any, and finds the next.
    void ReplaceOne();
    /// Replaces every match; returns their number.
    int ReplaceAll();

signals:
    /// The dialog has changed the editor's text.
    void Edited();

private:
    QTextDocument::FindFlags Flags() const;

    QPlainTextEdit* editor_;
    QLineEdit* what_;
    QLineEdit* with_;
    QLabel* withLabel_;
    QCheckBox* caseSensitive_;
    QPushButton* replace_;
    QPushButton* replaceAll_;
    QLabel* result_;
};
