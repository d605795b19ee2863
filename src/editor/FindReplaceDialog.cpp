#include "editor/FindReplaceDialog.h"

#include "editor/SourceEditor.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace editor {

namespace {

QCheckBox *checkBox(QWidget *parent, const char *name, const char *caption)
{
    auto *box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromUtf8(name));
    return box;
}

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

FindReplaceDialog::FindReplaceDialog(SourceEditor *editor, QWidget *parent)
    : QDialog(parent), m_editor(editor), m_search(editor)
{
    setObjectName(QStringLiteral("FindReplaceDialog"));
    setModal(false);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("FindTextBox"));
    m_replace = new QLineEdit(this);
    m_replace->setObjectName(QStringLiteral("ReplaceTextBox"));
    auto *findLabel = new QLabel(QStringLiteral("查找内容(&N)："), this);
    findLabel->setBuddy(m_find);
    auto *replaceLabel = new QLabel(QStringLiteral("替换为(&P)："), this);
    replaceLabel->setBuddy(m_replace);

    m_matchCase = checkBox(this, "MatchCaseBox", "区分大小写(&C)");
    m_wholeWord = checkBox(this, "WholeWordBox", "全字匹配(&W)");
    m_regex = checkBox(this, "RegexBox", "正则表达式(&E)");
    m_wrap = checkBox(this, "WrapBox", "循环查找(&A)");
    m_wrap->setChecked(true);
    m_selectionOnly = checkBox(this, "SelectionOnlyBox", "仅在选定范围内(&S)");
    m_selectionOnly->setEnabled(false);

    auto *next = button(this, "FindNextButton", "查找下一个(&F)");
    next->setDefault(true);
    auto *previous = button(this, "FindPreviousButton", "查找上一个(&B)");
    auto *replaceOne = button(this, "ReplaceButton", "替换(&R)");
    auto *replaceEvery = button(this, "ReplaceAllButton", "全部替换(&L)");
    auto *close = button(this, "FindCloseButton", "关闭");

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("FindStatus"));
    m_status->setAccessibleName(QStringLiteral("查找结果"));
    m_status->setMinimumWidth(260);

    auto *fields = new QGridLayout;
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(m_find, 0, 1);
    fields->addWidget(replaceLabel, 1, 0);
    fields->addWidget(m_replace, 1, 1);
    auto *options = new QGridLayout;
    options->addWidget(m_matchCase, 0, 0);
    options->addWidget(m_wholeWord, 0, 1);
    options->addWidget(m_regex, 1, 0);
    options->addWidget(m_wrap, 1, 1);
    options->addWidget(m_selectionOnly, 2, 0, 1, 2);
    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(options);
    left->addWidget(m_status);
    left->addStretch();
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {next, previous, replaceOne, replaceEvery, close})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(buttons);

    connect(next, &QPushButton::clicked, this, &FindReplaceDialog::findNext);
    connect(previous, &QPushButton::clicked, this, &FindReplaceDialog::findPrevious);
    connect(replaceOne, &QPushButton::clicked, this, &FindReplaceDialog::replace);
    connect(replaceEvery, &QPushButton::clicked, this, &FindReplaceDialog::replaceAll);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_find, &QLineEdit::textChanged, this, [this] { say(QString()); });
}

void FindReplaceDialog::showFind()
{
    open(false);
}
void FindReplaceDialog::showReplace()
{
    open(true);
}

void FindReplaceDialog::open(bool replacing)
{
    setWindowTitle(replacing ? QStringLiteral("替换") : QStringLiteral("查找"));
    const long start = m_editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
    const long end = m_editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND);
    const bool multiLine = m_editor->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start) !=
                           m_editor->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, end);
    if (multiLine) {
        m_scope = {start, end};
    } else if (end > start) {
        m_find->setText(m_editor->selectedText());
    }
    m_selectionOnly->setEnabled(multiLine);
    m_selectionOnly->setChecked(multiLine);
    say(QString());
    show();
    raise();
    activateWindow();
    QLineEdit *field = replacing ? m_replace : m_find;
    field->setFocus();
    field->selectAll();
}

SearchOptions FindReplaceDialog::options() const
{
    SearchOptions o;
    o.pattern = m_find->text();
    o.matchCase = m_matchCase->isChecked();
    o.wholeWord = m_wholeWord->isChecked();
    o.regex = m_regex->isChecked();
    o.wrap = m_wrap->isChecked();
    return o;
}

SearchRange FindReplaceDialog::range() const
{
    return m_selectionOnly->isChecked() ? m_scope : SearchRange{};
}

void FindReplaceDialog::say(const QString &text)
{
    if (m_status->text() == text)
        return;
    m_status->setText(text);
    QAccessibleValueChangeEvent event(m_status, text);
    QAccessible::updateAccessibility(&event);
}

QString FindReplaceDialog::status() const
{
    return m_status->text();
}

bool FindReplaceDialog::ready()
{
    const QString problem = TextSearch::problem(options());
    say(problem);
    return problem.isEmpty();
}

bool FindReplaceDialog::find(bool backwards)
{
    if (!ready())
        return false;
    bool wrapped = false;
    if (!m_search.findNext(options(), range(), backwards, &wrapped)) {
        say(QStringLiteral("找不到“%1”").arg(m_find->text()));
        return false;
    }
    say(wrapped ? (backwards ? QStringLiteral("已到开头，从末尾继续查找") : QStringLiteral("已到末尾，从开头继续查找"))
                : QString());
    return true;
}

bool FindReplaceDialog::findNext()
{
    return find(false);
}
bool FindReplaceDialog::findPrevious()
{
    return find(true);
}

bool FindReplaceDialog::replace()
{
    if (!ready())
        return false;
    SearchRange scope = range();
    const long before = m_editor->SendScintilla(QsciScintilla::SCI_GETLENGTH);
    const bool replaced = m_search.replaceSelection(options(), m_replace->text(), scope);
    if (replaced && m_selectionOnly->isChecked())
        m_scope.end += m_editor->SendScintilla(QsciScintilla::SCI_GETLENGTH) - before;
    find(false);
    return replaced;
}

int FindReplaceDialog::replaceAll()
{
    if (!ready())
        return 0;
    SearchRange scope = range();
    const int count = m_search.replaceAll(options(), m_replace->text(), &scope);
    if (m_selectionOnly->isChecked())
        m_scope = scope;
    say(count == 0 ? QStringLiteral("找不到“%1”").arg(m_find->text()) : QStringLiteral("已替换 %1 处").arg(count));
    return count;
}

void goToLine(SourceEditor *editor, int line)
{
    const int lines = editor->lineCount();
    const long index = qBound(1, line, lines) - 1;
    const long pos = editor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, index);
    editor->SendScintilla(QsciScintilla::SCI_GOTOPOS, pos);
    editor->setFocus();
}

GoToLineDialog::GoToLineDialog(SourceEditor *editor, QWidget *parent) : QDialog(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("GoToLineDialog"));
    setWindowTitle(QStringLiteral("转到行"));
    m_line = new QSpinBox(this);
    m_line->setObjectName(QStringLiteral("LineNumberBox"));
    m_line->setRange(1, editor->lineCount());
    m_line->setValue(editor->caretLine());
    auto *label = new QLabel(QStringLiteral("行号（1 - %1）(&L)：").arg(editor->lineCount()), this);
    label->setBuddy(m_line);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &GoToLineDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_line);
    layout->addWidget(buttons);
    m_line->selectAll();
}

void GoToLineDialog::accept()
{
    goToLine(m_editor, m_line->value());
    QDialog::accept();
}

} // namespace editor
