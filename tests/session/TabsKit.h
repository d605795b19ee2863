#pragma once
// What the tests of the open documents share: pages in both code pages, typing as an input
// method does (the way Chinese reaches the editor), and the window's tabs.
#include "app/AppFixture.h"
#include "session/OpenDocuments.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTabBar>

namespace tabs {

// A GB18030 page and a UTF-8 one, each with a character of its own code page.
inline const QByteArray GbPage = QByteArray("<html><head><title>\xca\xd7\xd2\xb3</title></head>\r\n<body>"
                                            "\xd6\xd0</body></html>\r\n");
inline const QByteArray Utf8Page = QByteArray("<html><head><meta charset=\"utf-8\"><title>\xe9\xa6\x96\xe9\xa1\xb5"
                                              "</title></head>\n<body></body></html>\n");

// text committed into the editor, as an input method commits it.
inline void type(SourceEditor *editor, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(editor, &commit);
}

inline session::OpenDocuments &tabsOf(MainWindow &w)
{
    return w.openDocuments();
}

} // namespace tabs
