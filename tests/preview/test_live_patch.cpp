// The page beside the source follows edits by patches: after every edit script the page's DOM is
// the DOM of a fresh load of the same text, and edits that can be patched load nothing. A text
// edit leaves the page's scripts and the state of its forms alone.
#include "../../bench/BenchPage.h"
#include "EditorInput.h"
#include "editor/SourceEditor.h"
#include "encoding/CodePage.h"
#include "preview/PreviewOutline.h"
#include "preview/PreviewTestKit.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QScopeGuard>
#include <QSemaphore>
#include <QWebEngineScript>
#include <QtTest>

using namespace previewtest;

namespace {

constexpr auto World = QWebEngineScript::ApplicationWorld;

// The DOM as the page's parser and the patches left it.
const char Serialised[] = "document.documentElement.outerHTML";

// A page of a legacy site: GB2312 declared, tables, fonts, references, a form, CR LF.
QByteArray legacyPage()
{
    return "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
           "<title>首页</title>\r\n<style type=\"text/css\">\r\ntd { font-size: 12px }\r\n.t { color: #336699 }\r\n"
           "</style>\r\n</head>\r\n<body bgcolor=\"#FFFFFF\" leftmargin=0>\r\n"
           "<table width=\"760\" border=\"0\" align=\"center\">\r\n  <tr>\r\n"
           "    <td class=\"t\">欢迎光临 &amp; 欢迎 &copy; 2008</td>\r\n"
           "    <td><a href=\"list.asp?id=1&amp;page=2\" title='&quot;新&quot;'>新闻</a></td>\r\n  </tr>\r\n"
           "</table>\r\n<!-- 页脚 -->\r\n<p>第一段<br>\r\n第二行</p>\r\n<ul><li>一<li>二</ul>\r\n"
           "<form name=\"s\"><input name=\"q\" value=\"搜索\"> <textarea name=\"t\">留言</textarea></form>\r\n"
           "<pre>  代码\r\n  第二行</pre>\r\n<font color=red><b>红</b></font>\r\n</body>\r\n</html>\r\n";
}

// Unclosed paragraphs and misnested formatting, as old pages have them.
QByteArray looseMarkup()
{
    return "<p>一<b>粗<i>斜</b>体</i>\r\n<p>二 &nbsp;&lt;tag&gt;\r\n<div id=d>块 <span>甲</span> 乙</div>\r\n"
           "<p><font size=2>三\r\n<p>四</p>\r\n";
}

// A page of the effects library, in the editor's form.
QByteArray effectPage(const char *path)
{
    QFile file(QFINDTESTDATA(QStringLiteral("../../dat/") + QString::fromUtf8(path)));
    return file.open(QIODevice::ReadOnly) ? codepage::toEditor(file.readAll()) : QByteArray();
}

enum class Expect { Patched, Any };

struct Row {
    const char *name;
    QByteArray page; // the editor's form
    const char *script;
    Expect expect;
};

} // namespace

class TestLivePatch : public QObject, WindowFixture {
    Q_OBJECT

    preview::Preview *preview() { return previewOf(window()); }
    QWebEnginePage *page() { return preview()->page(); }

    // The page shows the editor's text, mapped, and nothing is under way.
    bool caughtUp()
    {
        return waitFor([&] { return pageCaughtUp(window()); });
    }

    bool show(const QByteArray &editorForm)
    {
        m_editor->setDocumentBytes(codepage::toGb(editorForm), codepage::Encoding::Gb18030);
        return caughtUp();
    }

    // The DOM of a fresh page of the guest loading the preview file as it is now.
    QString freshLoad()
    {
        auto *fresh = preview()->guest()->newPage(this);
        bool done = false;
        connect(fresh, &QWebEnginePage::loadFinished, this, [&done] { done = true; });
        fresh->load(preview()->guest()->filter()->pageUrl());
        waitFor([&] { return done; });
        const QString dom = js(fresh, QString::fromLatin1(Serialised), 10000, World).toString();
        delete fresh;
        return dom;
    }

