#pragma once
// How the web engine of the preview runs in this process, settled before QApplication exists
// (main() and the start-up benchmark both call it).
//
// - One renderer process for the preview's pages. The page is one guest in one profile; a second
//   renderer would only hold a page on its way out.
// - No zygote processes when the sandbox is off anyway (as root): the zygote exists to start
//   sandboxed renderers. With the sandbox on, the engine keeps it.
// - Without a GPU (no render device), the window and the preview are drawn in software, with no
//   OpenGL at all: Qt then loads no OpenGL driver (Mesa's software one, with LLVM, is some 50 MB
//   of memory at start-up, before the preview is ever shown), and the engine draws without a GPU
//   process of its own.
namespace app {

// Before QApplication is made.
void prepareWebEngine();
// Whether the window and the preview draw through OpenGL (decided by prepareWebEngine()).
bool drawsWithOpenGL();

} // namespace app
