/*
 * Puts a site folder's tree, its title and its pop-up menu together, and turns the user's choices
 * into calls on the model and signals to the window. The model holds the current folder;
 * openFolder, openRemembered and the model's folderGone signal each go on to showSite, which sets
 * the title, button and menu items from it. Menu choices run through create, which asks for a
 * name, makes the entry on disk, and hands over to createdIn to show it in the tree. Errors in
 * answer to something the user just did come up as message boxes, while those found at startup or
 * in the background go out through said.
 */
#include "site/SitePanel.h"

#include "encoding/CodePage.h"
#include "encoding/FileNames.h"
#include "platform/FileResult.h"
#include "platform/Platform.h"
#include "site/SiteMemory.h"
#include "site/SiteModel.h"
#include "snippets/Templates.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace site {

namespace {
constexpr char OpenCaption[] = "打开站点文件夹...";
constexpr char OpenTitle[] = "打开站点文件夹";
constexpr char PopupLabel[] = "站点";

QString popupLabel(const QString &caption)
{
    return QString::fromUtf8(PopupLabel) + QStringLiteral(" > ") + caption;
}

// A name for something new in folder: suggestion, or with a number when that is taken
// ("新建网页 (2).html").
QString freeName(const QString &folder, const QString &suggestion)
{
    // Only a dot past the first character splits off an extension, so "新建网页.html" becomes "新建网页"
    // and ".html", while "新建文件夹" has no dot and stays whole. If both "新建网页.html" and "新建网页
    // (2).html" exist, n reaches 3 and the result is "新建网页 (3).html".
    const qsizetype dot = suggestion.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? suggestion.left(dot) : suggestion;
    const QString extension = dot > 0 ? suggestion.mid(dot) : QString();
    QString name = suggestion;
    struct stat st;
    // lstat does not follow links, so a link whose target is missing still counts as a taken name.
    // Any failure of lstat ends the loop, and the name is only a suggestion: create still has to
    // cope with one that is taken.
    for (int n = 2; ::lstat(encoding::fileNameToBytes(folder + QLatin1Char('/') + name).constData(), &st) == 0; ++n)
        name = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension);
    return name;
}

// What the pop-up makes: a page from a new-document template, or a folder (no template).
struct NewEntry {
    const char *caption;
    const char *suggestion;
    const QStringList *pieces;
};
// A row's position here is the number that create receives and the item's place in m_popupItems.
// Rows can be added without touching the constructor, which loops over the table.
const NewEntry NewEntries[] = {
    {"新建html文件", "新建网页.html", &snippets::HtmlTemplate},
    {"新建asp文件", "新建网页.asp", &snippets::AspTemplate},
    {"新建文件夹", "新建文件夹", nullptr},
};

} // namespace

