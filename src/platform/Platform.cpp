/*
 * Shows the Platform questions and choosers as Qt's own modal dialogs, and hands web addresses to
 * a browser. Each call stands alone: no state is kept between them, and the dialogs block until
 * the user answers.
 */
#include "platform/Platform.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>

QString qtNameFilter(const QString &pipeFilter)
{
    if (pipeFilter.isEmpty())
        return {};
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString &label = parts[i];
        const QString pattern = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << (label == pattern ? label : label + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

Platform::Answer QtPlatform::askYesNoCancel(QWidget *parent, const QString &title, const QString &text)
{
    switch (QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Escape and closing the box arrive here, since Qt reports them as the Cancel button.
    default:
        return Answer::Cancel;
    }
}

void QtPlatform::showError(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::critical(parent, title, text);
}

QString QtPlatform::chooseOpenFile(QWidget *parent, const QString &filter, const QString &fileName)
{
    // Qt takes fileName as the starting place: its folder is opened and its name preselected.
    return QFileDialog::getOpenFileName(parent, QString(), fileName, qtNameFilter(filter));
}

QString QtPlatform::chooseSaveFile(QWidget *parent, const QString &filter, const QString &fileName)
{
    return QFileDialog::getSaveFileName(parent, QString(), fileName, qtNameFilter(filter));
}

bool QtPlatform::chooseFont(QWidget *parent, QFont &font, QColor &)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, parent);
    // Written back only on OK, so a cancel leaves the caller's font alone.
    if (ok)
        font = chosen;
    return ok;
}

QColor QtPlatform::chooseColor(QWidget *parent, const QColor &initial)
{
    return QColorDialog::getColor(initial, parent);
}

QString QtPlatform::chooseFolder(QWidget *parent, const QString &title, const QString &start)
{
    return QFileDialog::getExistingDirectory(parent, title, start);
}

QString QtPlatform::askText(QWidget *parent, const QString &title, const QString &label, const QString &initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, &ok);
    // An accepted empty line looks like a cancel to callers that test isEmpty().
    return ok ? text : QString();
}

void QtPlatform::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

// The address is passed as one argument, without a shell, so its special characters need no
// quoting. A program that cannot be started falls back to the system's choice; one that starts and
// then fails goes unnoticed.
void QtPlatform::openInBrowser(const QUrl &page, const QString &program)
{
    // The system's choice is xdg-open's (through Qt's desktop services).
    if (program.isEmpty() || !QProcess::startDetached(program, {page.toString(QUrl::FullyEncoded)}))
        QDesktopServices::openUrl(page);
}
