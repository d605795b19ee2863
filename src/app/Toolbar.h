#pragma once
// The five pages of ToolbarTabs as tables. Every button is 32 x 32 at top 27 of its
// page; its objectName is its command label "toolbar <page> / <hint>" (the 特殊字符
// buttons, which have no hint, by their character).
#include <QList>
#include <QString>

class QTabWidget;

namespace toolbar {

struct ButtonSpec {
    int left;
    QString hint;     // tooltip and accessible name; empty on page 特殊字符
    QString face;     // face text, drawn when there is no picture
    QString picture;  // resource path of the picture, or empty
    QString fontFace; // face font of page 文本
    int fontPixels = 0;
    bool italic = false;
};

struct PageSpec {
    QString caption;
    QList<ButtonSpec> buttons;
};

const QList<PageSpec> &toolbarTable();
QString label(const PageSpec &page, const ButtonSpec &button);

// Adds the five pages with their buttons to tabs.
void buildToolbar(QTabWidget *tabs);

} // namespace toolbar
