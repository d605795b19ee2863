#include "app/Menus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace menus {

const QList<MenuSpec> &menuBarTable()
{
    static const QList<MenuSpec> table = {
        {QStringLiteral("  文件  "),
         {QStringLiteral("新建 > 新建html文件"), QStringLiteral("新建 > 新建asp文件"),
          QStringLiteral("新建 > 新建css文件"), QStringLiteral("打开"), QStringLiteral("-"),
          QStringLiteral("保存"), QStringLiteral("另存为"), QStringLiteral("-"),
          QStringLiteral("退出")}},
        {QStringLiteral("  编辑  "),
         {QStringLiteral("撤消"), QStringLiteral("-"), QStringLiteral("剪切"), QStringLiteral("复制"),
          QStringLiteral("粘贴"), QStringLiteral("删除"), QStringLiteral("-"), QStringLiteral("全选")}},
        {QStringLiteral("  插入  "),
         {QStringLiteral("超级链接"), QStringLiteral("图片"), QStringLiteral("水平线"),
          QStringLiteral("多媒体 > flash"), QStringLiteral("多媒体 > 媒体文件"),
          QStringLiteral("多媒体 > 背景音乐"), QStringLiteral("-"), QStringLiteral("插入样式表"),
          QStringLiteral("编辑样式表"), QStringLiteral("-"), QStringLiteral("表格 > 表格"),
          QStringLiteral("表格 > -"), QStringLiteral("表格 > TR"), QStringLiteral("表格 > TH"),
          QStringLiteral("表格 > TD"), QStringLiteral("表格 > 标题"), QStringLiteral("表单 > 表单"),
          QStringLiteral("表单 > -"), QStringLiteral("表单 > 文本框"), QStringLiteral("表单 > 复选框"),
          QStringLiteral("表单 > 单选框"), QStringLiteral("表单 > 分组框"), QStringLiteral("表单 > 按键"),
          QStringLiteral("表单 > 下拉式列表"), QStringLiteral("脚本对象 > 插入脚本"),
          QStringLiteral("脚本对象 > 插入noscript"), QStringLiteral("脚本对象 > -"),
          QStringLiteral("脚本对象 > 插入JavaScript"), QStringLiteral("脚本对象 > 插入VBScript"),
          QStringLiteral("-"), QStringLiteral("日期标签"), QStringLiteral("时间标签")}},
        {QStringLiteral("  工具"),
         {QStringLiteral("vb参考"), QStringLiteral("html参考"), QStringLiteral("ihtml参考"),
          QStringLiteral("asp参考"), QStringLiteral("网页特效")}},
        {QStringLiteral("  java特效"),
         {QStringLiteral("加入收藏夹"), QStringLiteral("设为首页"), QStringLiteral("调整窗体大小"),
          QStringLiteral("IE按钮"), QStringLiteral("-"), QStringLiteral("分时问候"),
          QStringLiteral("前后退按钮"), QStringLiteral("检测浏览器"),
          QStringLiteral("防止网页被他人调用"), QStringLiteral("IE浏览器滚动条设置")}},
        {QStringLiteral("   SQL  "),
         {QStringLiteral("筛选 > SELECT*FROM..WHERE"), QStringLiteral("筛选 > SELECT*FROM..WHERE..LIKE"),
          QStringLiteral("筛选 > SELECT*FROM..WHERE..IN"),
          QStringLiteral("筛选 > SELECT*FROM..WHERE..BETWEEN"), QStringLiteral("-"),
          QStringLiteral("排序 > 递增"), QStringLiteral("排序 > 递减"), QStringLiteral("-"),
          QStringLiteral("增加记录"), QStringLiteral("更新记录"), QStringLiteral("删除记录")}},
        {QStringLiteral("  选项"), {QStringLiteral("字体设置"), QStringLiteral("背景颜色")}},
        {QStringLiteral("  帮助  "), {QStringLiteral("即时帮助")}},
    };
    return table;
}

const MenuSpec &editorContextMenuTable()
{
    static const MenuSpec table{QStringLiteral("鼠标菜单"),
                               {QStringLiteral("剪切"), QStringLiteral("复制"), QStringLiteral("粘贴"),
                                QStringLiteral("删除"), QStringLiteral("-"), QStringLiteral("全选")}};
    return table;
}

QString label(const QString &menuCaption, const QString &itemPath)
{
    return menuCaption.trimmed() + QStringLiteral(" > ") + itemPath;
}

// Shortcuts users expect; the captions stay as they are. The 编辑 keys belong to the
// editor itself, so there they are only shown in the menu (widget context).
static void addShortcut(QAction *action)
{
    static const QList<std::pair<QString, QKeySequence>> window = {
        {QStringLiteral("文件 > 打开"), QKeySequence::Open},
        {QStringLiteral("文件 > 保存"), QKeySequence::Save},
        {QStringLiteral("文件 > 另存为"), QKeySequence(QStringLiteral("Ctrl+Shift+S"))},
    };
    static const QList<std::pair<QString, QKeySequence>> shownOnly = {
        {QStringLiteral("编辑 > 撤消"), QKeySequence(QStringLiteral("Ctrl+Z"))},
        {QStringLiteral("编辑 > 剪切"), QKeySequence(QStringLiteral("Ctrl+X"))},
        {QStringLiteral("编辑 > 复制"), QKeySequence(QStringLiteral("Ctrl+C"))},
        {QStringLiteral("编辑 > 粘贴"), QKeySequence(QStringLiteral("Ctrl+V"))},
        {QStringLiteral("编辑 > 删除"), QKeySequence(QStringLiteral("Del"))},
        {QStringLiteral("编辑 > 全选"), QKeySequence(QStringLiteral("Ctrl+A"))},
    };
    for (const auto &[name, keys] : window)
        if (action->objectName() == name)
            action->setShortcut(keys);
    for (const auto &[name, keys] : shownOnly)
        if (action->objectName() == name) {
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WidgetShortcut);
        }
}

static void fill(QMenu *menu, const MenuSpec &table, const QString &labelRoot)
{
    for (const QString &item : table.items) {
        const QStringList path = item.split(QStringLiteral(" > "));
        QMenu *target = menu;
        for (int i = 0; i + 1 < path.size(); ++i) {
            QMenu *sub = nullptr;
            for (QAction *a : target->actions())
                if (a->menu() && a->menu()->title() == path[i])
                    sub = a->menu();
            if (!sub) {
                sub = target->addMenu(path[i]);
                sub->setObjectName(labelRoot + QStringLiteral(" > ") + path.mid(0, i + 1).join(QStringLiteral(" > ")));
            }
            target = sub;
        }
        if (path.last() == QStringLiteral("-")) {
            target->addSeparator();
            continue;
        }
        QAction *action = target->addAction(path.last());
        action->setObjectName(labelRoot + QStringLiteral(" > ") + item);
        addShortcut(action);
    }
}

void buildMenuBar(QMenuBar *bar)
{
    for (const MenuSpec &table : menuBarTable()) {
        QMenu *menu = bar->addMenu(table.caption);
        menu->setObjectName(table.caption.trimmed());
        fill(menu, table, table.caption.trimmed());
    }
}

QMenu *buildPopupMenu(const MenuSpec &table, QWidget *parent)
{
    auto *menu = new QMenu(table.caption, parent);
    menu->setObjectName(QStringLiteral("EditorContextMenu"));
    fill(menu, table, table.caption);
    return menu;
}

} // namespace menus