SitePanel::SitePanel(Platform *platform, QWidget *parent)
    : QWidget(parent), m_platform(platform), m_model(new SiteModel(this))
{
    setObjectName(QStringLiteral("SitePanel"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("SiteFolderLabel"));
    // Plain text keeps a folder name that contains markup characters from being rendered as rich
    // text.
    m_title->setTextFormat(Qt::PlainText);
    m_openButton = new QPushButton(QString::fromUtf8(OpenCaption), this);
    m_openButton->setObjectName(QStringLiteral("SiteOpenButton"));
    connect(m_openButton, &QPushButton::clicked, this, &SitePanel::chooseFolder);

    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("SiteTree"));
    m_tree->setAccessibleName(QString::fromUtf8(PopupLabel));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true); // a folder of many thousand files lays out at once
    m_tree->setIndentation(12);
    m_tree->setTextElideMode(Qt::ElideMiddle);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QTreeView::activated, this, &SitePanel::activate);
    connect(m_tree, &QTreeView::customContextMenuRequested, this, &SitePanel::showPopup);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(2);
    layout->addWidget(m_title);
    layout->addWidget(m_openButton);
    layout->addWidget(m_tree, 1);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QString::fromUtf8(PopupLabel));
    for (std::size_t which = 0; which < std::size(NewEntries); ++which) {
        QAction *item = m_popup->addAction(QString::fromUtf8(NewEntries[which].caption));
        item->setObjectName(popupLabel(item->text()));
        // which is captured by value because the loop variable is gone by the time the item is
        // triggered. The current index is read at that moment, so the item acts on the row chosen
        // then.
        connect(item, &QAction::triggered, this, [this, which] { create(which, m_tree->currentIndex()); });
        m_popupItems << item;
    }
    m_popup->addSeparator();
    QAction *open = m_popup->addAction(QString::fromUtf8(OpenCaption));
    open->setObjectName(popupLabel(open->text()));
    connect(open, &QAction::triggered, this, &SitePanel::chooseFolder);
    // This item has to stay last in the list: showSite leaves the last one enabled when no site is
    // open.
    m_popupItems << open;

    connect(m_model, &SiteModel::said, this, &SitePanel::said);
    connect(m_model, &SiteModel::folderGone, this, [this](const QString &path) {
        showSite();
        emit said(QStringLiteral("站点文件夹“%1”已被删除或移走。").arg(encoding::displayFileName(path)));
    });
    connect(m_model, &SiteModel::folderListed, this, [this](const QModelIndex &folder) {
        // Only the site's own level is reported here; a folder further down that cannot be read
        // passes without a notice.
        if (!folder.isValid() && m_model->listingError(folder))
            emit said(QStringLiteral("无法读取站点文件夹“%1”：%2")
                          .arg(encoding::displayFileName(m_model->folder()),
                               platform::systemReason(m_model->listingError(folder))));
    });
    showSite();
}

QString SitePanel::folder() const
{
    return m_model->folder();
}

bool SitePanel::openFolder(const QString &folder)
{
    if (const platform::FileResult opened = m_model->setFolder(folder); !opened) {
        m_platform->showError(
            window(), QString::fromUtf8(OpenTitle),
            QStringLiteral("无法把“%1”作为站点打开：%2").arg(encoding::displayFileName(folder), opened.reason()));
        return false;
    }
    showSite();
    // Failing to store the folder does not undo the opening: the site is already shown, so the
    // user gets a notice and the result is still true.
    if (const platform::FileResult kept = rememberSite(m_model->folder()); !kept)
        emit said(QStringLiteral("无法记下站点文件夹，下次启动时不会再打开它：") + kept.reason());
    return true;
}

bool SitePanel::chooseFolder()
{
    const QString chosen = m_platform->chooseFolder(window(), QString::fromUtf8(OpenTitle), m_model->folder());
    // An empty answer means nothing was chosen. The name is made absolute first because setFolder
    // requires that.
    return !chosen.isEmpty() && openFolder(encoding::absoluteFileName(chosen));
}

bool SitePanel::openRemembered()
{
    const QString remembered = rememberedSite();
    if (remembered.isEmpty())
        return false;
    if (const platform::FileResult opened = m_model->setFolder(remembered); !opened) {
        emit said(QStringLiteral("上次的站点文件夹“%1”打不开了（%2），不再打开它。")
                      .arg(encoding::displayFileName(remembered), opened.reason()));
        // An empty name is what the check above takes as no site, so the same failure is not
        // reported at the next start.
        rememberSite(QString());
        return false;
    }
    showSite();
    return true;
}

void SitePanel::showSite()
{
    const QString folder = m_model->folder();
    const bool open = !folder.isEmpty();
    const QString shown = encoding::displayFileName(folder);
    // The last non-empty part of the path is the title, so "/srv/www/" gives "www"; the tooltip
    // has the full path.
    m_title->setText(shown.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty));
    m_title->setToolTip(shown);
    m_title->setVisible(open);
    m_openButton->setVisible(!open);
    // With the table's three rows plus the open item, mid(0, 3) covers just the items that need a
    // site to work in.
    for (QAction *item : m_popupItems.mid(0, m_popupItems.size() - 1))
        item->setEnabled(open);
}