    // Runs an edit script: "@text" puts the caret after the first text, "<text" before it,
    // "type:abc" types (one key a character), "keys:abc" the same with the page catching up after
    // each key, "bs:n" and "del:n" erase, "sel:n" selects n
    // characters to the right, "paste:text" pastes, "undo:n" undoes. Steps are separated by '|';
    // the page is left to catch up only at the end.
    bool run(const QString &script)
    {
        for (const QString &step : script.split(QLatin1Char('|'))) {
            const QString op = step.section(QLatin1Char(':'), 0, 0);
            const QString arg = step.section(QLatin1Char(':'), 1);
            const QByteArray text = m_editor->editorForm();
            if (step.startsWith(QLatin1Char('@')) || step.startsWith(QLatin1Char('<'))) {
                const QByteArray needle = step.mid(1).toUtf8();
                const qsizetype at = text.indexOf(needle);
                if (at < 0) {
                    qWarning("no %s in the text", needle.constData());
                    return false;
                }
                m_editor->showPosition(long(step.startsWith(QLatin1Char('@')) ? at + needle.size() : at));
            } else if (op == QLatin1String("type") || op == QLatin1String("keys")) {
                for (QChar c : arg) {
                    insertAtCaret(*m_editor, QString(c));
                    if (op == QLatin1String("keys") && !caughtUp())
                        return false;
                }
            } else if (op == QLatin1String("bs") || op == QLatin1String("del")) {
                for (int i = 0; i < arg.toInt(); ++i)
                    QTest::keyClick(m_editor, op == QLatin1String("bs") ? Qt::Key_Backspace : Qt::Key_Delete);
            } else if (op == QLatin1String("sel")) {
                for (int i = 0; i < arg.toInt(); ++i)
                    QTest::keyClick(m_editor, Qt::Key_Right, Qt::ShiftModifier);
            } else if (op == QLatin1String("paste")) {
                QApplication::clipboard()->setText(arg);
                m_editor->paste();
            } else if (op == QLatin1String("undo")) {
                for (int i = 0; i < arg.toInt(); ++i)
                    m_editor->undo();
            } else {
                qWarning("unknown step %s", qPrintable(step));
                return false;
            }
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        privateStateFolder();
        QVERIFY(openWindow());
        window().setSideBySide(true);
        QVERIFY(waitFor([&] { return pageAtRest(window()); }));
    }
    void cleanupTestCase() { closeWindow(); }

    void patchedEqualsLoaded_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("patchesOnly");
        const QByteArray generated = bench::page(10000);
        const Row rows[] = {
            {"typing in a cell", legacyPage(), "@欢迎光临|type:abc 中文|bs:2", Expect::Patched},
            {"a reference typed key by key", legacyPage(), "@第一段|type:&amp;x&lt|type:;", Expect::Patched},
            {"deleting a reference", legacyPage(), "<&amp; 欢迎|del:3", Expect::Patched},
            {"typing at the end of a text before a tag", legacyPage(), "@第二行|type:。", Expect::Patched},
            {"an attribute value", legacyPage(), "@width=\"76|type:5|bs:2|type:99", Expect::Patched},
            {"an attribute typed into a tag", legacyPage(), "@<td class=\"t\"|type: id=k|bs:1|type:m", Expect::Patched},
            {"a quoted attribute typed into a tag", legacyPage(), "@<td class=\"t\"|type: id=\"k\"|bs:1|type:'",
             Expect::Any},
            {"an attribute deleted", legacyPage(), "< border=\"0\"|del:11", Expect::Patched},
            {"a reference in an attribute", legacyPage(), "@page=2|type:&amp;x=&lt;", Expect::Patched},
            {"the style sheet", legacyPage(), "@font-size: 1|type:4|@color: #|bs:1|type:#f", Expect::Patched},
            {"a textarea", legacyPage(), "@留言|type: &lt;b>", Expect::Patched},
            {"pre", legacyPage(), "@代码|type:x|<  代码|type:y", Expect::Patched},
            {"a list item", legacyPage(), "@<li>二|type:三", Expect::Patched},
            {"a tag pasted into a paragraph", legacyPage(), "@第一段|paste:<b>粗</b><i>斜</i>", Expect::Patched},
            {"the paste undone", legacyPage(), "@第一段|paste:<b>粗</b> <img src=x.gif>|undo:1", Expect::Patched},
            {"a tag typed key by key", legacyPage(), "@第二行|type:<i>x</i>y", Expect::Any},
            {"tags deleted across elements", legacyPage(), "<</td>\r\n    <td><a|sel:14|del:1", Expect::Any},
            {"a block pasted into a paragraph", legacyPage(), "@第一段|paste:<div>块</div>", Expect::Any},
            {"the title", legacyPage(), "@首页|type:x", Expect::Any},
            {"a comment", legacyPage(), "@页脚|type:x", Expect::Any},
            {"misnested formatting", looseMarkup(), "@粗|type:x|@斜|type:y|@体|type:z", Expect::Any},
            {"unclosed paragraphs", looseMarkup(), "@二|type:x|@块 |paste:<em>e</em>|@四|type:<p>五", Expect::Any},
            {"references next to an edit", looseMarkup(), "@&lt|bs:1|type:g", Expect::Any},
            {"a font left open", looseMarkup(), "@三|type:x|paste:<b>b</b>", Expect::Any},
            {"a tag typed into an end tag", "<html><head><title>t</title></head><body>\r\n<p>段</p>\r\n</body></html>",
             "@</b|keys:<b>x</b>", Expect::Any},
            {"a tag typed key by key, each shown", legacyPage(), "@第一段|keys:<i>x</i>y<br>|@<li>一|keys:<b>b",
             Expect::Any},
            {"an effect page: table cells", effectPage("专家类特效/表格排序.htm"), "@张三|type:丰|@88.5|bs:1|type:7",
             Expect::Any},
            {"an effect page: menu entries", effectPage("专家类特效/折叠菜单.htm"),
             "@表格布局|type:与样式|@入门知识|paste:<b>新</b>", Expect::Any},
            {"an effect page: list items", effectPage("专家类特效/列表即时筛选.htm"),
             "@表格与布局|type:x|<ASP 动态|type:y", Expect::Any},
            {"a generated page", generated, "@<p class=\"text\">|type:abc|paste:<b>x</b>|undo:1|bs:2", Expect::Any},
        };
        for (const Row &row : rows)
            QTest::newRow(row.name) << row.page << QString::fromUtf8(row.script) << (row.expect == Expect::Patched);
    }

