#pragma once
// A scripted Platform for tests: answers come from queues filled by the test,
// and every call is recorded.
#include "platform/Platform.h"

#include <QList>
#include <QQueue>
#include <QStringList>

class ScriptedPlatform : public Platform {
public:
    QQueue<Answer> answers;   // askYesNoCancel; empty queue answers Cancel
    QQueue<QString> files;    // chooseOpenFile / chooseSaveFile; empty queue = cancelled ("")
    QQueue<bool> fontAnswers; // chooseFont; empty queue = cancelled
    QFont fontToChoose;       // written back when a font answer is true
    QColor colorToChoose;     // written back with it when valid
    QFont presetFont;         // what the last chooseFont call was preset with
    QColor presetColor;
    // "ask:<title>:<text>", "open:<filter>:<name>", "save:...", "font", "url:<url>", "error:<title>:<text>",
    // "folder:<title>:<start>", "text:<title>:<label>:<initial>"
    QStringList calls;
    QList<QUrl> openedUrls;

    Answer askYesNoCancel(QWidget *, const QString &title, const QString &text) override
    {
        calls << QStringLiteral("ask:%1:%2").arg(title, text);
        return answers.isEmpty() ? Answer::Cancel : answers.dequeue();
    }
    void showError(QWidget *, const QString &title, const QString &text) override
    {
        calls << QStringLiteral("error:%1:%2").arg(title, text);
    }
    QString chooseOpenFile(QWidget *, const QString &filter, const QString &fileName) override
    {
        calls << QStringLiteral("open:%1:%2").arg(filter, fileName);
        return files.isEmpty() ? QString() : files.dequeue();
    }
    QString chooseSaveFile(QWidget *, const QString &filter, const QString &fileName) override
    {
        calls << QStringLiteral("save:%1:%2").arg(filter, fileName);
        return files.isEmpty() ? QString() : files.dequeue();
    }
    bool chooseFont(QWidget *, QFont &font, QColor &color) override
    {
        calls << QStringLiteral("font");
        presetFont = font;
        presetColor = color;
        const bool ok = !fontAnswers.isEmpty() && fontAnswers.dequeue();
        if (ok) {
            font = fontToChoose;
            if (colorToChoose.isValid())
                color = colorToChoose;
        }
        return ok;
    }
    QQueue<QColor> colors; // chooseColor; empty queue = cancelled
    QColor chooseColor(QWidget *, const QColor &) override
    {
        calls << QStringLiteral("color");
        return colors.isEmpty() ? QColor() : colors.dequeue();
    }
    QQueue<QString> folders; // chooseFolder; empty queue = cancelled
    QString chooseFolder(QWidget *, const QString &title, const QString &start) override
    {
        calls << QStringLiteral("folder:%1:%2").arg(title, start);
        return folders.isEmpty() ? QString() : folders.dequeue();
    }
    QQueue<QString> texts; // askText; empty queue = cancelled
    QString askText(QWidget *, const QString &title, const QString &label, const QString &initial) override
    {
        calls << QStringLiteral("text:%1:%2:%3").arg(title, label, initial);
        return texts.isEmpty() ? QString() : texts.dequeue();
    }
    void openUrl(const QUrl &url) override
    {
        calls << QStringLiteral("url:") + url.toString();
        openedUrls << url;
    }
};