void SitePanel::activate(const QModelIndex &index)
{
    const Kind kind = m_model->kind(index);
    if (index.isValid() && kind != Kind::Folder && kind != Kind::Picture)
        emit fileActivated(m_model->filePath(index));
}

void SitePanel::showPopup(const QPoint &at)
{
    // On an item: that one; on the empty space below the items: the site itself.
    const QModelIndex under = m_tree->indexAt(at);
    // The menu items read the tree's current index, so it has to be set before the menu opens.
    m_tree->setCurrentIndex(under);
    if (!under.isValid())
        m_tree->clearSelection();
    m_popup->popup(m_tree->viewport()->mapToGlobal(at));
}

bool SitePanel::create(std::size_t which, const QModelIndex &at)
{
    const NewEntry &what = NewEntries[which];
    if (m_model->folder().isEmpty())
        return false;
    // For a file in "css" the target is "css"; for a file at the top level, parent() is the
    // invalid index, which stands for the site itself.
    const QModelIndex folder = !at.isValid() || m_model->kind(at) == Kind::Folder ? at : at.parent();
    const QString folderPath = m_model->filePath(folder);
    const QString caption = QString::fromUtf8(what.caption);
    const QString name =
        m_platform->askText(window(), caption, what.pieces ? QStringLiteral("文件名：") : QStringLiteral("文件夹名："),
                            freeName(folderPath, QString::fromUtf8(what.suggestion)));
    if (name.isEmpty())
        return false;
    // A slash would place the entry in some other folder than the one chosen, and the two dot
    // names already exist in every folder.
    if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String("..")) {
        m_platform->showError(window(), caption,
                              QStringLiteral("“%1”不能作为名字：名字里不能有“/”，也不能是“.”或“..”。").arg(name));
        return false;
    }
    const QString path = folderPath + QLatin1Char('/') + name;
    const QByteArray bytes = encoding::fileNameToBytes(path);
    int error = 0;
    if (!what.pieces) {
        if (::mkdir(bytes.constData(), 0777) != 0)
            error = errno;
    } else if (platform::Fd fd(::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)); !fd.valid()) {
        // O_EXCL makes open fail with EEXIST when the name is taken, so an existing file is never
        // overwritten, and the unlink below can only meet a file created by this call.
        error = errno;
    } else {
        // A new document's bytes: the template in GB18030, as 新建 makes it.
        error = platform::writePieces(fd.get(), {codepage::toGb(what.pieces->join(QString()))});
        // Some file systems report a failed write only at close, so its result counts as well
        // before the file is taken as complete.
        if (!error)
            error = fd.close();
        if (error)
            ::unlink(bytes.constData()); // made here, and not whole
    }
    if (error) {
        // A taken name can still get this far, typed by the user or created on disk while the
        // dialog was open.
        const QString why =
            error == EEXIST ? QStringLiteral("已经有这个名字的文件或文件夹") : platform::systemReason(error);
        m_platform->showError(window(), caption,
                              QStringLiteral("无法新建“%1”：%2").arg(encoding::displayFileName(path), why));
        return false;
    }
    // The tree is brought up to date before the file is announced, so the new entry can be current
    // by the time the window reacts.
    createdIn(folder, name);
    if (what.pieces)
        emit fileActivated(path);
    return true;
}

void SitePanel::createdIn(const QModelIndex &folder, const QString &name)
{
    // In the tree at once (the disk's word follows), shown and chosen.
    m_model->refreshEntry(folder, name);
    if (folder.isValid())
        m_tree->expand(folder);
    // The lookup has to follow the refresh. It may still find nothing, for instance while the
    // folder is being read, and then the current item stays as it was.
    const QModelIndex made = m_model->childNamed(folder, name);
    if (made.isValid()) {
        m_tree->setCurrentIndex(made);
        m_tree->scrollTo(made);
    }
}

} // namespace site
