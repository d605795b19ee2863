// The help text in its two languages: the man pages are made from both (cmake/ManPage.cmake), so
// each must have the shape that script reads, and both must describe the same options.
#include "app/CommandLine.h"

#include <QRegularExpression>
#include <QtTest>

class TestHelpText : public QObject {
    Q_OBJECT

private slots:
    void sameOptionsInBothLanguages()
    {
        QList<QStringList> optionsByLanguage;
        for (const HelpLanguage language : {HelpLanguage::Chinese, HelpLanguage::English}) {
            const QString text = helpText(language);
            QVERIFY(text.endsWith(QLatin1Char('\n')));
            const QStringList lines = text.chopped(1).split(QLatin1Char('\n'));
            // A usage line naming the program, a description, a blank line, the options.
            QVERIFY2(lines.value(0).contains(QStringLiteral("quillora ")), qPrintable(lines.value(0)));
            const qsizetype blank = lines.indexOf(QString());
            QVERIFY2(blank >= 2, qPrintable(text));
            static const QRegularExpression option(QStringLiteral("^  (\\S+(?: \\S+)*)  +\\S"));
            QStringList options;
            for (const QString &line : lines.sliced(blank + 1)) {
                if (line.startsWith(QStringLiteral("    "))) // an explanation carried on
                    continue;
                const QRegularExpressionMatch match = option.match(line);
                QVERIFY2(match.hasMatch(), qPrintable(line));
                if (match.captured(1).startsWith(QLatin1Char('-')))
                    options << match.captured(1);
            }
            QVERIFY(!options.isEmpty());
            optionsByLanguage << options;
        }
        QCOMPARE(optionsByLanguage[1], optionsByLanguage[0]);
    }
};

QTEST_APPLESS_MAIN(TestHelpText)
#include "test_help_text.moc"
