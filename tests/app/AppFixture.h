#pragma once
// What the MainWindow tests share: a scratch current directory (every change writes the
// preview file into the current directory), a shown MainWindow over a ScriptedPlatform,
// commands run by their objectName, status panels, and files as bytes.
#include "ScriptedPlatform.h"
#include "app/MainWindow.h"
#include "editor/SourceEditor.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A scratch folder made the current directory; the directory current before comes back
// when this goes.
class ScratchCurrentDir {
public:
    ScratchCurrentDir() = default;
    ScratchCurrentDir(const ScratchCurrentDir &) = delete;
    ScratchCurrentDir &operator=(const ScratchCurrentDir &) = delete;
    ~ScratchCurrentDir() { leave(); }

    // Makes the scratch folder current (again, after a test moved elsewhere); false when
    // there is no scratch folder.
    bool enter()
    {
        if (m_oldDir.isEmpty())
            m_oldDir = QDir::currentPath();
        return m_dir.isValid() && QDir::setCurrent(m_dir.path());
    }
    void leave()
    {
        if (!m_oldDir.isEmpty())
            QDir::setCurrent(m_oldDir);
        m_oldDir.clear();
    }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_oldDir;
};

// One MainWindow over a ScriptedPlatform, shown for a whole test case in a scratch current
// directory: openWindow() from initTestCase, closeWindow() from cleanupTestCase.
class ShownWindowFixture {
protected:
    // Enters the scratch folder, then builds and shows the window; false when either failed.
    bool openWindow()
    {
        if (!m_dir.enter())
            return false;
        m_window = std::make_unique<MainWindow>(&m_platform);
        m_window->show();
        m_editor = m_window->sourceEditor();
        return QTest::qWaitForWindowExposed(m_window.get());
    }
    // The window goes first (its preview file with it), then the scratch folder is left.
    void closeWindow()
    {
        m_editor = nullptr;
        m_window.reset();
        m_dir.leave();
    }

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
