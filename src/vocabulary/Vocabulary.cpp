/*
 * Answers questions about elements, attributes, CSS and character references from sorted tables in
 * data. Most lookups lower the asked name and find its rows by binary search in rowsOf(), which
 * hands back a span into the table; the public functions copy those rows into Entry lists. Lists
 * of elements, attributes and CSS properties are then ordered by rank(), while values and
 * references keep the order of their tables.
 */
#include "vocabulary/Vocabulary.h"

#include "vocabulary/VocabularyData.h"

#include <QHash>

#include <algorithm>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace vocabulary {

namespace {

// A view without ownership: the byte array must outlive it, which is why callers keep the lowered
// name in a local variable.
std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

// QByteArray::toLower() changes ASCII letters only, so other bytes are compared as they are.
QByteArray lower(QByteArrayView name)
{
    return name.toByteArray().toLower();
}

// The rows whose leading columns, as key(row) gives them, equal wanted; rows sorted by those columns.
template <typename Row, typename Key, typename Wanted>
std::span<const Row> rowsOf(std::span<const Row> rows, Key key, const Wanted &wanted)
{
    // equal_range calls the comparison with the row on either side, and the type test decides
    // which argument goes through key. Wanted must therefore be a type other than Row, and the
    // table must be sorted by the same byte order as string_view's; an unsorted row could be
    // missed.
    auto range = std::equal_range(rows.begin(), rows.end(), wanted, [&](const auto &a, const auto &b) {
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, Row>)
            return key(a) < b;
        else
            return a < key(b);
    });
    return {range.first, range.second};
}

std::span<const data::Attribute> attributeRowsOf(std::string_view element)
{
    return rowsOf(
        data::attributes(), [](const data::Attribute &a) { return std::string_view(a.element); }, element);
}

std::span<const data::Value> valueRowsOf(std::string_view element, std::string_view attribute)
{
    // Tuples compare the element first and the attribute second, so the table has to be sorted in
    // that order.
    return rowsOf(
        data::values(),
        [](const data::Value &v) { return std::tuple(std::string_view(v.element), std::string_view(v.attribute)); },
        std::tuple(element, attribute));
}

const data::Element *elementRow(QByteArrayView name)
{
    const QByteArray wanted = lower(name);
    auto rows = rowsOf(
        data::elements(), [](const data::Element &e) { return std::string_view(e.name); }, view(wanted));
    // The pointer leads into the table, not into the lowered name, so it stays good after this
    // function returns.
    return rows.empty() ? nullptr : &rows.front();
}

int attributeUses(std::string_view element, const QByteArray &name)
{
    auto rows = rowsOf(
        data::attributeUses(),
        [](const data::AttributeUse &u) { return std::tuple(std::string_view(u.element), std::string_view(u.name)); },
        std::tuple(element, view(name)));
    // No row counts as no uses, which ranks the attribute last instead of dropping it.
    return rows.empty() ? 0 : rows.front().uses;
}

// The entries ranked: the more uses (as rank gives them, compared as tuples) the earlier, then by name.
template <typename Rank> void rank(QList<Entry> &list, Rank rankOf)
{
    using Key = decltype(rankOf(list.front()));
    // Each key is worked out once, before sorting, as finding it may itself be a table search.
    QList<std::pair<Key, Entry>> ranked;
    ranked.reserve(list.size());
    for (Entry &e : list)
        ranked.append({rankOf(e), std::move(e)});
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        // Higher keys come first and equal keys fall back to the name in ascending order, which
        // keeps the result the same from run to run.
        return a.first != b.first ? a.first > b.first : a.second.name < b.second.name;
    });
    list.clear();
    for (auto &r : ranked)
        list.append(std::move(r.second));
}

} // namespace

