// Emscripten JavaScript library, linked into browser builds only.
//
// The rendering layer serves desktop OpenGL and OpenGL ES from one code base
// and picks its calls by the context's shading-language version. These are
// the desktop calls it names that WebGL lacks: fixed-function state for GLSL
// before 1.30, the polygon mode, buffer selection, point size and the double
// clear depth. On a WebGL context the library never makes them (it uses
// generic attributes, draws wire frames along triangle edges and clears
// depth with glClearDepthf), so each stands in only to complete the link and
// throws if it is ever reached. Emscripten itself does the same for
// glVertexPointer and glMatrixMode.
mergeInto(LibraryManager.library, {
  glClearDepth: function() { throw 'glClearDepth is desktop OpenGL only; WebGL clears depth with glClearDepthf'; },
  glPointSize: function() { throw 'glPointSize is desktop OpenGL only; WebGL takes the point size from the shader'; },
  glDrawBuffer: function() { throw 'glDrawBuffer is desktop OpenGL only; WebGL 1.0 always draws to the back buffer'; },
  glReadBuffer: function() { throw 'glReadBuffer is desktop OpenGL only; WebGL 1.0 always reads the back buffer'; },
  glPolygonMode: function() { throw 'glPolygonMode is desktop OpenGL only; WebGL draws wire frames as lines'; },
  glEnableClientState: function() { throw 'glEnableClientState is fixed-function OpenGL, which WebGL lacks'; },
  glDisableClientState: function() { throw 'glDisableClientState is fixed-function OpenGL, which WebGL lacks'; },
  glLoadMatrixf: function() { throw 'glLoadMatrixf is fixed-function OpenGL, which WebGL lacks'; },
  glColorPointer: function() { throw 'glColorPointer is fixed-function OpenGL, which WebGL lacks'; },
  glNormalPointer: function() { throw 'glNormalPointer is fixed-function OpenGL, which WebGL lacks'; },
  glTexCoordPointer: function() { throw 'glTexCoordPointer is fixed-function OpenGL, which WebGL lacks'; },
});
