/*
 * Builds the initial contents of new documents as lists of pieces whose order is the order of the
 * text. One helper produces both HTML pages, so they differ only in the two meta values passed to
 * it, while the ASP and CSS lists are written out whole. All four are constructed during static
 * initialisation, so another file's static initialiser must not read them.
 */
#include "snippets/Templates.h"

namespace snippets {

namespace {
QStringList htmlPieces(const QString &generator, const QString &progId)
{
    const QString crlf = QStringLiteral("\r\n");
    return {
        QStringLiteral("<html>") + crlf,
        QStringLiteral("<head>") + crlf,
        QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">") + crlf,
        QStringLiteral("<meta name=\"GENERATOR\" content=\"%1\">").arg(generator) + crlf,
        QStringLiteral("<meta http-equiv=\"ProgId\" content=\"%1\">").arg(progId) + crlf,
        QStringLiteral("<title>New Page 1</title>") + crlf,
        QStringLiteral("</head>") + crlf,
        crlf,
        QStringLiteral("<body>") + crlf,
        crlf,
        QStringLiteral("</body>") + crlf,
        QStringLiteral("</html>") + crlf,
    };
}
} // namespace

const QStringList StartupTemplate = htmlPieces(QString(), QString());
const QStringList HtmlTemplate = htmlPieces(QStringLiteral("e"), QStringLiteral("e.Editor.Document"));
// The last piece here and in the CSS list has no line end, unlike the HTML pages: 4 + 2 + 2 = 8
// bytes.
const QStringList AspTemplate = {QStringLiteral("<%\r\n"), QStringLiteral("\r\n"), QStringLiteral("%>")};
const QStringList CssTemplate = {QStringLiteral("<Style Type=text/css>\r\n"), QStringLiteral("\r\n"),
                                 QStringLiteral("</Style>")};

} // namespace snippets
