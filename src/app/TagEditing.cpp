#include "app/TagEditing.h"

#include "app/MainWindow.h"
#include "dialogs/AttributeTableDialog.h"
#include "dialogs/FormDialogs.h"
#include "dialogs/ImageDialog.h"
#include "dialogs/LinkDialogs.h"
#include "dialogs/MediaDialogs.h"
#include "dialogs/ScriptDialogs.h"
#include "dialogs/SelectDialogs.h"
#include "dialogs/TextFieldDialogs.h"
#include "document/Document.h"
#include "markup/Markup.h"
#include "markup/TagEdit.h"

#include <memory>

namespace app {

namespace {

// The insert dialog that composes this element, or null when none does. Anchors go by what
// they hold: a mailto address, another address, or a name alone.
std::unique_ptr<dialogs::InsertDialog> dialogFor(const QByteArray &tag, const markup::AttributeValues &values,
                                                 const dialogs::DialogContext &context, QWidget *parent)
{
    const QString type = values.value("type").trimmed().toLower();
    if (tag == "a") {
        if (values.value("href").trimmed().startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
            return std::make_unique<dialogs::MailLinkDialog>(context, parent);
        if (values.contains("name") && !values.contains("href"))
            return std::make_unique<dialogs::AnchorDialog>(context, parent);
        return std::make_unique<dialogs::LinkDialog>(context, parent);
    }
    if (tag == "img")
        return std::make_unique<dialogs::ImageDialog>(context, parent);
    if (tag == "embed")
        return std::make_unique<dialogs::MediaFileDialog>(context, parent);
    if (tag == "bgsound")
        return std::make_unique<dialogs::BackgroundSoundDialog>(context, parent);
    if (tag == "form")
        return std::make_unique<dialogs::FormDialog>(context, parent);
    if (tag == "input" && (type == "button" || type == "submit" || type == "reset"))
        return std::make_unique<dialogs::ButtonDialog>(context, parent);
    if ((tag == "input" && (type.isEmpty() || type == "text" || type == "password")) || tag == "textarea")
        return std::make_unique<dialogs::TextFieldDialog>(context, parent);
    if (tag == "select")
        return std::make_unique<dialogs::SelectDialog>(context, parent);
    if (tag == "script")
        return std::make_unique<dialogs::ScriptDialog>(context, parent);
    if (tag == "link" && values.value("rel").contains(QLatin1String("stylesheet"), Qt::CaseInsensitive))
        return std::make_unique<dialogs::StyleSheetDialog>(context, parent);
    return nullptr;
}

// The attributes a dialog has no field for, as the tag writes them.
QString others(QByteArrayView text, const markup::Markup &m, int element, const QList<QByteArray> &names)
{
    const markup::Element &e = m.elements()[element];
    QStringList out;
    for (int k = 0; k < e.attributeCount; ++k) {
        const markup::Attribute &a = m.attributes()[e.firstAttribute + k];
        const QByteArrayView name = text.sliced(a.name.start, a.name.size());
        if (names.contains(name.toByteArray().toLower()))
            continue;
        const qsizetype end = a.equals < 0 ? a.name.end : std::max(a.quotedValue().end, a.equals + 1);
        out << QString::fromUtf8(text.sliced(a.name.start, end - a.name.start));
    }
    return out.join(u' ');
}

} // namespace

bool EditTagAt(MainWindow &w, long position)
{
    document::Document &document = w.document();
    text::TextDocument &text = document.text();
    const QByteArray form = text.editorForm();
    const markup::Markup m(form);
    const int element = m.elementAt(position);
    if (element < 0 || m.elements()[element].unfinished)
        return false;
    const QByteArray tag = m.elements()[element].name;
    const markup::TagAttributes before = markup::readAttributes(form, m, element);
    const markup::AttributeValues values = markup::valuesByName(before);

    dialogs::DialogContext context;
    context.platform = w.platform();
    context.fileDialog = &document.fileDialog();
    markup::TagAttributes after;
    if (std::unique_ptr<dialogs::InsertDialog> dialog = dialogFor(tag, values, context, &w)) {
        const QList<QByteArray> names = dialog->attributeNames();
        dialog->editTag(tag, values, others(form, m, element, names));
        if (dialog->exec() != QDialog::Accepted)
            return true;
        after = markup::withValues(before, names, dialog->attributeValues());
    } else {
        dialogs::AttributeTableDialog table(context, tag, before, &w);
        if (table.exec() != QDialog::Accepted)
            return true;
        after = table.attributes();
    }

    // The page may not have changed while the dialog was up (it is modal), but take no chances.
    if (text.editorForm() != form)
        return true;
    const QList<markup::Replacement> edits = markup::tagEdits(
        form, m, element, before, after, [&text](const QString &value) { return text.editorBytes(value); });
    if (edits.isEmpty())
        return true;
    // Last to first, so the earlier offsets hold; the caret keeps its place in the text.
    const long caret = text.caretPosition();
    long moved = caret;
    for (const markup::Replacement &r : edits) {
        const long delta = moved - caret; // of the edits before this one
        if (r.end < caret || (r.end == caret && r.start < r.end))
            moved += long(r.bytes.size() - (r.end - r.start));
        else if (r.start < caret)
            moved = long(r.start + r.bytes.size()) + delta;
    }
    text.holder()->oneStep(
        [&] {
            for (auto r = edits.crbegin(); r != edits.crend(); ++r)
                text.holder()->replaceText(long(r->start), long(r->end), r->bytes);
        },
        0);
    text.showPosition(moved);
    return true;
}

bool EditTagAtCaret(MainWindow &w)
{
    return EditTagAt(w, w.document().text().caretPosition());
}

} // namespace app
