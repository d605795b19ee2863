#pragma once
// The media dialogs: an embedded media file (MediaFileDialog), a background sound
// (BackgroundSoundDialog) and a Flash object block (FlashDialog). Each browses for its file
// with a chooser of its own.
#include "dialogs/DialogKit.h"

class QLineEdit;

namespace dialogs {

// "媒体文件": an embed element with a path and a size.
class MediaFileDialog : public InsertDialog {
    Q_OBJECT
public:
    explicit MediaFileDialog(const DialogContext &context, QWidget *parent = nullptr);
    QStringList insertions() const override;

private:
    QLineEdit *m_path = nullptr;
    QLineEdit *m_height = nullptr;
    QLineEdit *m_width = nullptr;
};

// "背景音乐": a bgsound element with a path and a repeat count (-1: endless).
class BackgroundSoundDialog : public InsertDialog {
    Q_OBJECT
public:
    explicit BackgroundSoundDialog(const DialogContext &context, QWidget *parent = nullptr);
    QStringList insertions() const override;

private:
    QLineEdit *m_path = nullptr;
    QLineEdit *m_loop = nullptr;
};

// "动画": an object block for a .swf file (seven texts, the path twice).
class FlashDialog : public InsertDialog {
    Q_OBJECT
public:
    // The chooser's filter: Flash files (any name ending in swf), then all files.
    static QString chooserFilter();

    explicit FlashDialog(const DialogContext &context, QWidget *parent = nullptr);
    QStringList insertions() const override;

private:
    QLineEdit *m_path = nullptr;
};

} // namespace dialogs
