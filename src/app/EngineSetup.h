#pragma once
// How the web engine of the preview runs in this process, settled before QApplication exists
// (main() and the start-up benchmark both call it).
//
// - No zygote processes when the sandbox is off anyway (as root): the zygote exists to start
//   sandboxed renderers. With the sandbox on, the engine keeps it. The page then has its renderer
//   and nothing else beside the program: the engine's GPU work runs inside the program already.
// - No renderer-process limit: the page's frames are all of its own site, so it has one renderer
//   anyway; under a limit of one, the page that follows a torn-down one (PreviewWatchdog) would be
//   put into the very renderer that is being killed.
// - Without a GPU (no render device), the window and the preview are drawn in software, with no
//   OpenGL at all: Qt then loads no OpenGL driver (Mesa's software one, with LLVM, is some 50 MB
//   of memory from start-up on, before the preview is ever shown), and the engine, finding no
//   OpenGL, draws without it (--disable-gpu) by itself.
namespace app {

// Before QApplication is made.
void prepareWebEngine();
// Whether the window and the preview draw through OpenGL (decided by prepareWebEngine()).
bool drawsWithOpenGL();

} // namespace app
