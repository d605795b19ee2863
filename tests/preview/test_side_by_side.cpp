// The preview beside the source: the layout and its toggle, the page following the typing, the
// element under the caret outlined in the page, and a Ctrl+click in the page bringing the caret
// to the element's start tag. The map from source tags to rendered elements is checked against
// the rendered page: every tag of a test page that carries data-k="…" must land on the rendered
// element with the same data-k, whatever the parser added, dropped or copied around it.
#include "EditorInput.h"
#include "editor/SourceEditor.h"
#include "preview/PreviewOutline.h"
#include "preview/PreviewTestKit.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QWebEngineScript>
#include <QtTest>

using namespace previewtest;

namespace {

QString besideLabel()
{
    return QStringLiteral("选项 > 并排预览");
}

// The data-k of every element the outline's list holds, in its order ("" for none).
QStringList renderedKeys(QWebEnginePage *page)
{
    return js(page,
              QStringLiteral("(window.__quilloraElements || []).map(function (e) { return e.getAttribute('data-k') "
                             "|| ''; })"),
              10000, QWebEngineScript::ApplicationWorld)
        .toStringList();
}

// The data-k written in a source element's start tag, or "".
QString sourceKey(const QByteArray &text, const preview::SourceElement &e)
{
    static const QRegularExpression key(QStringLiteral("data-k=\"?([^\" >]+)"));
    const QRegularExpressionMatch m = key.match(QString::fromUtf8(text.mid(e.start, e.tagEnd - e.start)));
    return m.hasMatch() ? m.captured(1) : QString();
}

QByteArray bigPage()
{
    // About 1 MB: a table without tbody, unclosed cells and paragraphs, comments.
    QByteArray page = "<html><body><h1 data-k=\"top\">大页面</h1><table border=1>\r\n";
    for (int i = 0; page.size() < 1000000; ++i)
        page += "<tr data-k=\"r" + QByteArray::number(i) + "\"><td>第" + QByteArray::number(i) +
                "行<td><b>粗体</b> text <!-- <p data-k=\"no\"> --> more text to fill the row\r\n";
    page += "</table><p data-k=\"end\">the end</p></body></html>\r\n";
    return page;
}

} // namespace

class TestSideBySide : public QObject, WindowFixture {
    Q_OBJECT

    preview::PreviewOutline *outline() { return previewOf(window())->outline(); }

    // Replaces the document and waits for the page and the map of it.
    bool showMapped(const QString &text) { return showDocument(window(), text); }

    // Puts the caret at an editor position and waits for the outline to follow it.
    int outlineAt(qsizetype position)
    {
        QSignalSpy shown(outline(), &preview::PreviewOutline::outlineShown);
        m_editor->showPosition(long(position));
        waitFor([&] { return !shown.isEmpty() || outline()->outlined() == outline()->map().renderedAt(position); });
        waitFor([&] { return shown.isEmpty() || shown.last().at(0).toInt() == outline()->outlined(); }, 2000);
        return outline()->outlined();
    }

private slots:
    void initTestCase() { privateStateFolder(); }
    void init()
    {
        QVERIFY(openWindow());
        window().startUp();
    }
    void cleanup() { closeWindow(); }

    // Beside and back: the text, caret, selection and undo stay; the pair takes the editor's
    // place and follows the resize rule; the splitter keeps its share; off, the Parts' layout.
    void layoutToggles()
    {
        MainWindow &w = window();
        QAction *item = action(w, besideLabel());
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked());
        m_editor->selectAll();
        insertAtCaret(*m_editor, QStringLiteral("<p>一</p>\r\n"));
        const QByteArray first = m_editor->documentBytes();
        insertAtCaret(*m_editor, QStringLiteral("<p>二</p>"));
        m_editor->selectRange(3, 6);
        const QByteArray text = m_editor->documentBytes();
        const long caret = m_editor->caretPosition();
        // The editors' place: the documents' tabs over them.
        auto *documents = w.findChild<QWidget *>(QStringLiteral("DocumentArea"));
        QVERIFY(documents && m_editor->window() == &w && documents->isAncestorOf(m_editor));
        const QRect editorPlace = documents->geometry();