QList<Entry> elements()
{
    QList<Entry> list;
    QHash<QByteArray, int> uses;
    for (const data::Element &e : data::elements()) {
        list.append({e.name, e.deprecated, {}});
        // Entry has no field for the uses, so they are kept by name for the ranking below.
        uses.insert(e.name, e.uses);
    }
    rank(list, [&](const Entry &e) { return uses.value(e.name); });
    return list;
}

bool isVoidElement(QByteArrayView element)
{
    const data::Element *row = elementRow(element);
    // An unknown element counts as not void.
    return row && row->isVoid;
}

QList<Entry> attributes(QByteArrayView element)
{
    const QByteArray wanted = lower(element);
    QList<Entry> list;
    for (const data::Attribute &a : attributeRowsOf(""))
        list.append({a.name, a.deprecated, {}});
    if (!wanted.isEmpty()) {
        for (const data::Attribute &a : attributeRowsOf(view(wanted))) {
            // An attribute found in both sets of rows is listed once, and stays deprecated only if
            // both rows say so.
            auto global = std::find_if(list.begin(), list.end(), [&](const Entry &e) { return e.name == a.name; });
            if (global == list.end())
                list.append({a.name, a.deprecated, {}});
            else
                global->deprecated = global->deprecated && a.deprecated;
        }
    }
    rank(list, [&](const Entry &e) {
        // Uses on this element decide first and the general uses only break ties: (5, 0) comes
        // before (0, 900). Without an element the first number is 0 throughout, so the general
        // uses decide alone.
        return std::pair(wanted.isEmpty() ? 0 : attributeUses(view(wanted), e.name), attributeUses("", e.name));
    });
    return list;
}

QList<Entry> attributeValues(QByteArrayView element, QByteArrayView attribute)
{
    const QByteArray wantedElement = lower(element);
    const QByteArray wantedAttribute = lower(attribute);
    std::span<const data::Value> rows;
    if (!wantedElement.isEmpty())
        rows = valueRowsOf(view(wantedElement), view(wantedAttribute));
    // The "*" rows are a fallback, not an addition: one row of the element's own is enough to keep
    // them out.
    if (rows.empty())
        rows = valueRowsOf("*", view(wantedAttribute));
    QList<Entry> list;
    for (const data::Value &v : rows)
        list.append({v.value, v.deprecated, {}});
    return list;
}

QList<Entry> cssProperties()
{
    QList<Entry> list;
    QHash<QByteArray, int> uses;
    for (const data::CssProperty &p : data::cssProperties()) {
        list.append({p.name, p.deprecated, QString::fromUtf8(p.note)});
        uses.insert(p.name, p.uses);
    }
    rank(list, [&](const Entry &e) { return uses.value(e.name); });
    return list;
}

QList<Entry> cssValues(QByteArrayView property)
{
    const QByteArray wanted = lower(property);
    QList<Entry> list;
    for (const data::CssValue &v : rowsOf(
             data::cssValues(), [](const data::CssValue &v) { return std::string_view(v.property); }, view(wanted)))
        list.append({v.keyword, false, {}});
    // Added after the property's own keywords whatever the property is, so an unknown one still
    // gets these.
    for (const char *keyword : data::cssWideKeywords())
        list.append({keyword, false, {}});
    return list;
}

QList<Entry> characterReferences()
{
    QList<Entry> list;
    for (const data::CharacterReference &r : data::characterReferences())
        list.append({r.name, false, QString::fromUtf8(r.character)});
    return list;
}

QString namedReference(QByteArrayView name)
{
    // Not lowered, unlike the other lookups: character references are case-sensitive, Auml and
    // auml being two characters.
    const std::string_view wanted(name.data(), size_t(name.size()));
    auto rows = rowsOf(
        data::namedReferences(), [](const data::NamedReference &r) { return std::string_view(r.name); }, wanted);
    // An unknown name gives a null string. The result is a string because some references stand
    // for more than one character.
    return rows.empty() ? QString() : QString::fromUtf8(rows.front().characters);
}

} // namespace vocabulary
