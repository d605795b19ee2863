// The form-element dialogs: form, input button, label and table caption.
#include "DialogDriver.h"
#include "dialogs/FormDialogs.h"

using namespace dialogs;

class TestFormDialogs : public QObject {
    Q_OBJECT

private slots:
    void conventions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("okButton");
        QTest::newRow("FormDialog") << "FormDialog"
                                    << "表域" << QSize(380, 157) << "FormOkButton";
        QTest::newRow("ButtonDialog") << "ButtonDialog"
                                      << "按钮" << QSize(380, 188) << "ButtonOkButton";
        QTest::newRow("LabelDialog") << "LabelDialog"
                                     << "标签" << QSize(344, 134) << "LabelOkButton";
        QTest::newRow("CaptionDialog") << "CaptionDialog"
                                       << "标题" << QSize(380, 121) << "CaptionOkButton";
    }
    void conventions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        QFETCH(QString, okButton);
        InsertRecorder recorder;
        std::unique_ptr<InsertDialog> d = makeDialog(name, recorder.context());
        d->show();
        checkDialogConventions(d.get(), name, caption, size, okButton);
    }

    void comboItemsAndDefaults()
    {
        InsertRecorder recorder;
        FormDialog form(recorder.context());
        auto *method = child<QComboBox>(&form, QStringLiteral("FormMethodCombo"));
        QCOMPARE(method->currentText(), QStringLiteral("POST"));
        QCOMPARE(method->count(), 2);
        QCOMPARE(method->itemText(1), QStringLiteral("GET"));

        ButtonDialog button(recorder.context());
        auto *type = child<QComboBox>(&button, QStringLiteral("ButtonTypeCombo"));
        QCOMPARE(type->currentText(), QStringLiteral("button"));
        const QStringList items{"button", "submit", "reset", ""};
        QCOMPARE(type->count(), int(items.size()));
        for (int i = 0; i < items.size(); ++i)
            QCOMPARE(type->itemText(i), items.at(i));
    }

    // What 确 定 inserts after the steps.
    void composition_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<QStringList>>("expected");

        QTest::newRow("form, defaults") << "FormDialog" << QStringList()
                                        << QList<QStringList>{
                                               {"<Form method=\"POST\" action=\"\">\r\n\r\n", "</Form>"}};
        QTest::newRow("form, GET and an action")
            << "FormDialog" << QStringList{"FormMethodCombo=#1", "FormActionBox=cgi/send.asp?a=1&b=\"2\""}
            << QList<QStringList>{{"<Form method=\"GET\" action=\"cgi/send.asp?a=1&b=\"2\"\">\r\n\r\n", "</Form>"}};
        QTest::newRow("form, all empty") << "FormDialog" << QStringList{"FormMethodCombo=", "FormActionBox="}
                                         << QList<QStringList>{{"<Form method=\"\" action=\"\">\r\n\r\n", "</Form>"}};
        QTest::newRow("form, typed method")
            << "FormDialog" << QStringList{"FormMethodCombo=put", "FormActionBox=表单.asp"}
            << QList<QStringList>{{"<Form method=\"put\" action=\"表单.asp\">\r\n\r\n", "</Form>"}};

        QTest::newRow("button, defaults")
            << "ButtonDialog" << QStringList() << QList<QStringList>{{"<input type=\"button\" name=\"\" value=\"\">"}};
        QTest::newRow("button, submit with name and value")
            << "ButtonDialog" << QStringList{"ButtonTypeCombo=#1", "ButtonNameBox=go", "ButtonValueBox=发送"}
            << QList<QStringList>{{"<input type=\"submit\" name=\"go\" value=\"发送\">"}};
        QTest::newRow("button, reset") << "ButtonDialog" << QStringList{"ButtonTypeCombo=#2", "ButtonValueBox= x "}
                                       << QList<QStringList>{{"<input type=\"reset\" name=\"\" value=\" x \">"}};
        QTest::newRow("button, fourth, empty item")
            << "ButtonDialog" << QStringList{"ButtonTypeCombo=#3", "ButtonNameBox=b1"}
            << QList<QStringList>{{"<input type=\"\" name=\"b1\" value=\"\">"}};

        QTest::newRow("label empty") << "LabelDialog" << QStringList{"LabelTextBox="}
                                     << QList<QStringList>{{"<label></label>"}};
        QTest::newRow("label text") << "LabelDialog" << QStringList{"LabelTextBox=姓名："}
                                    << QList<QStringList>{{"<label>姓名：</label>"}};
        QTest::newRow("caption empty") << "CaptionDialog" << QStringList{"CaptionTextBox="}
                                       << QList<QStringList>{{"<caption></caption>"}};
        QTest::newRow("caption text, no quotes added") << "CaptionDialog" << QStringList{"CaptionTextBox=Sales 2005"}
                                                       << QList<QStringList>{{"<caption>Sales 2005</caption>"}};
        QTest::newRow("caption keeps typed quotes") << "CaptionDialog" << QStringList{"CaptionTextBox=\"q\" <b>"}
                                                    << QList<QStringList>{{"<caption>\"q\" <b></caption>"}};
    }
    void composition()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, steps);
        QFETCH(QList<QStringList>, expected);
        confirm(dialog, steps, expected);
    }

    // Enter in a field is 确 定; Escape and 取 消 insert nothing; a new opening is fresh.
    void keysCancelAndReopen_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("field");
        QTest::newRow("FormDialog") << "FormDialog"
                                    << "FormActionBox";
        QTest::newRow("ButtonDialog") << "ButtonDialog"
                                      << "ButtonNameBox";
        QTest::newRow("LabelDialog") << "LabelDialog"
                                     << "LabelTextBox";
        QTest::newRow("CaptionDialog") << "CaptionDialog"
                                       << "CaptionTextBox";
    }
    void keysCancelAndReopen()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, field);
        InsertRecorder recorder;

        std::unique_ptr<InsertDialog> fresh = makeDialog(dialog, recorder.context());
        const QStringList defaults = fresh->insertions();

        for (const QString &how : {QStringLiteral("escape"), QStringLiteral("cancel")}) {
            std::unique_ptr<InsertDialog> d = makeDialog(dialog, recorder.context());
            d->show();
            drive(d.get(), {field + QStringLiteral("=typed")});
            if (how == u"escape")
                QTest::keyClick(child<QWidget>(d.get(), field), Qt::Key_Escape);
            else
                clickButton(d.get(), buttonOf(dialog, "Cancel"));
            QVERIFY(!d->isVisible());
            QCOMPARE(d->result(), int(QDialog::Rejected));
        }
        QVERIFY(recorder.inserted.isEmpty());

        std::unique_ptr<InsertDialog> again = makeDialog(dialog, recorder.context());
        again->show();
        QTest::keyClick(child<QWidget>(again.get(), field), Qt::Key_Return);
        QVERIFY(!again->isVisible());
        QCOMPARE(recorder.inserted, QList<QStringList>{defaults});
    }

    void formBrowse()
    {
        InsertRecorder recorder;
        FormDialog d(recorder.context());
        d.show();
        auto *action = child<QLineEdit>(&d, QStringLiteral("FormActionBox"));
        recorder.platform.files << QStringLiteral("/srv/www/提交.asp");
        clickButton(&d, QStringLiteral("FormBrowseButton"));
        QCOMPARE(action->text(), QStringLiteral("/srv/www/提交.asp"));

        action->setText(QStringLiteral("kept"));
        clickButton(&d, QStringLiteral("FormBrowseButton")); // cancelled
        QCOMPARE(action->text(), QStringLiteral("kept"));
        QCOMPARE(recorder.platform.calls.size(), 2);
        QVERIFY(recorder.platform.calls.first().startsWith(QStringLiteral("open::")));
        QVERIFY(recorder.inserted.isEmpty());
        QVERIFY(d.isVisible());
    }
};

QTEST_MAIN(TestFormDialogs)
#include "test_form_dialogs.moc"
