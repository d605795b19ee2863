/*
 * Composes the markup for an embedded media file, a background sound and a Flash movie. The first
 * two turn their boxes into a single element, and the same boxes are bound to its attributes for
 * editing. The Flash window has just a path box; the rest of its block is fixed text, built from
 * the address constants and flashletConfiguration, with the path and the configuration each
 * written once for the object and once for the embed element inside it.
 */
#include "dialogs/MediaDialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace dialogs {

namespace {

// The addresses inside the Flash block.
const QString kFlashVendorPage = QStringLiteral("http://www.macromedia.com/");
// Becomes the codebase of the object element, where a browser that lacks the control can fetch it;
// the part behind '#' states the version wanted.
const QString kFlashCabinet =
    QStringLiteral("http://download.macromedia.com/pub/shockwave/cabs/flash/swflash.cab#version=7,0,0,0");
// Becomes the pluginspage of the embed element, the counterpart of codebase for browsers that use
// plug-ins.
const QString kFlashPluginPage =
    QStringLiteral("http://www.macromedia.com/shockwave/download/index.cgi?P1_Prod_Version=ShockwaveFlash");

// The image viewer's settings, passed to the movie as FlashVars and flashvars.
QString flashletConfiguration()
{
    // The text ends up inside double-quoted attribute values, so its own strings use single
    // quotes; a double quote in here would end the attribute early. The vendor page is joined in
    // three times, so that imageLinks has as many entries as imageURLs. Change the two lists
    // together.
    return JoinText({
        QStringLiteral("flashlet={imageLinkTarget:'_blank',captionFont:'Verdana',titleFont:'Verdana',"
                       "showControls:true,frameShow:false,slideDelay:5,captionSize:10,captionColor:#333333,"
                       "titleSize:10,transitionsType:'Random',titleColor:#333333,slideAutoPlay:false,"
                       "imageURLs:['img1.jpg','img2.jpg','img3.jpg'],slideLoop:false,frameThickness:2,"
                       "imageLinks:['"),
        kFlashVendorPage,
        QStringLiteral("','"),
        kFlashVendorPage,
        QStringLiteral("','"),
        kFlashVendorPage,
        QStringLiteral("'],frameColor:#333333,bgColor:#FFFFFF,imageCaptions:[]}"),
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------

MediaFileDialog::MediaFileDialog(const DialogContext &context, QWidget *parent)
    : InsertDialog(context, QStringLiteral("MediaFileDialog"), QStringLiteral("媒体文件"), {380, 202}, parent)
{
    QGroupBox *group = addGroup({10, 0, 354, 131});
    m_path = addLineEdit(group, QStringLiteral("MediaPathBox"), {103, 23, 200, 20});
    addLabel(group, QStringLiteral("视频文件路径："), {14, 19, 89, 28}, m_path);
    addBrowseButton(group, QStringLiteral("MediaBrowseButton"), {315, 22, 32, 16}, m_path);
    m_height = addLineEdit(group, QStringLiteral("MediaHeightBox"), {103, 58, 64, 20});
    addLabel(group, QStringLiteral("高度："), {63, 58, 40, 20}, m_height);
    m_width = addLineEdit(group, QStringLiteral("MediaWidthBox"), {103, 95, 64, 20});
    addLabel(group, QStringLiteral("宽度："), {63, 98, 40, 16}, m_width);

    // The boxes are bound by name, so the order of these calls need not follow the layout, which
    // puts the height above the width.
    bindAttribute("src", m_path);
    bindAttribute("width", m_width);
    bindAttribute("height", m_height);

    addOkCancel(QStringLiteral("Media"), {220, 143, 50, 25}, {300, 144, 50, 25});
}

QStringList MediaFileDialog::insertions() const
{
    // The path is quoted while the sizes are not: "a.avi", 320 and 240 give <embed src="a.avi"
    // width=320 height=240></embed>.
    return {JoinText({QStringLiteral("<embed src=\""), m_path->text(), QStringLiteral("\" width="), m_width->text(),
                      QStringLiteral(" height="), m_height->text(), QStringLiteral("></embed>")})};
}

// ---------------------------------------------------------------------------------------------

BackgroundSoundDialog::BackgroundSoundDialog(const DialogContext &context, QWidget *parent)
    : InsertDialog(context, QStringLiteral("BackgroundSoundDialog"), QStringLiteral("背景音乐"), {380, 163}, parent)
{
    QGroupBox *group = addGroup({10, 0, 355, 96});
    m_path = addLineEdit(group, QStringLiteral("SoundPathBox"), {78, 23, 224, 20});
    addLabel(group, QStringLiteral("媒体路径："), {15, 25, 63, 18}, m_path);
    addBrowseButton(group, QStringLiteral("SoundBrowseButton"), {316, 18, 24, 24}, m_path);
    // Free text that is inserted as typed; no range is checked here, and the hint beside the box
    // is what tells the user about -1.
    m_loop = addLineEdit(group, QStringLiteral("SoundLoopBox"), {78, 58, 136, 20});
    addLabel(group, QStringLiteral("播放次数："), {15, 59, 63, 18}, m_loop);
    auto *hint = new QLabel(QStringLiteral("循环播放请输入 -1"), group);
    hint->setObjectName(QStringLiteral("SoundLoopHintLabel"));
    hint->setGeometry(233, 59, 110, 16);

    bindAttribute("src", m_path);
    bindAttribute("loop", m_loop);

    addOkCancel(QStringLiteral("Sound"), {216, 104, 50, 25}, {308, 104, 50, 25});
}

QStringList BackgroundSoundDialog::insertions() const
{
    // "a.mid" and -1 give <bgsound src="a.mid" loop=-1>.
    return {JoinText({QStringLiteral("<bgsound src=\""), m_path->text(), QStringLiteral("\" loop="), m_loop->text(),
                      QStringLiteral(">")})};
}

// ---------------------------------------------------------------------------------------------

QString FlashDialog::chooserFilter()
{
    // Label and pattern alternate, separated by '|', so the parts must stay in pairs: a further
    // file type needs both a label and a pattern.
    return QStringLiteral("flash文件|*swf|所有文件|*.*");
}

FlashDialog::FlashDialog(const DialogContext &context, QWidget *parent)
    : InsertDialog(context, QStringLiteral("FlashDialog"), QStringLiteral("动画"), {380, 120}, parent)
{
    // The frame only; the path row sits on the dialog itself.
    addGroup({11, 0, 352, 56});
    // Created after the group on purpose of stacking: Qt puts later siblings above earlier ones,
    // so the box, label and button lie over the frame instead of under it.
    m_path = addLineEdit(this, QStringLiteral("FlashPathBox"), {80, 21, 230, 20});
    addLabel(this, QStringLiteral("flash:"), {28, 19, 52, 24}, m_path);
    addBrowseButton(this, QStringLiteral("FlashBrowseButton"), {320, 16, 32, 24}, m_path, chooserFilter());
    // Edited, the path is the movie's: its <param name="movie"> and its <embed src>.
    bindAttribute("movie", m_path);

    addOkCancel(QStringLiteral("Flash"), {220, 62, 50, 24}, {300, 62, 50, 24});
}

QStringList FlashDialog::insertions() const
{
    const QString crlf = QStringLiteral("\r\n");
    const QString path = m_path->text();
    // Built once and used twice, which keeps the FlashVars parameter and the flashvars attribute
    // identical whichever of the two elements the browser uses.
    const QString flashlet = flashletConfiguration();
    return {
        JoinText({QStringLiteral("<object classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" "
                                 "codebase=\""),
                  kFlashCabinet, QStringLiteral("\" width=\"400\" height=\"325\">") + crlf}),
        QStringLiteral("<param name=\"flash_component\" value=\"ImageViewer.swc\">") + crlf,
        JoinText({QStringLiteral("<param name=\"movie\" value=\"file:///"), path, QStringLiteral("\">") + crlf}),
        QStringLiteral("<param name=\"quality\" value=\"high\">") + crlf,
        JoinText({QStringLiteral("<param name=\"FlashVars\" value=\""), flashlet, QStringLiteral("\">") + crlf}),
        JoinText({QStringLiteral("<embed src=\"file:///"), path, QStringLiteral("\" quality=\"high\" flashvars=\""),
                  flashlet, QStringLiteral("\" pluginspage=\""), kFlashPluginPage,
                  QStringLiteral("\" type=\"application/x-shockwave-flash\" width=\"400\" "
                                 "height=\"325\"></embed>") +
                      crlf}),
        QStringLiteral("</object>"),
    };
}

} // namespace dialogs
