// UGrafickiSimboli: the block symbols of the diagram window. Each is a small picture of its block
// with a text box for the operand (two for TRANSFER); it writes itself as a line of GPSS text and as
// a line of the diagram file, and is rebuilt from such a line.
#pragma once

#include "UGrafickiSimboliLines.h"

#include <QFrame>
#include <QPixmap>
#include <QString>

#include <string>

class QLabel;
class QLineEdit;

class TSimbol : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 141;
    static constexpr int kHeight = 91;

    /// A new, empty symbol of the kind, owned by owner. Throws EInOutError when a picture of the kind
    /// cannot be opened; then no symbol exists.
    static TSimbol* Create(TSimbolKind kind, QWidget* owner);
    /// The symbol a diagram-file line describes, owned by owner; nullptr when the line describes none.
    /// Throws EInOutError like Create.
    static TSimbol* CreateFromLine(const std::string& line, QWidget* owner);

    /// The folder of the symbol pictures; the program directory's Slicice unless set otherwise.
    static QString PictureFolder();
    static void SetPictureFolder(const QString& folder);
    /// The picture file of the name in the picture folder; throws EInOutError when it cannot be opened.
    static QPixmap LoadPicture(const char* fileName);

    TSimbolKind Kind() const { return FKind; }
    std::string_view KindName() const { return ::KindName(FKind); }
    /// The symbol's texts as they stand now.
    virtual TSimbolRecord Record() const;
    std::string GpssLine() const { return ::GpssLine(Record()); }
    std::string SaveLine() const { return ::SaveLine(Record()); }

    virtual void ShowBranchPicture();
    virtual void ShowMainPicture();
    bool ShowsBranchPicture() const { return FBranch; }

    void SetLabelText(std::string text) { LabelText = std::move(text); }
    const std::string& GetLabelText() const { return LabelText; }

    QLineEdit* OperandEdit = nullptr;

protected:
    TSimbol(QWidget* owner, TSimbolKind kind, QPixmap mainPicture, QPixmap branchPicture);
    /// A text box at the place given in pixels, which refuses what the diagram file cannot hold.
    QLineEdit* AddEdit(const char* name, int top, int left, int width);

private:
    void Show(const QPixmap& picture, bool branch);

    TSimbolKind FKind;
    bool FBranch = false;
    std::string LabelText;
    QLabel* SymbolImage;
    QPixmap MainPicture;
    QPixmap BranchPicture;
};

class TSimbolGenerate : public TSimbol {
    Q_OBJECT
public:
    explicit TSimbolGenerate(QWidget* owner);
};

class TSimbolAdvance : public TSimbol {
    Q_OBJECT
public:
    explicit TSimbolAdvance(QWidget* owner);
};

class TSimbolTransfer : public TSimbol {
    Q_OBJECT
public:
    explicit TSimbolTransfer(QWidget* owner);
    TSimbolRecord Record() const override;
    std::string GetTransferTarget() const;

    QLineEdit* TargetEdit = nullptr;
};

class TSimbolTerminate : public TSimbol {
    Q_OBJECT
public:
    explicit TSimbolTerminate(QWidget* owner);
    void ShowBranchPicture() override;
    void ShowMainPicture() override;
};

class TSimbolStart : public TSimbol {
    Q_OBJECT
public:
    explicit TSimbolStart(QWidget* owner);
};
