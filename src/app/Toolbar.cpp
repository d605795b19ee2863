#include "app/Toolbar.h"

#include <QFont>
#include <QIcon>
#include <QTabWidget>
#include <QToolButton>

namespace toolbar {

namespace {
ButtonSpec picture(int left, const char *hint, const char *file)
{
    return ButtonSpec{left, QString::fromUtf8(hint), QString(), QStringLiteral(":/icons/") + QLatin1String(file),
                      QString()};
}
ButtonSpec face(int left, const char *text, const char *hint, const char *font, int pixels,
                bool italic = false)
{
    return ButtonSpec{left, QString::fromUtf8(hint), QString::fromUtf8(text), QString(),
                      QString::fromUtf8(font), pixels, italic};
}
ButtonSpec character(int left, const char *ch)
{
    return ButtonSpec{left, QString(), QString::fromUtf8(ch), QString(), QStringLiteral("宋体"), 20};
}
} // namespace

const QList<PageSpec> &toolbarTable()
{
    static const QList<PageSpec> table = {
        {QStringLiteral("常用"),
         {picture(9, "超连接", "common1.svg"), picture(41, "E-mail", "common2.svg"),
          picture(73, "命名标记", "common3.svg"), picture(105, "表格", "common4.svg"),
          picture(137, "图片", "common5.svg"), picture(170, "flash元素", "common6.svg"),
          picture(202, "脚本", "common7.svg"), picture(234, "水平线", "common8.svg"),
          picture(266, "日期", "common9.svg"), picture(298, "注解", "common10.svg")}},
        {QStringLiteral("文本"),
         {face(9, "B", "粗体", "楷体_GB2312", 20), face(41, "I", "斜体", "楷体_GB2312", 20, true),
          face(74, "S", "加强", "楷体_GB2312", 20), face(107, "em", "强调", "楷体_GB2312", 19),
          face(140, "§", "段落", "楷体_GB2312", 19), face(173, "[]", "块引用", "楷体_GB2312", 19),
          face(206, "PRE", "已编排格式", "楷体_GB2312", 16), face(239, "h1", "标题1", "宋体", 16),
          face(272, "h2", "标题2", "宋体", 16), face(305, "h3", "标题3", "宋体", 16),
          face(338, "ul", "项目列表", "宋体", 16), face(371, "ol", "编号列表", "宋体", 16),
          face(404, "li", "列表项", "宋体", 16), face(437, "dl", "定义列表", "宋体", 16),
          face(470, "dt", "定义术语", "宋体", 16), face(503, "dd", "定义说明", "宋体", 16)}},
        {QStringLiteral("表单"),
         {picture(9, "表域", "form1.svg"), picture(41, "按钮", "form2.svg"),
          picture(74, "文本框", "form3.svg"), picture(107, "单选框", "form4.svg"),
          picture(140, "复选框", "form5.svg"), picture(173, "下拉框", "form6.svg"),
          picture(206, "分组框", "form7.svg")}},
        {QStringLiteral("特殊字符"),
         {character(9, "™"), character(41, "®"), character(73, "©"), character(105, "¶"),
          character(137, "£"), character(169, "¢"), character(201, "¥"), character(233, "§"),
          character(265, "‰")}},
        {QStringLiteral("媒体"),
         {picture(9, "flash", "media1.svg"), picture(42, "mp", "media2.svg"),
          picture(75, "背景音乐", "media3.svg")}},
    };
    return table;
}

QString label(const PageSpec &page, const ButtonSpec &button)
{
    return QStringLiteral("toolbar ") + page.caption + QStringLiteral(" / ") +
           (button.hint.isEmpty() ? button.face : button.hint);
}

void buildToolbar(QTabWidget *tabs)
{
    for (const PageSpec &pageSpec : toolbarTable()) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("ToolbarPage ") + pageSpec.caption);
        for (const ButtonSpec &entry : pageSpec.buttons) {
            auto *button = new QToolButton(page);
            button->setObjectName(label(pageSpec, entry));
            button->setAutoRaise(true);
            button->setToolTip(entry.hint);
            button->setAccessibleName(entry.hint.isEmpty() ? entry.face : entry.hint);
            if (!entry.picture.isEmpty()) {
                button->setIcon(QIcon(entry.picture));
                // The 18 x 18 picture of 超连接 and the small 背景音乐 symbol stay small.
                const bool small = entry.picture.endsWith(QLatin1String("common1.svg")) ||
                                   entry.picture.endsWith(QLatin1String("media3.svg"));
                button->setIconSize(small ? QSize(18, 18) : QSize(28, 28));
            } else {
                button->setText(entry.face);
                QFont font(entry.fontFace);
                font.setPixelSize(entry.fontPixels);
                font.setBold(pageSpec.caption != QStringLiteral("特殊字符"));
                font.setItalic(entry.italic);
                button->setFont(font);
            }
            // Top 27 counts from the tab control's top edge, above the page.
            button->setGeometry(entry.left, 27, 32, 32);
        }
        tabs->addTab(page, pageSpec.caption);
    }
}

} // namespace toolbar
