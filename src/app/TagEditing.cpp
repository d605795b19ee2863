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
#include "text/ChangeSet.h"

#include <algorithm>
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

// A Flash block as the Flash dialog writes it: an <object> whose movie is named twice, in its
// <param name="movie" value="file:///path"> and in the <embed src="file:///path"> inside it.
struct FlashBlock {
    int object = -1;
    int movie = -1; // the param, or -1
    int embed = -1; // or -1
};

bool inside(const markup::Markup &m, int element, int ancestor)
{
    for (int e = m.elements()[element].parent; e >= 0; e = m.elements()[e].parent)
        if (e == ancestor)
            return true;
    return false;
}

// The Flash block whose object tag, or one of whose params, holds the element; object -1 when
// the element is in none.
FlashBlock flashBlockAt(QByteArrayView text, const markup::Markup &m, int element)
{
    const QList<markup::Element> &elements = m.elements();
    FlashBlock block;
    int object = element;
    if (elements[object].name == "param")
        object = elements[object].parent;
    if (object < 0 || elements[object].name != "object")
        return block;
    for (int e = object + 1; e < elements.size() && elements[e].start < elements[object].end; ++e) {
        if (!inside(m, e, object))
            continue;
        const markup::AttributeValues values = markup::valuesByName(markup::readAttributes(text, m, e));
        if (elements[e].name == "param" && block.movie < 0 &&
            values.value("name").compare(QLatin1String("movie"), Qt::CaseInsensitive) == 0)
            block.movie = e;
        else if (elements[e].name == "embed" && block.embed < 0)
            block.embed = e;
    }
    if (block.movie >= 0)
        block.object = object;
    return block;
}

// The content of an element that holds text alone (no tag, comment or <% %>); null otherwise.
markup::Span textContent(QByteArrayView text, const markup::Markup &m, int element)
{
    const markup::Element &e = m.elements()[element];
    if (e.endTag.isNull() || text.sliced(e.tagEnd, e.endTag.start - e.tagEnd).contains('<'))
        return {};
    return {e.tagEnd, e.endTag.start};
}

// The field of the label and caption dialogs that holds the element's text.
const QByteArray TextField = "#text";

const QString FileAddress = QStringLiteral("file:///");

// The path a Flash address names, as the Flash dialog shows it.
QString flashPath(const QString &address)
{
    return address.startsWith(FileAddress, Qt::CaseInsensitive) ? address.mid(FileAddress.size()) : address;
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
    auto encode = [&text](const QString &value) { return text.editorBytes(value); };
    // Each tag changed: its element, its attributes as they are and as they are to be.
    struct TagChange {
        int element;
        markup::TagAttributes before;
        markup::TagAttributes after;
    };
    QList<TagChange> changes;
    QList<markup::Replacement> edits;
    const markup::Span content = textContent(form, m, element);
    if ((tag == "label" || tag == "caption") && !content.isNull()) {
        // Their one field is the text, written as typed, as when inserting.
        std::unique_ptr<dialogs::InsertDialog> dialog;
        if (tag == "label")
            dialog = std::make_unique<dialogs::LabelDialog>(context, &w);
        else
            dialog = std::make_unique<dialogs::CaptionDialog>(context, &w);
        const QString old = QString::fromUtf8(form.sliced(content.start, content.size()));
        dialog->editTag(tag, {{TextField, old}}, others(form, m, element, {}));
        if (dialog->exec() != QDialog::Accepted)
            return true;
        const QString now = dialog->attributeValues().value(TextField);
        if (now != old)
            edits.append({content.start, content.end, encode(now)});
    } else if (const FlashBlock flash = flashBlockAt(form, m, element); flash.object >= 0) {
        // The path is written to the movie param and to the embed, each keeping its own form.
        dialogs::FlashDialog dialog(context, &w);
        const markup::TagAttributes movie = markup::readAttributes(form, m, flash.movie);
        const QString address = markup::valuesByName(movie).value("value");
        dialog.editTag("object", {{"movie", flashPath(address)}}, others(form, m, flash.object, {}));
        if (dialog.exec() != QDialog::Accepted)
            return true;
        const QString path = dialog.attributeValues().value("movie");
        if (path == flashPath(address))
            return true;
        for (const auto &[e, name] :
             {std::pair{flash.movie, QByteArray("value")}, std::pair{flash.embed, QByteArray("src")}}) {
            if (e < 0)
                continue;
            const markup::TagAttributes tag = markup::readAttributes(form, m, e);
            const QString old = markup::valuesByName(tag).value(name);
            // A plain path stays plain; an address keeps its own spelling of file:///.
            const bool plain = !old.isEmpty() && !old.startsWith(FileAddress, Qt::CaseInsensitive);
            const QString prefix = plain ? QString() : old.isEmpty() ? FileAddress : old.left(FileAddress.size());
            changes.append({e, tag, markup::withValues(tag, {name}, {{name, prefix + path}})});
        }
    } else if (std::unique_ptr<dialogs::InsertDialog> dialog = dialogFor(tag, values, context, &w)) {
        const QList<QByteArray> names = dialog->attributeNames();
        dialog->editTag(tag, values, others(form, m, element, names));
        if (dialog->exec() != QDialog::Accepted)
            return true;
        changes.append({element, before, markup::withValues(before, names, dialog->attributeValues())});
    } else {
        dialogs::AttributeTableDialog table(context, tag, before, &w);
        if (table.exec() != QDialog::Accepted)
            return true;
        changes.append({element, before, table.attributes()});
    }

    // The page may not have changed while the dialog was up (it is modal), but take no chances.
    if (text.editorForm() != form)
        return true;
    for (const TagChange &c : changes)
        edits += markup::tagEdits(form, m, c.element, c.before, c.after, encode);
    const text::ChangeSet change(edits);
    if (change.isEmpty())
        return true;
    // The caret keeps its place in the text.
    const long moved = long(change.mapped(text.caretPosition()));
    change.applyTo(text);
    text.showPosition(moved);
    return true;
}

bool EditTagAtCaret(MainWindow &w)
{
    return EditTagAt(w, w.document().text().caretPosition());
}

} // namespace app
