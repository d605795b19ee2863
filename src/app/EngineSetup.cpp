#include "app/EngineSetup.h"

#include <QApplication>
#include <QByteArrayList>
#include <QDir>
#include <QQuickWindow>

#include <unistd.h>

namespace app {

namespace {

bool openGL = true;

// A GPU the engine and Qt could draw with: a render node or a card under /dev/dri.
bool hasRenderDevice()
{
    return !QDir(QStringLiteral("/dev/dri"))
                .entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System)
                .isEmpty();
}

} // namespace

void prepareWebEngine()
{
    // Qt WebEngine refuses to start as root with its sandbox on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArrayList flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ');
    flags.removeAll(QByteArray());
    if (qgetenv("QTWEBENGINE_DISABLE_SANDBOX") == "1" || flags.contains("--no-sandbox"))
        flags << "--no-zygote";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.join(' '));

    // The X11 platform's OpenGL, unless the user chose one: read when the platform is first asked
    // for OpenGL, which the web engine does as the application starts.
    const QByteArray integration = qgetenv("QT_XCB_GL_INTEGRATION");
    openGL = integration.isEmpty() ? hasRenderDevice() : integration != "none";
    if (openGL) {
        QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return;
    }
    if (integration.isEmpty())
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

bool drawsWithOpenGL()
{
    return openGL;
}

} // namespace app
