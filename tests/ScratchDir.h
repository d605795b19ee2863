#pragma once
// A scratch folder that tests make the current directory (the preview file goes into the current
// directory at every change).
#include <QDir>
#include <QTemporaryDir>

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