    void patchedEqualsLoaded()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, script);
        QFETCH(bool, patchesOnly);
        QVERIFY(!text.isEmpty());
        QVERIFY(show(text));
        int loads = 0;
        QObject context;
        connect(preview()->guest()->filter(), &preview::GuestRequestFilter::decided, &context,
                [&loads](const QUrl &, int type, bool) {
                    if (type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
                        ++loads;
                });
        QVERIFY(run(script));
        QVERIFY(caughtUp());
        if (patchesOnly)
            QCOMPARE(loads, 0);
        const QString patched = js(page(), QString::fromLatin1(Serialised), 10000, World).toString();
        const QString loaded = freshLoad();
        QVERIFY(!loaded.isEmpty());
        QCOMPARE(patched, loaded);
    }

    // A text edit runs no script of the page again and keeps what was typed into its form; the
    // outline and the map follow the patched text.
    void pageStateStays()
    {
        QVERIFY(show("<html><body><p id=\"p\">文字</p><form><input id=\"f\" value=\"初值\"></form>\r\n"
                     "<script>window.runs = (window.runs || 0) + 1;</script>\r\n<p id=\"last\">尾</p></body></html>"));
        QCOMPARE(js(page(), QStringLiteral("window.runs")).toInt(), 1);
        js(page(), QStringLiteral("document.getElementById('f').value = '用户输入'"));
        int loads = 0;
        QObject context;
        connect(page(), &QWebEnginePage::loadStarted, &context, [&loads] { ++loads; });
        QVERIFY(run(QStringLiteral("@文字|type:更多")));
        QVERIFY(caughtUp());
        QVERIFY(run(QStringLiteral("@尾|type:巴")));
        QVERIFY(caughtUp());
        QCOMPARE(loads, 0);
        QCOMPARE(js(page(), QStringLiteral("document.getElementById('p').textContent")).toString(),
                 QStringLiteral("文字更多"));
        QCOMPARE(js(page(), QStringLiteral("window.runs")).toInt(), 1);
        QCOMPARE(js(page(), QStringLiteral("document.getElementById('f').value")).toString(),
                 QStringLiteral("用户输入"));
        // The caret in the last paragraph outlines it: the map follows the patches.
        const QByteArray now = m_editor->editorForm();
        m_editor->showPosition(long(now.indexOf("尾")));
        preview::PreviewOutline *outline = preview()->outline();
        QVERIFY(waitFor([&] { return outline->outlined() >= 0 && !outline->frameGeometry().isEmpty(); }));
        QCOMPARE(outline->map().sourceOf(outline->outlined()), now.indexOf("<p id=\"last\">"));
        // A tag typed into the script's parent is a reload: the script runs again.
        QVERIFY(run(QStringLiteral("@<body>|paste:<b>x</b>")));
        QVERIFY(caughtUp());
        QCOMPARE(js(page(), QStringLiteral("window.runs")).toInt(), 1); // a fresh page: its first run
        QCOMPARE(js(page(), QStringLiteral("document.body.firstChild.outerHTML")).toString(),
                 QStringLiteral("<b>x</b>"));
    }

    // A plan finished for text that has changed since is not shown: the newest text is planned
    // again and patched, and nothing is loaded.
    void stalePlanIsDropped()
    {
        QVERIFY(show(legacyPage()));
        int loads = 0;
        QObject context;
        connect(page(), &QWebEnginePage::loadStarted, &context, [&loads] { ++loads; });
        // The planner's one thread is held, so the first key's plan waits until a second key has come.
        QSemaphore hold;
        const auto release = qScopeGuard([&hold] { hold.release(); });
        preview()->planner()->start([&hold] { hold.acquire(); });
        QVERIFY(run(QStringLiteral("@第一段|type:a")));
        QVERIFY(waitFor([&] { return preview()->isPatching(); }));
        QVERIFY(run(QStringLiteral("type:b")));
        hold.release();
        QVERIFY(caughtUp());
        QCOMPARE(loads, 0);
        const QString patched = js(page(), QString::fromLatin1(Serialised), 10000, World).toString();
        QVERIFY(patched.contains(QStringLiteral("第一段ab<br>")));
        QCOMPARE(patched, freshLoad());
    }

    // A page whose script rewrote what the map lists is loaded anew rather than patched wrongly.
    void rewrittenPageIsReloaded()
    {
        QVERIFY(show("<html><body><p id=\"a\">甲</p><p id=\"b\">乙</p>"
                     "<script>document.getElementById('a').textContent = '脚本';</script></body></html>"));
        int loads = 0;
        QObject context;
        connect(page(), &QWebEnginePage::loadStarted, &context, [&loads] { ++loads; });
        QVERIFY(run(QStringLiteral("@甲|type:x")));
        QVERIFY(caughtUp());
        QCOMPARE(loads, 1);
        QCOMPARE(js(page(), QStringLiteral("document.getElementById('b').textContent")).toString(),
                 QStringLiteral("乙"));
        QVERIFY(run(QStringLiteral("@乙|type:y")));
        QVERIFY(caughtUp());
        QCOMPARE(loads, 1); // the other paragraph is the page's as the source has it: patched
        QCOMPARE(js(page(), QStringLiteral("document.getElementById('b').textContent")).toString(),
                 QStringLiteral("乙y"));
    }
};

QTEST_MAIN(TestLivePatch)
#include "test_live_patch.moc"
