// The editor's switches under 选项 through the window: on at first, ticked as they are, given to
// the editor and remembered by the next window; 转到配对标签 and the fold commands from the menu
// and keys. The settings live in a scratch folder of this test's own.
#include "app/AppFixture.h"
#include "app/EditorSwitches.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestEditorSwitches : public QObject, WindowFixture {
    Q_OBJECT

    QTemporaryDir m_config;

private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        // Before any window reads them: the settings are this test's own.
        QVERIFY(QSettings(QStringLiteral("Quillora"), QStringLiteral("Quillora"))
                    .fileName()
                    .startsWith(m_config.path() + QLatin1Char('/')));
    }
    void init() { QVERIFY(openWindow()); }
    void cleanup() { closeWindow(); }

    void switches_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("key");
        QTest::newRow("自动完成") << "选项 > 自动完成" << int(app::EditorSwitch::Completion) << "autoComplete";
        QTest::newRow("自动闭合标签") << "选项 > 自动闭合标签" << int(app::EditorSwitch::TagClosing) << "autoCloseTags";
        QTest::newRow("标记配对标签") << "选项 > 标记配对标签" << int(app::EditorSwitch::TagPairs) << "markTagPairs";
        QTest::newRow("代码折叠") << "选项 > 代码折叠" << int(app::EditorSwitch::Folding) << "codeFolding";
    }
    // On at first; off from its item, in the editor and in the next window; on again.
    void switches()
    {
        QFETCH(QString, item);
        QFETCH(int, which);
        QFETCH(QString, key);
        const auto s = app::EditorSwitch(which);
        QCOMPARE(app::settingsKey(s), key);
        QAction *a = action(window(), item);
        QVERIFY(a->isCheckable());
        QVERIFY(a->isChecked());
        QVERIFY(app::editorSwitch(window(), s));

        a->trigger();
        QVERIFY(!a->isChecked());
        QVERIFY(!app::editorSwitch(window(), s));
        QVERIFY(openWindow());
        QVERIFY(!action(window(), item)->isChecked());
        QVERIFY(!app::editorSwitch(window(), s));
        QCOMPARE(QSettings(QStringLiteral("Quillora"), QStringLiteral("Quillora"))
                     .value(QStringLiteral("editor/") + key)
                     .toBool(),
                 false);

        action(window(), item)->trigger();
        QVERIFY(openWindow());
        QVERIFY(action(window(), item)->isChecked());
        QVERIFY(app::editorSwitch(window(), s));
    }

    // The fold margin takes its room from the text: the editor keeps its place in the window.
    void foldingKeepsTheEditorsPlace()
    {
        const QRect on = m_editor->geometry();
        QVERIFY(m_editor->marginWidth(2) > 0);
        trigger(window(), QStringLiteral("选项 > 代码折叠"));
        QCOMPARE(m_editor->marginWidth(2), 0);
        QCOMPARE(m_editor->geometry(), on);
        trigger(window(), QStringLiteral("选项 > 代码折叠"));
        QCOMPARE(m_editor->geometry(), on);
    }

    void partnerAndFoldCommands()
    {
        m_editor->setDocumentBytes("<div>\r\n<p>a</p>\r\n</div>\r\n");
        m_editor->showPosition(2);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_editor->setFocus();
        QTest::keyClick(m_editor, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_editor->caretPosition(), 19L); // the name of "</div>"
        trigger(window(), QStringLiteral("编辑 > 转到配对标签"));
        QCOMPARE(m_editor->caretPosition(), 1L);

        trigger(window(), QStringLiteral("编辑 > 全部折叠"));
        QVERIFY(!m_editor->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 1));
        trigger(window(), QStringLiteral("编辑 > 全部展开"));
        QVERIFY(m_editor->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, 1));
    }
};

QTEST_MAIN(TestEditorSwitches)
#include "test_editor_switches.moc"
