#pragma once
// What the MainWindow tests share: a fresh shown MainWindow over a ScriptedPlatform in a scratch
// current directory (every change writes the preview file into the current directory), commands
// run by their objectName, status panels, and files as bytes.
#include "ScratchDir.h"
#include "ScriptedPlatform.h"
#include "app/MainWindow.h"
#include "document/Document.h"
#include "editor/SourceEditor.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <memory>

// A fresh MainWindow over a fresh ScriptedPlatform, in a scratch current directory. A test case
// opens one per test function (openWindow() from init(), closeWindow() from cleanup()) or one for
// all of them (from initTestCase() and cleanupTestCase()).
class WindowFixture {
protected:
    // Hidden: as created, before the window is first shown (showing it already moves the
    // editor's caret panels).
    enum class Show { Exposed, Hidden };

    // Enters the scratch folder, then builds the window and (unless Hidden) shows it; false
    // when one of them failed.
    bool openWindow(Show show = Show::Exposed)
    {
        closeWindow();
        if (!m_dir.enter())
            return false;
        m_platform = ScriptedPlatform();
        m_window = std::make_unique<MainWindow>(&m_platform);
        m_editor = m_window->sourceEditor();
        if (show == Show::Hidden)
            return true;
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }
    // The window goes first (its preview file with it), then the scratch folder is left.
    void closeWindow()
    {
        m_editor = nullptr;
        m_window.reset();
        m_dir.leave();
    }

    MainWindow &window() { return *m_window; }
    document::Document &document() { return m_window->document(); }

    ScratchCurrentDir m_dir;
    ScriptedPlatform m_platform;
    std::unique_ptr<MainWindow> m_window;
    SourceEditor *m_editor = nullptr;
};

// The menu item with this objectName ("文件 > 打开"); fatal when there is none.
inline QAction *action(MainWindow &w, const QString &label)
{
    auto *a = w.findChild<QAction *>(label);
    if (!a)
        qFatal("no action %s", qPrintable(label));
    return a;
}

inline void trigger(MainWindow &w, const QString &label)
{
    action(w, label)->trigger();
}

// Runs a command through its toolbar button ("toolbar 常用 / 表格") or its menu item; false
// when the window has neither.
inline bool runCommand(MainWindow &w, const QString &label)
{
    if (label.startsWith(QStringLiteral("toolbar "))) {
        auto *button = w.findChild<QAbstractButton *>(label);
        if (!button)
            return false;
        button->click();
        return true;
    }
    auto *a = w.findChild<QAction *>(label);
    if (!a)
        return false;
    a->trigger();
    return true;
}

// The text of status panel i.
inline QString panel(MainWindow &w, int i)
{
    auto *label = w.findChild<QLabel *>(QStringLiteral("StatusPanel%1").arg(i));
    if (!label)
        qFatal("no status panel %d", i);
    return label->text();
}

// The bytes of a file, or "<unreadable>".
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Writes the bytes as the whole file, making its folder first; fatal when that fails.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}
