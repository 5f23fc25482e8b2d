// TFakeMenuDialogs: the menu kit's dialogs answered from queues, every call recorded; for tests.
#pragma once

#include "MenuKitDialogs.h"

#include <QQueue>
#include <QStringList>

// Each dialog call first records what it was asked, then returns the next queued answer without
// showing anything. A test fills the queues, runs the code and reads the records.
class TFakeMenuDialogs final : public TMenuKitDialogs {
public:
    // answers, taken in order; an empty queue answers Cancel or cancels the dialog
    QQueue<TOdgovor> Answers;
    // Open and save dialogs draw on this one queue, so names must be queued in the order the
    // dialogs appear. A queued nullopt cancels just that dialog.
    QQueue<std::optional<QString>> FileNames;
    QQueue<std::optional<QFont>> Fonts;

    // what was asked
    QStringList Messages;
    QStringList Errors;
    QStringList Questions;
    // Runs parallel to Questions: entry n belongs to question n.
    QList<bool> QuestionsWithCancel;
    QList<TFileDialogSettings> OpenDialogs;
    QList<TFileDialogSettings> SaveDialogs;
    // Parallel to SaveDialogs. The flag is only recorded and does not change the answer.
    QList<bool> SaveAskOverwrite;
    int FontDialogs = 0;
    int Terminations = 0;

    void ShowMessage(const QString& text) override { Messages << text; }
    void ShowError(const QString& text) override { Errors << text; }

    TOdgovor Ask(const QString& text, bool withCancel) override
    {
        Questions << text;
        QuestionsWithCancel << withCancel;
        return Answers.isEmpty() ? TOdgovor::Cancel : Answers.dequeue();
    }

    std::optional<QString> OpenFileName(const TFileDialogSettings& settings) override
    {
        OpenDialogs << settings;
        return FileNames.isEmpty() ? std::nullopt : FileNames.dequeue();
    }

    std::optional<QString> SaveFileName(const TFileDialogSettings& settings, bool askOverwrite) override
    {
        SaveDialogs << settings;
        SaveAskOverwrite << askOverwrite;
        return FileNames.isEmpty() ? std::nullopt : FileNames.dequeue();
    }

    std::optional<QFont> ChooseFont() override
    {
        ++FontDialogs;
        return Fonts.isEmpty() ? std::nullopt : Fonts.dequeue();
    }

    // Only counts, so the code that called it carries on running.
    void Terminate() override { ++Terminations; }
};
