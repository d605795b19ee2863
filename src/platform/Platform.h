#pragma once
// The seam to everything that blocks on a person: message boxes, the file,
// font and colour dialogs, opening a web address. QtPlatform shows the real
// dialogs; tests use ScriptedPlatform (tests/ScriptedPlatform.h).
#include <QColor>
#include <QFont>
#include <QString>
#include <QUrl>

class QWidget;

// The one common dialog of MainWindow; its state persists between uses.
struct FileDialogState {
    enum class Kind { Open, Save, Font };
    Kind kind = Kind::Open;
    // "label|pattern|label|pattern..." (every label equal to its pattern here).
    QString filter = QStringLiteral("*.html|*.html|*.asp|*.asp|*.css|*.css|*.*|*.*");
    QString fileName;
    // Font kind: the preset face, size and colour, and the choices read back.
    QFont font;
    QColor color;
};

class Platform {
public:
    enum class Answer { Yes, No, Cancel };
    virtual ~Platform() = default;

    // Modal Yes/No/Cancel question with the question icon. Closing the box is Cancel.
    virtual Answer askYesNoCancel(QWidget *parent, const QString &title, const QString &text) = 0;
    // Modal error message (an OK button only).
    virtual void showError(QWidget *parent, const QString &title, const QString &text) = 0;
    // File choosers. filter is "description|pattern|..." (may be empty: all files).
    // Returns the chosen full path, or an empty string when the user cancelled.
    virtual QString chooseOpenFile(QWidget *parent, const QString &filter, const QString &fileName) = 0;
    virtual QString chooseSaveFile(QWidget *parent, const QString &filter, const QString &fileName) = 0;
    // Font dialog preset with font and color; on OK writes the choice back and returns true.
    virtual bool chooseFont(QWidget *parent, QFont &font, QColor &color) = 0;
    // Colour dialog preset with initial; returns an invalid colour when cancelled.
    virtual QColor chooseColor(QWidget *parent, const QColor &initial) = 0;
    // Folder chooser starting at start; the chosen folder, or an empty string when cancelled.
    virtual QString chooseFolder(QWidget *parent, const QString &title, const QString &start) = 0;
    // One line of text, preset with initial; an empty string when cancelled.
    virtual QString askText(QWidget *parent, const QString &title, const QString &label, const QString &initial) = 0;
    // Opens a web address in the user's browser; the result is not looked at.
    virtual void openUrl(const QUrl &url) = 0;
    // A page in a browser: the program given (a path or a command name), else the user's own as
    // openUrl opens it.
    virtual void openInBrowser(const QUrl &page, const QString &program)
    {
        if (program.isEmpty())
            openUrl(page);
    }
};

// Converts a "description|pattern|..." filter into Qt's name filter syntax.
QString qtNameFilter(const QString &pipeFilter);

class QtPlatform : public Platform {
public:
    Answer askYesNoCancel(QWidget *parent, const QString &title, const QString &text) override;
    void showError(QWidget *parent, const QString &title, const QString &text) override;
    QString chooseOpenFile(QWidget *parent, const QString &filter, const QString &fileName) override;
    QString chooseSaveFile(QWidget *parent, const QString &filter, const QString &fileName) override;
    bool chooseFont(QWidget *parent, QFont &font, QColor &color) override;
    QColor chooseColor(QWidget *parent, const QColor &initial) override;
    QString chooseFolder(QWidget *parent, const QString &title, const QString &start) override;
    QString askText(QWidget *parent, const QString &title, const QString &label, const QString &initial) override;
    void openUrl(const QUrl &url) override;
    void openInBrowser(const QUrl &page, const QString &program) override;
};