        item->trigger();
        QVERIFY(w.isSideBySide());
        QVERIFY(item->isChecked());
        auto *splitter = w.findChild<QSplitter *>(QStringLiteral("SideBySide"));
        QVERIFY(splitter);
        QTabWidget *tabs = editPreviewTabs(w);
        QCOMPARE(splitter->parentWidget(), tabs->widget(0));
        QCOMPARE(splitter->geometry(), editorPlace);
        QCOMPARE(splitter->widget(0), documents);
        QCOMPARE(splitter->count(), 2);
        QVERIFY(!tabs->isTabEnabled(1));
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(m_editor->documentBytes(), text);
        QCOMPARE(m_editor->caretPosition(), caret);
        QCOMPARE(m_editor->selectionLength(), 3);
        QVERIFY(waitFor([&] { return pageAtRest(w); }));
        QVERIFY(previewBrowser(w)->isVisible());

        // The share is kept as the window grows, also after the user moved the handle.
        const QList<int> even = splitter->sizes();
        QVERIFY(qAbs(even[0] - even[1]) <= 1);
        w.resize(w.width() + 100, w.height() + 50);
        QCOMPARE(splitter->geometry(), editorPlace.adjusted(0, 0, 100, 50));
        QVERIFY(qAbs(splitter->sizes()[0] - splitter->sizes()[1]) <= 1);
        QSplitterHandle *handle = splitter->handle(1);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip - QPoint(150, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(150, 0));
        const double share = double(splitter->sizes()[0]) / (splitter->sizes()[0] + splitter->sizes()[1]);
        QVERIFY2(share < 0.4, qPrintable(QString::number(share)));
        w.resize(w.width() - 200, w.height());
        const double after = double(splitter->sizes()[0]) / (splitter->sizes()[0] + splitter->sizes()[1]);
        QVERIFY2(qAbs(after - share) < 0.01, qPrintable(QStringLiteral("%1 %2").arg(share).arg(after)));

        // Off: the editor alone on 编辑, the view on 预览, as at start; undo still has both edits.
        item->trigger();
        QVERIFY(!w.isSideBySide());
        QVERIFY(!item->isChecked());
        QCOMPARE(documents->parentWidget(), tabs->widget(0));
        QCOMPARE(documents->geometry(), editorPlace.adjusted(0, 0, -100, 50));
        QVERIFY(tabs->isTabEnabled(1));
        QVERIFY(splitter->isHidden());
        QCOMPARE(m_editor->documentBytes(), text);
        QCOMPARE(m_editor->selectionLength(), 3);
        tabs->setCurrentIndex(1);
        QCOMPARE(previewBrowser(w)->window()->size(),
                 tabs->widget(1)->findChild<QWidget *>(QStringLiteral("PreviewHolder"))->size());
        tabs->setCurrentIndex(0);
        m_editor->undo();
        QCOMPARE(m_editor->documentBytes(), first);

