// Temporary: stands in until the real detection lands.
#include "encoding/Format.h"
namespace codepage {
std::optional<Encoding> Declaration::encoding() const
{
    const QByteArray n = name.trimmed().toLower();
    if (n == "utf-8" || n == "utf8")
        return Encoding::Utf8;
    if (n == "gb2312" || n == "gbk" || n == "gb18030")
        return Encoding::Gb18030;
    return std::nullopt;
}
const Declaration *Format::declared() const
{
    // The result points into this Format's own list, so it is valid only while that list is
    // neither changed nor destroyed.
    for (const Declaration &d : declarations)
        if (d.encoding())
            return &d;
    return nullptr;
}
bool Format::declarationDisagrees() const
{
    const Declaration *d = declared();
    // Dereferencing encoding() is sound because declared() returns only entries whose name
    // resolved; with none, d is null and the answer is false.
    return d && *d->encoding() != encoding;
}
Format detectFormat(const QByteArray &bytes)
{
    Format f;
    f.encoding = detectEncoding(bytes);
    f.bom = bytes.startsWith("\xEF\xBB\xBF");
    f.declarations = findDeclarations(bytes.constData(), std::min<qsizetype>(bytes.size(), 4096));
    return f;
}
QList<Declaration> findDeclarations(const char *text, qsizetype n)
{
    QList<Declaration> out;
    const QByteArray t(text, n);
    qsizetype at = t.indexOf("charset=");
    if (at >= 0) {
        // Skips the 8 characters of "charset=" and one optional quote: a match at 20 in
        // charset="gb2312" gives offset 29, e 35 and length 6.
        at += 8;
        if (at < n && (t[at] == '"' || t[at] == '\''))
            ++at;
        qsizetype e = at;
        // The uchar cast matters: isalnum is undefined for negative values, which bytes above 0x7F
        // can be as plain char.
        while (e < n && (isalnum(uchar(t[e])) || t[e] == '-' || t[e] == '_'))
            ++e;
        Declaration d;
        d.offset = at;
        d.length = e - at;
        d.name = t.mid(at, e - at);
        out << d;
    }
    return out;
}
QByteArray declarationName(Encoding encoding, const QByteArray &replaced)
{
    // Mixed case such as "Utf-8" gives lower case; a name without letters, even an empty one,
    // counts as upper.
    const bool upper = replaced == replaced.toUpper();
    QByteArray n = encoding == Encoding::Utf8 ? "utf-8" : "gb18030";
    return upper ? n.toUpper() : n;
}
StrayCount countStrayBytes(Encoding, const char *, qsizetype)
{
    return {};
}
qsizetype firstUnfaithful(Encoding encoding, const char *t, qsizetype n)
{
    const QByteArray back = toEditor(encoding, fromEditor(encoding, t, n));
    for (qsizetype i = 0; i < n; ++i)
        if (i >= back.size() || back[i] != t[i])
            return i;
    // Here all n bytes matched, so a different size means extra bytes at the end, reported as
    // offset n.
    return back.size() == n ? -1 : n;
}
} // namespace codepage