        // Toggled on from the 预览 page, the 编辑 page comes to the front with both.
        tabs->setCurrentIndex(1);
        item->trigger();
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(previewBrowser(w)->isVisible());
    }

    // Changes that come while the page loads are shown by one more load after the one under way,
    // and the page ends with the newest text.
    void pageFollowsTyping()
    {
        MainWindow &w = window();
        w.setSideBySide(true);
        QVERIFY(waitFor([&] { return pageAtRest(w); }));
        int loads = 0;
        QObject context;
        connect(previewOf(w)->guest()->filter(), &preview::GuestRequestFilter::decided, &context,
                [&loads](const QUrl &, int type, bool) {
                    if (type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
                        ++loads;
                });
        bool started = false;
        connect(previewOf(w)->page(), &QWebEnginePage::loadStarted, &context, [&started] { started = true; });
        m_editor->selectAll();
        insertAtCaret(*m_editor, QStringLiteral("<p>"));
        QVERIFY(waitFor([&] { return started; }));
        for (const char *key : {"a", "b", "c", "d", "e", "f", "g", "h", "</p>"})
            insertAtCaret(*m_editor, QString::fromLatin1(key));
        QString shown;
        QVERIFY2(waitFor([&] {
                     shown = js(previewOf(w)->page(), QStringLiteral("document.body.innerText")).toString();
                     return pageCaughtUp(w) && shown == QStringLiteral("abcdefgh");
                 }),
                 qPrintable(shown));
        QCOMPARE(loads, 2); // (the first page's end tags are new: no patch)

        // A caret moved into an element out of sight brings it into sight; typing there does not
        // take the reader's place away again.
        QVERIFY(showMapped(QStringLiteral("<div style=\"height:5000px\">tall</div>\r\n<p>end</p>\r\n")));
        QWebEnginePage *page = previewOf(w)->page();
        QCOMPARE(page->scrollPosition().y(), 0);
        m_editor->showPosition(long(m_editor->editorForm().indexOf("end")));
        QVERIFY(waitFor([&] { return page->scrollPosition().y() > 4000; }));
        js(page, QStringLiteral("window.scrollTo(0, 1200)"));
        QVERIFY(waitFor([&] { return page->scrollPosition().y() == 1200; }));
        insertAtCaret(*m_editor, QStringLiteral("more "));
        QVERIFY(waitFor([&] {
            return pageAtRest(w) && outline()->isCurrent() &&
                   js(page, QStringLiteral("document.body.innerText")).toString().endsWith(QStringLiteral("more end"));
        }));
        runFor(200);
        QCOMPARE(js(page, QStringLiteral("window.scrollY")).toInt(), 1200);
    }

    void mapMatchesRenderedPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("moved"); // data-k of tags the parser moves elsewhere
        // "text|data-k": the caret after the first character of text outlines that element
        QTest::addColumn<QStringList>("probes");

        QTest::newRow("implied html, head, body, tbody")
            << QStringLiteral("<title>t</title><p data-k=1>a<p data-k=2>b<table data-k=3><tr data-k=4>"
                              "<td data-k=5>x<td data-k=6>y</table><p data-k=7>z")
            << QStringList() << QStringList{QStringLiteral(">a|1"), QStringLiteral(">x|5"), QStringLiteral(">z|7")};
        QTest::newRow("misnested formatting")
            << QStringLiteral("<p data-k=1><b data-k=2>x<i data-k=3>y</b>z</i></p><i data-k=4>w</i>"
                              "<p data-k=5><b data-k=6>one<p data-k=7>two</b>three")
            << QStringList() << QStringList{QStringLiteral(">y|3"), QStringLiteral(">w|4"), QStringLiteral("thr|7")};
        QTest::newRow("unclosed lists and paragraphs")
            << QStringLiteral("<ul data-k=1><li data-k=2>a<li data-k=3>b</ul><dl><dt data-k=4>t<dd data-k=5>d"
                              "</dl><p data-k=6>p<div data-k=7>in div</div><select><option data-k=8>o1"
                              "<option data-k=9>o2</select><h2 data-k=10>h</h2>")
            << QStringList()
            << QStringList{QStringLiteral(">b|3"), QStringLiteral(">d|5"), QStringLiteral("in d|7"),
                           QStringLiteral(">h|10"), QStringLiteral("<li|2")};
        QTest::newRow("comments") << QStringLiteral(
                                         "<!-- <p data-k=x>no</p> --><p data-k=1>a</p><!--><p data-k=2>b</p><!--->"
                                         "<p data-k=3>c<!-- a > b --><span data-k=4>s</span>")
                                  << QStringList()
                                  << QStringList{QStringLiteral("no|"), QStringLiteral(">b|2"), QStringLiteral(">s|4")};
        QTest::newRow("server blocks")
            << QStringLiteral("<% Response.Write \"<p data-k=x>asp</p>\" %><div data-k=1><%= \"<span>\" %>"
                              "<span data-k=2>s</span></div><p data-k=3 title=\"<%=a%>\">t</p>"
                              "<table><% if x then %><tr data-k=4><td data-k=5>c<% end if %></table>")
            << QStringList() << QStringList{QStringLiteral("Resp|"), QStringLiteral(">s|2"), QStringLiteral(">c|5")};
        QTest::newRow("scripts, styles and what scripts write")
            << QStringLiteral("<style>p > b { color: red } /* <p data-k=x> */</style><p data-k=1>a</p>"
                              "<script>document.write('<p data-k=w>written</p>'); var s = '</scr' + 'ipt>';"
                              " if (1 < 2) {}</script><p data-k=2>b</p><textarea data-k=3><p>not</p></textarea>"
                              "<noscript><p data-k=y>no</p></noscript><p data-k=4 onclick=\"a > b\">c</p>")
            << QStringList()
            << QStringList{QStringLiteral("color|"), QStringLiteral(">b|2"), QStringLiteral("<p>no|3"),
                           QStringLiteral(">c|4")};
        QTest::newRow("stray table content moved before the table")
            << QStringLiteral("<p data-k=1>before</p><table data-k=2><tr data-k=3><td data-k=4>a</td></tr>"
                              "<p data-k=5>fostered</p><tr data-k=6><td data-k=7>b</td></tr></table>"
                              "<p data-k=8>after</p>")
            << QStringList{QStringLiteral("5")}
            << QStringList{QStringLiteral(">a|4"), QStringLiteral(">b<|7"), QStringLiteral("aft|8")};
        QTest::newRow("attributes with references, odd quoting, foreign content")
            << QStringLiteral("<a data-k=1 href=\"x.asp?a=1&amp;b=2\" title='it&#39;s'>l</a><a data-k=2>m</a>"
                              "<svg data-k=3 viewBox=\"0 0 10 10\"><rect data-k=4 width=5 height=\"5\"/>"
                              "<circle data-k=5 r=\"2\"/></svg><img data-k=6 src=x.png alt=\"a > b\"><image data-k=7>"
                              "<br/><input data-k=8 value=\"中文\" disabled>")
            << QStringList()
            << QStringList{QStringLiteral(">l|1"), QStringLiteral("<circle|5"), QStringLiteral("alt=|6")};
        QTest::newRow("1 MB page") << QString::fromUtf8(bigPage()) << QStringList()
                                   << QStringList{QStringLiteral("data-k=\"r9000|r9000"), QStringLiteral("the e|end")};
    }

    // Every marked tag lands on its rendered element; the caret outlines the right one.
    void mapMatchesRenderedPage()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, moved);
        QFETCH(QStringList, probes);
        MainWindow &w = window();
        w.setSideBySide(true);
        QVERIFY(waitFor([&] { return pageAtRest(w); }));
        QVERIFY(showMapped(page));

        const QByteArray text = m_editor->editorForm();
        const QStringList rendered = renderedKeys(previewOf(w)->page());
        const preview::PageMap &map = outline()->map();
        QCOMPARE(map.rendered().size(), map.source().size());
        for (qsizetype i = 0; i < map.source().size(); ++i) {
            const QString key = sourceKey(text, map.source()[i]);
            const int r = map.rendered()[i];
            const QString where = QString::fromUtf8(text.mid(map.source()[i].start, 40));
            if (r < 0) {
                QVERIFY2(key.isEmpty() || moved.contains(key), qPrintable(QStringLiteral("unmatched: ") + where));
                continue;
            }
            QVERIFY2(r < rendered.size(), qPrintable(where));
            QVERIFY2(rendered[r] == key,
                     qPrintable(QStringLiteral("%1 -> rendered data-k \"%2\"").arg(where, rendered[r])));
        }

        for (const QString &probe : probes) {
            const QString needle = probe.section(QLatin1Char('|'), 0, 0);
            const QString expected = probe.section(QLatin1Char('|'), 1);
            const qsizetype at = text.indexOf(needle.toUtf8());
            QVERIFY2(at >= 0, qPrintable(needle));
            const int outlined = outlineAt(at + 1);
            const QString got = outlined < 0 ? QString() : rendered.value(outlined);
            QVERIFY2(got == expected, qPrintable(QStringLiteral("after %1: \"%2\"").arg(needle, got)));
            if (!expected.isEmpty())
                QVERIFY(waitFor([&] { return !outline()->frameGeometry().isEmpty(); }));
        }
    }

    // Ctrl+click on an element: the caret to its start tag (beside the source, and from the
    // 预览 page, which then gives way to 编辑); a plain click is the page's.
    void clickGoesToSource()
    {
        MainWindow &w = window();
        const QString page = QStringLiteral("<p>first</p>\r\n<div style=\"height:3000px\">tall</div>\r\n"
                                            "<p id=\"far\"><b>far away</b></p>\r\n");
        QTabWidget *tabs = editPreviewTabs(w);
        for (bool beside : {true, false}) {
            w.setSideBySide(beside);
            if (!beside)
                tabs->setCurrentIndex(1);
            QVERIFY(waitFor([&] { return pageAtRest(w); }));
            QVERIFY(showMapped(page));
            QWebEnginePage *pg = previewOf(w)->page();
            m_editor->showPosition(0); // (a caret move brings its element into sight)
            runFor(200);
            js(pg, QStringLiteral("document.getElementById('far').scrollIntoView()"));
            QVERIFY(waitFor([&] { return pg->scrollPosition().y() > 1000; }));
            const QVariantList box =
                js(pg, QStringLiteral("(function(){var r=document.querySelector('#far b').getBoundingClientRect();"
                                      "return [r.left + r.width / 2, r.top + r.height / 2];})()"))
                    .toList();
            QCOMPARE(box.size(), 2);
            const QPoint point(box[0].toInt(), box[1].toInt());
            QWidget *input = previewBrowser(w)->focusProxy();
            QVERIFY(input);

            QTest::mouseClick(input, Qt::LeftButton, {}, point);
            runFor(300);
            QCOMPARE(m_editor->caretPosition(), 0L);

            QTest::mouseClick(input, Qt::LeftButton, Qt::ControlModifier, point);
            const long bAt = long(m_editor->editorForm().indexOf("<b>far"));
            QVERIFY2(waitFor([&] { return m_editor->caretPosition() == bAt; }),
                     qPrintable(QString::number(m_editor->caretPosition())));
            QCOMPARE(tabs->currentIndex(), 0);
            if (beside) // the page is still in sight: the element's outline is there
                QVERIFY(waitFor([&] { return !outline()->frameGeometry().isEmpty(); }));
            if (!beside)
                continue;
            // Ctrl+double-click beside the source: that element's tag in its dialog (a b element
            // has none of its own: the attribute table), the caret where the click put it.
            QString opened;
            QTimer closer;
            closer.setInterval(50);
            connect(&closer, &QTimer::timeout, this, [&] {
                if (QWidget *dialog = QApplication::activeModalWidget()) {
                    opened = dialog->objectName();
                    dialog->close();
                }
            });
            closer.start();
            QTest::mouseDClick(input, Qt::LeftButton, Qt::ControlModifier, point);
            QVERIFY(waitFor([&] { return !opened.isEmpty(); }));
            QCOMPARE(opened, QStringLiteral("AttributeTableDialog"));
            QCOMPARE(m_editor->caretPosition(), bAt);
        }
    }
};

QTEST_MAIN(TestSideBySide)
#include "test_side_by_side.moc"
